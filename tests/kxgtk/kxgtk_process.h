#pragma once

#include "player_process.h"
#include "support/test_output.h"

// Runs kxgtk in workDir with these arguments and waits for it.
PlayResult runKxgtk(const std::vector<std::string>& args, const std::string& workDir);

// A fresh, empty directory under the build's test output, named after the running test.
std::string freshOutputDir();
