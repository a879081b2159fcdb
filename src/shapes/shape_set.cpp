/*
 * Builds a shape set from the host's record and answers look-ups by id. Each shape is checked
 * before its points are read, then copied with its defaults filled in and its points scaled into
 * one vector shared by the set. Indexing runs once, after the last shape, and derives triangles,
 * counting lists and the id table from those copies. The caller's pointer is replaced only when
 * all of this has succeeded.
 */
#include "shapes/shape_set.h"

#include "base/utf8.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kDone = 0;
constexpr int kBadRecord = -2;

// checkShape refuses a kind that yields 0, so a new kind needs its row here before a host can use
// it.
uint32_t fewestPoints(uint16_t kind) {
    switch (kind) {
        case KX_SHAPE_ZONE: return 3;
        case KX_SHAPE_LINE:
        case KX_SHAPE_ARROW: return 2;
        case KX_SHAPE_CIRCLE:
        case KX_SHAPE_DOTS:
        case KX_SHAPE_TEXT: return 1;
        default: return 0;  // no such kind
    }
}

// The host's shape at `index`, as much of it as this library knows; the rest zero.
KX_SHAPE shapeRecord(const KX_SHAPES& record, uint32_t index) {
    KX_SHAPE shape{};
    // The step is the host's record size, not this library's: a longer record's tail is skipped,
    // and fields a shorter one lacks stay 0.
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.shapes);
    std::memcpy(&shape, bytes + static_cast<size_t>(index) * record.shapeSize,
                std::min<size_t>(record.shapeSize, sizeof shape));
    return shape;
}

bool finite(KX_POINT_F point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// The shape's own values, or KX_ERROR_BOUNDS for one beyond them.
int checkShape(const KX_SHAPE& shape, uint32_t setPoints) {
    const uint32_t fewest = fewestPoints(shape.kind);
    if (fewest == 0 || shape.pointCount < fewest || shape.pointCount > kMaxShapePoints)
        return KX_ERROR_BOUNDS;
    // Added in 64 bits, because a firstPoint of 4294967295 with 2 points would wrap to 1 in 32
    // bits and pass.
    if (static_cast<uint64_t>(shape.firstPoint) + shape.pointCount > setPoints)
        return KX_ERROR_BOUNDS;
    if (shape.anchor > KX_ANCHOR_BOTTOM_RIGHT || shape.textSize > kMaxTextSize)
        return KX_ERROR_BOUNDS;
    if (shape.kind == KX_SHAPE_CIRCLE && !(std::isfinite(shape.radius) && shape.radius >= 0))
        return KX_ERROR_BOUNDS;
    return kDone;
}

}  // namespace

std::string copyLabel(const char* label) {
    if (label == nullptr) return {};
    size_t kept = 0;
    while (kept < kMaxLabelBytes && label[kept] != '\0') {
        const size_t length = static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(label[kept])));
        // With 254 bytes kept, a two-byte character would make 256, so the label ends at 254.
        if (kept + length > kMaxLabelBytes) break;
        // Goes byte by byte so that reading stops at the terminator even when the lead byte
        // announces more.
        size_t byte = 1;
        while (byte < length && label[kept + byte] != '\0') ++byte;
        if (byte < length) break;  // the terminator cuts the character
        kept += length;
    }
    return std::string(label, kept);
}

int ShapeSet::find(uint32_t id) const {
    // Pairs order by id, then index; an index of 0 therefore lands on the id's entry whatever its
    // real index.
    const auto at = std::lower_bound(byId_.begin(), byId_.end(), std::make_pair(id, 0u));
    return at != byId_.end() && at->first == id ? static_cast<int>(at->second) : -1;
}

