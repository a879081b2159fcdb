// kxgtk's command line, refused before GTK opens the display, so no display is needed.
#include "kxgtk_process.h"
#include "support/command_line_case.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class KxgtkCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(KxgtkCommandLine, AnswersWithStatusAndMessage) {
    const PlayResult r = runKxgtk(GetParam().args, freshOutputDir());
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.output;
    EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Options, KxgtkCommandLine,
    ::testing::Values(
        CommandLineCase{{"--help"}, 0, "--gles"},
        CommandLineCase{{"--gles", "--help"}, 0, "GL area"},
        // kxplay's options, from kxplay's entries of the same table.
        CommandLineCase{{"--gles", "--video"}, 2, "--video takes a file name"},
        CommandLineCase{{"--frames", "0", "--gles"}, 2, "--frames takes"},
        CommandLineCase{{"--gles=1"}, 2, "--gles takes no value"},
        // The shapes file is read before GTK opens the display.
        CommandLineCase{{"--shapes", "/nonexistent/shapes.json"}, 1,
                        "kxgtk: cannot read the shapes file /nonexistent/shapes.json"},
        CommandLineCase{{"--gles", "--no-such-thing"}, 2, "unknown option --no-such-thing"}));

// kxgtk's help had lost four of kxplay's options it accepted.
TEST(KxgtkHelp, ListsExactlyTheAcceptedOptions) {
    const std::string dir = freshOutputDir();
    expectHelpListsExactlyTheAcceptedOptions(
        [&](const std::vector<std::string>& args) { return runKxgtk(args, dir); },
        gtkAcceptedOptions());
}


}  // namespace
