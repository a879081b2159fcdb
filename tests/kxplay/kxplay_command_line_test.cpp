// kxplay's command line, refused before any window is opened, so no display is needed.
#include "kxplay_process.h"
#include "support/command_line_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// Empty, since it only lets TEST_P run once per CommandLineCase: the arguments, the exit status
// and a text the output must contain.
class KxplayCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(KxplayCommandLine, AnswersWithStatusAndMessage) {
    const PlayResult r = runKxplay(GetParam().args, freshOutputDir());
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.output;
    EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
}

// Help exits with 0 and a refused option with 2. Values are tried both as a separate argument and
// after "=". The numbers include some just outside a range, such as -1 and 1001, and 1e3, which is
// a number but not plain digits. --png-every 3 lacks the folder that has to follow the count.
INSTANTIATE_TEST_SUITE_P(
    Options, KxplayCommandLine,
    ::testing::Values(
        CommandLineCase{{"--help"}, 0, "--metadata-lag N"},
        CommandLineCase{{"--help"}, 0, "--interpolate"},
        CommandLineCase{{"--video"}, 2, "--video takes a file name"},
        CommandLineCase{{"--video="}, 2, "--video takes a file name"},
        CommandLineCase{{"--metadata-lag", "-1"}, 2, "--metadata-lag takes"},
        CommandLineCase{{"--metadata-lag=1001"}, 2, "--metadata-lag takes"},
        CommandLineCase{{"--pause-at", "x"}, 2, "--pause-at takes"},
        CommandLineCase{{"--pause-draws", "1e3"}, 2, "--pause-draws takes"},
        // The options shared with the demo, from the demo's entries of the table.
        CommandLineCase{{"--frames", "0"}, 2, "--frames takes"},
        CommandLineCase{{"--png-every", "3"}, 2, "--png-every takes"},
        CommandLineCase{{"--analysis-every=1001"}, 2, "--analysis-every takes"},
        CommandLineCase{{"--label-style", "-1"}, 2, "--label-style takes"},
        CommandLineCase{{"--no-such-thing"}, 2, "unknown option --no-such-thing"}));

TEST(KxplayHelp, ListsExactlyTheAcceptedOptions) {
    const std::string dir = freshOutputDir();
    // The lambda ties the shared check to kxplay and this test's folder. It holds dir by
    // reference, so it may only be called while the test is running.
    expectHelpListsExactlyTheAcceptedOptions(
        [&](const std::vector<std::string>& args) { return runKxplay(args, dir); },
        playAcceptedOptions());
}

}  // namespace
