/*
 * Carries the recording tests' traffic with the disk, the library and the command line. A test
 * takes a path from scratchPath, records into it between startRecording and stopRecording on an
 * open port, then parses the file or hands it to a tool through runTool. Library and parse
 * failures on the way back are reported here, while a tool's exit status is left for the caller to
 * judge.
 */
#include "session_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

namespace sessionfiles {

std::string scratchPath(const std::string& name) {
    const std::string dir = std::string(KESTRIX_BINARY_DIR) + "/recording";
    ::mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    // The result is ignored, since on a first run there is nothing to remove.
    std::remove(path.c_str());
    return path;
}

int startRecording(int port, const std::string& path, uint64_t maxBytes) {
    KX_RECORDING start{sizeof start, 0, maxBytes, path.c_str()};
    return KX_Ioctl(port, KX_IOCTL_START_RECORDING, &start, sizeof start);
}

KX_RECORDING_STATUS stopRecording(int port) {
    KX_RECORDING_STATUS status{};
    // The struct carries its own size, which has to be set before the call.
    status.size = sizeof status;
    EXPECT_EQ(KX_Ioctl(port, KX_IOCTL_STOP_RECORDING, &status, sizeof status), 0);
    return status;
}

kxrec::Recording readBack(const std::string& path) {
    kxrec::Recording recording;
    std::string error;
    EXPECT_TRUE(kxrec::readRecordingFile(path, recording, error)) << error;
    return recording;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
    const int status = ::pclose(pipe);
    // An exit status passes unchanged, so kxreplay's 3 arrives as 3. An end by signal gives -1, as
    // does a pipe that could not be opened.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace sessionfiles
