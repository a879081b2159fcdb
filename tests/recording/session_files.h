#pragma once

// What the recording tests share: files of their own, the recording switched on and off through
// a port, a file read back with kxreplay's reader, the tools run as a user would.

#include "kestrix.h"
#include "recording_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sessionfiles {

// A path under the build tree's recording folder, any file of that name removed.
std::string scratchPath(const std::string& name);

int startRecording(int port, const std::string& path, uint64_t maxBytes = 0);
KX_RECORDING_STATUS stopRecording(int port);

// The file's calls; the test fails on a file that is refused.
kxrec::Recording readBack(const std::string& path);
std::vector<uint8_t> fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

struct ToolRun {
    int status = -1;     // the exit status
    std::string output;  // standard output and error
};
ToolRun runTool(const std::string& command);

}  // namespace sessionfiles
