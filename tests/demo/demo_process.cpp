/*
 * Runs the demo program as a child process, waits for it and returns its exit code and output. The
 * output goes through a log file, so a child that prints a lot cannot stall on a full pipe.
 */
#include "demo_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

extern char** environ;

DemoResult runKxdemo(const std::vector<std::string>& args, const std::string& workDir) {
    static int runs = 0;
    DemoResult result;
    // The counter gives each run in this process its own log, even in the same directory.
    const std::string logPath = workDir + "/kxdemo-" + std::to_string(++runs) + ".log";
    std::vector<std::string> argvStrings = {KXDEMO_FILE};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into argvStrings, which must not change until the spawn.
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order added: standard error must be duplicated after standard output
    // points to the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.output = "cannot start " + argvStrings[0];
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    result.output = text.str();
    return result;
}

std::string freshOutputDir() { return freshTestDirectory(KXDEMO_OUTPUT_DIR); }
