/*
 * Binds the shared player runner to the kxgtk program and its own output directory.
 */
#include "kxgtk_process.h"

PlayResult runKxgtk(const std::vector<std::string>& args, const std::string& workDir) {
    return runPlayerProgram(KXGTK_FILE, args, workDir);
}

std::string freshOutputDir() { return freshTestDirectory(KXGTK_OUTPUT_DIR); }
