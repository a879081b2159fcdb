/*
 * Binds the shared player runner to the kxplay program and its own output directory.
 */
#include "kxplay_process.h"

PlayResult runKxplay(const std::vector<std::string>& args, const std::string& workDir) {
    return runPlayerProgram(KXPLAY_FILE, args, workDir);
}

std::string freshOutputDir() { return freshTestDirectory(KXPLAY_OUTPUT_DIR); }