int ShapeSet::make(const KX_SHAPES& record, ShapeSetRef* made) {
    if (record.shapeSize < KX_SHAPE_SIZE_V1) return kBadRecord;
    if (record.shapeCount > kMaxShapes || record.pointCount > kMaxSetPoints) return KX_ERROR_BOUNDS;
    // Tested before the pointers, so an empty record may carry null ones.
    if (record.shapeCount == 0) {
        made->reset();
        return kDone;
    }
    if (record.shapes == nullptr || (record.pointCount > 0 && record.points == nullptr))
        return kBadRecord;
    try {
        auto set = std::make_shared<ShapeSet>();
        uint32_t pointsUsed = 0;
        for (uint32_t i = 0; i < record.shapeCount; ++i) {
            const KX_SHAPE host = shapeRecord(record, i);
            const int status = checkShape(host, record.pointCount);
            if (status != kDone) return status;
            // Shapes may name the same host points, but each gets its own copy: five shapes over
            // the same 1024 points need 5120 and are refused.
            pointsUsed += host.pointCount;
            if (pointsUsed > kMaxSetPoints) return KX_ERROR_BOUNDS;

            Shape shape;
            shape.id = host.id;
            shape.kind = host.kind;
            shape.flags = host.flags;
            shape.color = host.color;
            shape.fillColor = host.fillColor;
            shape.flashColor = host.flashColor;
            shape.lineWidth = host.lineWidth == 0 ? kDefaultShapeLineWidth : host.lineWidth;
            shape.fillAlpha = host.fillAlpha;
            shape.anchor = host.anchor;
            // Unknown bits are dropped; a mask left with no known bit counts every class.
            shape.countClasses = (host.countClasses & KX_REPORT_ALL) == 0
                                     ? KX_REPORT_ALL
                                     : (host.countClasses & KX_REPORT_ALL);
            shape.textSize = host.textSize == 0 ? kDefaultTextSize : host.textSize;
            const float unit = shape.has(KX_SHAPE_NORMALISED) ? float(KX_ANALYSIS_SPACE) : 1.0f;
            shape.radius = host.radius * unit;
            // Tested again after scaling, which can overflow a finite value to infinity, and here
            // for every kind.
            if (!std::isfinite(shape.radius)) return KX_ERROR_BOUNDS;
            // From here on the shape refers to the set's own points, no longer to the host's
            // numbering.
            shape.firstPoint = static_cast<uint32_t>(set->points_.size());
            shape.pointCount = host.pointCount;
            for (uint32_t p = 0; p < host.pointCount; ++p) {
                const KX_POINT_F given = record.points[host.firstPoint + p];
                const KX_POINT_F point{given.x * unit, given.y * unit};
                if (!finite(point)) return KX_ERROR_BOUNDS;
                set->points_.push_back(point);
            }
            // Needs firstPoint, pointCount and the copied points in place.
            shape.bounds = boundsOf(set->pointsOf(shape), shape.pointCount);
            shape.label = copyLabel(host.label);
            set->shapes_.push_back(std::move(shape));
        }
        set->index();
        // index() keeps one entry an id, so ids 7, 7, 9 leave two entries for three shapes.
        if (set->byId_.size() != set->shapes_.size()) return KX_ERROR_BOUNDS;  // an id twice
        // Atomic, so that sets made on several threads at once still get different serials.
        static std::atomic<uint64_t> setsMade{0};
        set->serial_ = ++setsMade;
        *made = std::move(set);
        return kDone;
    } catch (const std::bad_alloc&) {
        return KX_ERROR_BOUNDS;
    }
}

void ShapeSet::index() {
    for (uint32_t i = 0; i < shapes_.size(); ++i) {
        Shape& shape = shapes_[i];
        byId_.emplace_back(shape.id, i);
        const KX_POINT_F* points = pointsOf(shape);
        if (shape.kind == KX_SHAPE_ZONE && shape.has(KX_SHAPE_FILL)) {
            const std::vector<uint32_t> triangles = triangulateZone(points, shape.pointCount);
            shape.firstIndex = static_cast<uint32_t>(triangleIndices_.size());
            shape.indexCount = static_cast<uint32_t>(triangles.size());
            // Triangles count from the zone's own first point: for a zone starting at 10, corners
            // 0, 1, 2 become 10, 11, 12.
            for (uint32_t index : triangles) triangleIndices_.push_back(shape.firstPoint + index);
        }
        if (!shape.countsObjects()) continue;
        if (shape.kind == KX_SHAPE_ZONE) {
            countingZones_.push_back(i);
            continue;
        }
        // A line stays open: three points give two segments, and none joins the last to the first.
        for (uint32_t p = 0; p + 1 < shape.pointCount; ++p) {
            const KX_POINT_F ends[2] = {points[p], points[p + 1]};
            wireSegments_.push_back({i, ends[0], ends[1], boundsOf(ends, 2)});
        }
    }
    // Sorting brings equal ids together, which std::unique needs to find them.
    std::sort(byId_.begin(), byId_.end());
    byId_.erase(std::unique(byId_.begin(), byId_.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                byId_.end());
}
