#pragma once

// What the analyser found in one frame, in the frame's own pixels.

#include <opencv2/core.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ObjectClass { Body, Face };

struct Detection {
    ObjectClass cls = ObjectClass::Body;
    int id = 0;        // the tracker's: stays with the object while it is seen
    cv::Rect box;      // inside the frame
    double score = 0;  // 0..1
};

// Moving cells, row after row, top row first; 1 is motion.
struct MotionCells {
    int rows = 0, cols = 0;
    std::vector<uint8_t> cells;
};

struct FrameReport {
    int64_t frame = 0;   // decode order, from 0
    double seconds = 0;  // frame / the video's frame rate
    cv::Size size;       // the frame's pixels
    std::vector<Detection> objects;
    std::optional<MotionCells> motion;
};

// The JSON name of a class ("body", "face") and the colour its boxes are drawn in.
const char* className(ObjectClass cls);
const char* classColour(ObjectClass cls);
