#pragma once

#include "support/test_output.h"

#include <string>
#include <vector>

struct DemoResult {
    int exitCode = -1;   // -1 when it could not be started or did not exit normally
    std::string output;  // standard output and standard error, interleaved
};

// Runs the kxdemo program in workDir with these arguments and waits for it.
DemoResult runKxdemo(const std::vector<std::string>& args, const std::string& workDir);

// A fresh, empty directory for the running test's files under the build's test output, named
// after the test, so that tests running side by side never share one.
std::string freshOutputDir();
