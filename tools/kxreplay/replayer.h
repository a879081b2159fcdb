#pragma once

// Plays a recording's calls again through the library. One replay thread per recorded thread,
// each making its calls in the file's order across all threads (a call waits for every call
// before it to return): each call comes from the thread it came from, so that a thread's context
// and text state are its own as they were, and in the order the recording's calls returned. What
// overlapped in the host runs one after the other here.

#include "recording_file.h"
#include "replay_window.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

struct ReplayOptions {
    bool fast = false;                    // no waiting for the recorded times
    std::optional<uint32_t> stopAfter;    // the last frame number replayed
    std::string pngDir;                   // pictures go here when set
    std::set<uint32_t> pngFrames;         // those frames; none: each window's last frame
    std::optional<ContextKind> context;   // the context of every window, whatever was recorded
    bool quiet = false;                   // no line per draw
};

struct ReplayResult {
    size_t calls = 0;     // calls made
    size_t draws = 0;
    size_t pictures = 0;  // PNG files written
    bool ok = true;       // false when a window or a picture could not be made
};

// Lines of each draw's stats and of what cannot be replayed go to `out`.
ReplayResult replayRecording(const kxrec::Recording& recording, const ReplayOptions& options,
                             std::FILE* out);
