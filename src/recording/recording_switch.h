#pragma once

// Whether a session is being recorded, and the way in for the exported calls: with recording off
// a call pays one relaxed atomic load. Started from the environment when the library is loaded
// (KESTRIX_RECORD), or by the host's KX_Ioctl; stopped by the host, at its bound, by a failed
// write, or when the library is unloaded.

#include "recording/call_record.h"

#include <atomic>
#include <vector>

namespace recording {

extern std::atomic<bool> gRecordingOn;

inline bool recordingOn() { return gRecordingOn.load(std::memory_order_relaxed); }

// The moment and thread of a call starting, in the running recording's terms.
CallStart callStart();
// Hands a finished record to the running recording, if any; never throws.
void submit(const std::vector<uint8_t>& record);

// The recording's own commands (KX_IOCTL_START_RECORDING .. KX_IOCTL_MARK_RECORDING), which are
// process-wide and not themselves recorded.
bool isRecordingCommand(int command);
int runRecordingIoctl(int port, int command, void* data, int length);

}  // namespace recording
