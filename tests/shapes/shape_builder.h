#pragma once

#include "kestrix.h"

#include <cstdint>
#include <string>
#include <vector>

// A set of shapes as a host builds one: shapes whose points and labels it owns, sent whole.
struct ShapeBuilder {
    std::vector<KX_SHAPE> shapes;
    std::vector<KX_POINT_F> points;
    std::vector<std::string> labels;  // one a shape, "" for none

    // Appends a shape of the kind over the given points; returns it for further setting.
    KX_SHAPE& add(uint32_t id, uint16_t kind, std::vector<KX_POINT_F> at, uint32_t color = 0xFFFFFF,
                  uint16_t flags = 0, const std::string& label = "") {
        KX_SHAPE shape{};
        shape.id = id;
        shape.kind = kind;
        shape.flags = flags;
        shape.color = color;
        shape.firstPoint = static_cast<uint32_t>(points.size());
        shape.pointCount = static_cast<uint32_t>(at.size());
        points.insert(points.end(), at.begin(), at.end());
        shapes.push_back(shape);
        labels.push_back(label);
        return shapes.back();
    }

    // The record pointing at the builder's vectors (valid while the builder is unchanged).
    KX_SHAPES record() {
        for (size_t i = 0; i < shapes.size(); ++i)
            shapes[i].label = labels[i].empty() ? nullptr : labels[i].c_str();
        KX_SHAPES record{};
        record.size = sizeof record;
        record.shapeSize = sizeof(KX_SHAPE);
        record.shapeCount = static_cast<uint32_t>(shapes.size());
        record.pointCount = static_cast<uint32_t>(points.size());
        record.shapes = shapes.data();
        record.points = points.data();
        return record;
    }

    int send(int port) {
        KX_SHAPES set = record();
        return KX_Ioctl(port, KX_IOCTL_SET_SHAPES, &set, sizeof set);
    }
};

inline KX_SHAPE_COUNTS shapeCounts(int port, uint32_t id) {
    KX_SHAPE_COUNTS counts{};
    counts.size = sizeof counts;
    counts.id = id;
    KX_Ioctl(port, KX_IOCTL_GET_SHAPE_COUNTS, &counts, sizeof counts);
    return counts;
}

inline int shapeEvent(int port, uint32_t id, uint32_t pts) {
    KX_SHAPE_EVENT event{sizeof(KX_SHAPE_EVENT), id, pts, 0};
    return KX_Ioctl(port, KX_IOCTL_SHAPE_EVENT, &event, sizeof event);
}

inline int resetCounts(int port, uint32_t flags, uint32_t id) {
    KX_RESET_COUNTS reset{sizeof(KX_RESET_COUNTS), flags, id, 0};
    return KX_Ioctl(port, KX_IOCTL_RESET_COUNTS, &reset, sizeof reset);
}
