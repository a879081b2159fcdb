#pragma once

#include "fuzz_reader.h"
#include "kestrix.h"

#include <cstdint>
#include <string>
#include <vector>

// What a port draws besides the records, as a section of an input gives it (before any
// operation, once or more): tracks and a small set of shapes of every kind, with a clock's frame
// time and a flash. The section starts with kDecorTag, which no input without a section holds
// anywhere: those keep their meaning.
struct FuzzDecor {
    KX_TRACKS tracks{};
    // 0, or KX_ERROR_BOUNDS for a maxPoints or lineWidth beyond the header's bounds.
    int tracksStatus = 0;
    std::vector<KX_SHAPE> shapes;  // labels point into `labels` once the set is made
    std::vector<KX_POINT_F> points;
    std::vector<std::string> labels;
    std::vector<bool> labelled;
    bool hasFrameTime = false;
    int64_t unixMicroseconds = 0;
    bool hasEvent = false;
    uint32_t eventId = 0;  // an id of the set, or 0 or one past its last (-4)

    // The set as the header's record takes it, pointing into this decor.
    KX_SHAPES shapeSet();
};

constexpr uint8_t kDecorTag[] = {0xD7, 'K', 'X', 'S'};

// The section after its tag; every set it makes is one the library must accept.
FuzzDecor readDecor(FuzzReader& in);
