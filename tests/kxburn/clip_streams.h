#pragma once

// What a clip file holds, read back through FFmpeg's libraries: its video frames' presentation
// times as the decoder gives them, and its audio packets as the container stores them.

#include <cstdint>
#include <string>
#include <vector>

struct AudioPacket {
    double seconds;  // presentation time
    std::vector<uint8_t> bytes;
};

struct ClipStreams {
    bool read = false;  // false: the file could not be read or has no video
    int width = 0, height = 0;
    std::string videoCodec;
    double fps = 0;
    std::vector<double> frameSeconds;  // each decoded frame's, in the order they come out
    std::vector<AudioPacket> audio;    // the first audio stream's packets
};

ClipStreams readClipStreams(const std::string& path);
