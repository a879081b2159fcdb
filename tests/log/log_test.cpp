/*
 * Each test forks a child that sets the log option, logs and exits, then checks what the child
 * left on standard output and in kestrix.log. runLogged does the forking, cleans up and hands both
 * texts back in a LogResult, which the tests compare with exact strings or sizes. A console line
 * is "[KXLIB] ", the message and one more newline; a file entry is a 19-character timestamp
 * followed by the message, with nothing added at its end.
 */
#include "kestrix.h"
#include "log/os_log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

struct LogResult {
    std::string console;
    std::string file;
    bool fileExists = false;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `body` in a child process whose working directory is a fresh temporary folder and whose
// standard output goes to a file, so the global option and the log file stay the child's own.
template <class Body>
LogResult runLogged(Body body, bool readOnlyDir = false) {
    // mkdtemp writes the folder's name over the X characters, so this has to be a writable array
    // and not a string literal.
    char dirTemplate[] = "/tmp/kestrix-logtest-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string consolePath = dir + ".console";
    // Text still buffered here would be copied into the child by fork and come out a second time,
    // in the console file.
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        if (chdir(dir.c_str()) != 0) _exit(2);
        if (readOnlyDir) chmod(dir.c_str(), 0500);
        body();
        // _exit does not flush stdio, so without this the console text could be lost. A plain exit
        // would instead run the exit handlers the child inherited from the test program.
        fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A folder left at 0500 would refuse the unlink of the log file, and rmdir needs the folder
    // empty.
    chmod(dir.c_str(), 0700);
    LogResult result;
    result.console = readAll(consolePath);
    const std::string logPath = dir + "/kestrix.log";
    result.fileExists = access(logPath.c_str(), F_OK) == 0;
    if (result.fileExists) result.file = readAll(logPath);
    unlink(logPath.c_str());
    unlink(consolePath.c_str());
    rmdir(dir.c_str());
    return result;
}

const char* kEnter = "Info | Enter parseKXIfAttriByPTS.\n";
// The date, a space and the time make 10 + 1 + 8 = 19 characters, and the message follows with no
// separator.
const std::regex kFileEntry(
    R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}Info \| Enter parseKXIfAttriByPTS\.\n)");

struct OptionCase {
    int option;
    bool console;
    bool file;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << "option " << c.option; }

class LogOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(LogOptions, WritesWhereTheBitsSay) {
    const OptionCase c = GetParam();
    const LogResult r = runLogged([&] {
        KX_SetLogOption(c.option);
        OS_OutputDebugString("%s", kEnter);
    });
    EXPECT_EQ(r.console, c.console ? std::string("[KXLIB] ") + kEnter + "\n" : "");
    EXPECT_EQ(r.fileExists, c.file);
    if (c.file) {
        EXPECT_TRUE(std::regex_match(r.file, kFileEntry)) << r.file;
        EXPECT_EQ(r.file.size(), 19 + std::string(kEnter).size());
    }
}

// Bit 1 switches the log on, 2 adds the console and 4 the file, so 2, 4 and 6 write nothing.
// Higher bits have no effect: 263 is 0x107 and acts as 7, while 0x101 acts as 1, which is on but
// has neither destination.
INSTANTIATE_TEST_SUITE_P(Bits, LogOptions,
                         ::testing::Values(OptionCase{0, false, false}, OptionCase{2, false, false},
                                           OptionCase{4, false, false}, OptionCase{6, false, false},
                                           OptionCase{3, true, false}, OptionCase{5, false, true},
                                           OptionCase{7, true, true}, OptionCase{263, true, true},
                                           OptionCase{0x101, false, false}));

// The argument itself holds %d and %s, so the finished message must not be used as a format string
// again on its way to either destination.
TEST(Log, PercentInAMessageIsWrittenLiterally) {
    const LogResult r = runLogged([] {
        KX_SetLogOption(7);
        OS_OutputDebugString("goods name = %s.\n", "50%d off %s");
    });
    EXPECT_EQ(r.console, "[KXLIB] goods name = 50%d off %s.\n\n");
    EXPECT_NE(r.file.find("goods name = 50%d off %s.\n"), std::string::npos) << r.file;
}

TEST(Log, LongMessagesAreCutTo2047Characters) {
    const LogResult r = runLogged([] {
        KX_SetLogOption(7);
        OS_OutputDebugString("%s", std::string(5000, 'x').c_str());
    });
    EXPECT_EQ(r.console, "[KXLIB] " + std::string(2047, 'x') + "\n");
    EXPECT_EQ(r.file.size(), 19u + 2047u);
}

TEST(Log, EntriesAppendInCallOrder) {
    const LogResult r = runLogged([] {
        KX_SetLogOption(5);
        OS_OutputDebugString("one\n");
        OS_OutputDebugString("two\n");
    });
    // Each entry is 19 + 4 = 23 characters, so the second message starts at 19 + 4 + 19 = 42.
    ASSERT_EQ(r.file.size(), 2 * (19 + 4u));
    EXPECT_EQ(r.file.substr(19, 4), "one\n");
    EXPECT_EQ(r.file.substr(19 + 4 + 19, 4), "two\n");
}

TEST(Log, UnwritableDirectoryStillWritesTheConsole) {
    if (geteuid() == 0) {
        // root writes through missing permissions; a missing directory fails for everyone.
        const LogResult r = runLogged([] {
            KX_SetLogOption(7);
            if (chdir("/") != 0) _exit(3);
            rmdir("/nonexistent-kestrix");
            if (chdir("/proc/self") != 0) _exit(3);  // no files can be created in /proc
            OS_OutputDebugString("%s", kEnter);
        });
        EXPECT_EQ(r.console, std::string("[KXLIB] ") + kEnter + "\n");
        return;
    }
    const LogResult r = runLogged(
        [] {
            KX_SetLogOption(7);
            OS_OutputDebugString("%s", kEnter);
        },
        true);
    EXPECT_EQ(r.console, std::string("[KXLIB] ") + kEnter + "\n");
    EXPECT_FALSE(r.fileExists);
}

}  // namespace
