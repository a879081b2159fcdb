#pragma once

// A sidecar file of analysis metadata played with its video: JSON lines or an ONVIF metadata
// stream, read whole through libkestrix-feed before playing, each frame kept as the records the
// port takes. Holds every frame of the file: a file is at most kMaxSidecarBytes, and a frame's
// records take some times the bytes that describe them.

#include "kestrix.h"
#include "sidecar_timing.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class SidecarMetadata {
public:
    static constexpr uint64_t kMaxSidecarBytes = 256u << 20;

    // The form is told by the first byte that is not white space: '<' for ONVIF, else JSON lines.
    // Its times are matched to the video's frames: JSON lines by their frame numbers, ONVIF by
    // UtcTime counted from its first frame at the video's `fps`. Lines or frames the reader
    // refuses are said on standard error after `program` and skipped; a file that cannot be read
    // throws std::runtime_error.
    SidecarMetadata(const std::string& path, double fps, const char* program);

    // Hands the frame's records to the port stamped with this frame number and PTS, as an analyser
    // does, and says the frame's report is complete (one with no objects too); nothing for a
    // frame the file has no report of. The file's rule events of the frame follow, stamped so.
    void report(int port, int64_t frame, uint32_t pts) const;
    size_t frameCount() const { return frames_.size(); }
    // KX_IOCTL_SET_SHAPES with the file's last shape set (a JSON shapes line, an ONVIF rule
    // configuration); false, sending nothing, when the file has none.
    bool sendShapes(int port) const;
    // The file's frame numbers and stamps, to be held against the video's.
    SidecarTiming timing() const;

    // One frame's records; the envelopes and the grid point into the storage beside them.
    struct Frame {
        std::vector<RV_KX_INTL_OBJECT> objects;
        std::vector<std::vector<uint8_t>> payloads;
        std::vector<RV_KX_MOTION_FULL> motion;
        std::vector<uint8_t> cells;
        uint32_t pts = 0;  // as the file has it; ONVIF: none
    };

    // A shape set as the port takes it; the labels' pointers are made when it is sent.
    struct Shapes {
        std::vector<KX_SHAPE> shapes;
        std::vector<KX_POINT_F> points;
        std::vector<std::optional<std::string>> labels;
    };

private:
    void reportFrameRecords(int port, int64_t frame, uint32_t pts) const;

    std::map<int64_t, Frame> frames_;
    std::map<int64_t, std::vector<uint32_t>> events_;  // shape ids by frame number
    std::optional<Shapes> shapes_;
    bool onvif_ = false;
    int64_t repeated_ = -1;  // the first frame number two reports fell on
};
