#pragma once

// An analyser's sidecar file read back through libkestrix-feed, as the players read it: each
// frame's objects and motion grid in analysis units, and what the reader refused.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ReportedObject {
    int classId;
    int objectId;
    uint32_t colour;                              // 0xBBGGRR as in dwColor
    int centerX, centerY, halfWidth, halfHeight;  // analysis units
};

struct ReportedGrid {
    int rows = 0, cols = 0;
    std::vector<uint8_t> cells;  // row after row; 1 is motion
    bool moving(int row, int col) const {
        return row >= 0 && col >= 0 && row < rows && col < cols &&
               cells[static_cast<size_t>(row) * cols + col] != 0;
    }
};

struct ReportedFrame {
    std::vector<ReportedObject> objects;
    ReportedGrid motion;
};

struct SidecarReports {
    std::map<uint32_t, ReportedFrame> frames;
    std::vector<std::string> errors;  // "line N: message" / "byte N: message"
};

// JSON lines.
SidecarReports readJsonLines(const std::string& path);
// An ONVIF stream, frames counted from the first one's UtcTime at `fps`.
SidecarReports readOnvif(const std::string& path, double fps);
