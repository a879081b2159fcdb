#pragma once

// Whether a sidecar's frame numbers are those of the video it is played with. The player numbers
// frames in decode order from 0, as an analyser that counts the frames it decodes does; a file
// numbered otherwise (from 1, at another frame rate, for a longer video) plays its boxes on the
// wrong frames, which is worth a warning before the user compares pictures.

#include <cstdint>
#include <string>
#include <vector>

// A frame of the file with its stamp: milliseconds modulo 65536, the feed library's clock.
struct StampedFrame {
    int64_t frame;
    uint32_t pts;
};

struct SidecarTiming {
    std::vector<StampedFrame> stamps;  // by frame number; empty when the stamps say nothing (ONVIF)
    int64_t lastFrame = -1;            // the highest frame number reported; -1 for none
    int64_t repeated = -1;             // the first frame number two reports fell on; -1 for none
    std::string numbering;             // how the file's frames were numbered, for the warning
};

// The video's length in frames: -1 when not known; an estimate (mpv's, from the duration) may be
// a frame or two short.
struct VideoLength {
    int64_t frames = -1;
    bool estimated = false;
};

// Why the file's frames do not fit a video of `fps` and this length, played by an analyser that
// reports up to `lead` frames past the last one shown; empty when they fit.
std::string frameDisagreement(const SidecarTiming& timing, double fps, VideoLength video,
                              int64_t lead);
