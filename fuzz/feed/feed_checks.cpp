/*
 * Turns each broken promise of the feed into an abort, which a fuzzer reports as a crash. The
 * sinks made here route batches, shape sets, events and errors from a reader into the checks while
 * it is being fed, and the same checks can be called directly on a batch or set. Everything goes
 * to the one port kPort, so openPort must run before anything is sent. The callbacks keep no state
 * of their own, hence the null user pointers.
 */
#include "feed_checks.h"

#include "utf8_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace feedfuzz {

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "feed batch broken: %s\n", what);
    std::abort();
}

// N is deduced from the array, so the check fits fields of different sizes. The search stops at N,
// and a result of N means no terminating zero within the field.
template <size_t N>
void checkText(const char (&field)[N]) {
    const size_t length = strnlen(field, N);
    if (length == N) broken("a text fills its field without a zero byte");
    if (!kxfeed::isUtf8(field, length)) broken("a text that is not UTF-8");
}

template <typename Record>
void checkBox(const Record& r) {
    const int low = -KX_ANALYSIS_SPACE, high = 2 * KX_ANALYSIS_SPACE;
    if (r.nHalfWidth < 0 || r.nHalfHeight < 0) broken("a negative half size");
    // With S for KX_ANALYSIS_SPACE, edges may run from -S - 1 to 2S + 1, one unit beyond the
    // widened picture. A box centred at 0 passes with a half width of S + 1 and fails with S + 2.
    if (r.nCenterX - r.nHalfWidth < low - 1 || r.nCenterX + r.nHalfWidth > high + 1 ||
        r.nCenterY - r.nHalfHeight < low - 1 || r.nCenterY + r.nHalfHeight > high + 1) {
        broken("a box beyond the picture widened by one picture");
    }
}

void checkRecord(const RV_KX_INTL_OBJECT& e, uint32_t frameNo, uint32_t pts) {
    if (e.pObject == nullptr) broken("a record without its payload");
    // The frame number must match whole, the time stamp only in its low 16 bits: a pts of 0x12345
    // has to appear as 0x2345.
    if (e.nFrameNo != frameNo || e.nPTS != (pts & 0xFFFF)) broken("stamps other than those sent");
    // The class byte alone decides which type pObject is cast to, so a class outside these four
    // must abort and not be read.
    switch (e.byClassID) {
        case INTL_CLASS_FACE: {
            const auto& face = *static_cast<const RV_KX_OBJECT_FACE*>(e.pObject);
            checkBox(face);
            checkText(face.szName);
            break;
        }
        case INTL_CLASS_TRAFFIC: checkBox(*static_cast<const RV_KX_OBJECT_TRAFFIC*>(e.pObject)); break;
        case INTL_CLASS_BODY: checkBox(*static_cast<const RV_KX_OBJECT_BODY*>(e.pObject)); break;
        case INTL_CLASS_GOODS: {
            const auto& goods = *static_cast<const RV_KX_OBJECT_GOODS*>(e.pObject);
            checkBox(goods);
            checkText(goods.szName);
            break;
        }
        default: broken("a class the library does not draw");
    }
}

void onFrame(void*, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
    checkAndSend(batch, frameNo, pts);
}

// Bounds each coordinate to one picture beyond either edge: from -1 to 2 when side is 1.
bool finitePoint(const KX_POINT_F& p, float side) {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= -side && p.x <= 2 * side &&
           p.y >= -side && p.y <= 2 * side;
}

void checkShape(const KX_SHAPES& set, const KX_SHAPE& shape) {
    if (shape.kind < KX_SHAPE_ZONE || shape.kind > KX_SHAPE_TEXT) broken("a shape of no kind");
    // The sum is made in 64 bits so that it cannot wrap: 4294967295 + 2 stays above pointCount
    // instead of becoming 1. This has to pass before the loop below indexes the points.
    if (shape.pointCount == 0 || shape.pointCount > KXF_MAX_POINTS_A_SHAPE ||
        shape.firstPoint + uint64_t(shape.pointCount) > set.pointCount) {
        broken("a shape's points outside the set's");
    }
    const float side = (shape.flags & KX_SHAPE_NORMALISED) != 0 ? 1.0f : float(KX_ANALYSIS_SPACE);
    for (uint32_t i = 0; i < shape.pointCount; ++i) {
        if (!finitePoint(set.points[shape.firstPoint + i], side)) broken("a point beyond the bound");
    }
    if (shape.label != nullptr) {
        // A shape may go without a label. The limit of 255 counts bytes, not characters.
        const size_t length = std::strlen(shape.label);
        if (length > 255 || !kxfeed::isUtf8(shape.label, length)) broken("a label too long or not UTF-8");
    }
}

void onShapes(void*, kxf_shapes* shapes) { checkAndSendShapes(shapes); }

// An event may name an id the port's set lacks: the port says so, nothing else.
void onEvent(void*, uint32_t id, uint32_t, uint32_t pts) {
    const int status = kxf_shape_event(kPort, id, pts);
    if (status != KXF_OK && status != KXF_ERR_RANGE && status != KXF_ERR_UNSUPPORTED) {
        broken("the open port refused an event");
    }
}

void onError(void*, int code, uint64_t, const char* message) {
    checkError(code);
    if (message == nullptr || message[0] == '\0') broken("an error without a message");
}

}  // namespace

void openPort() {
    // The static's initialiser runs once, so later calls return without touching the port.
    static const bool opened = [] {
        KX_Open(kPort);
        KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
        KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
        return true;
    }();
    (void)opened;
}

void checkAndSend(kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
    // Sent before the checks because the records are compared with the frameNo and pts given here,
    // and runFeedFfmpeg passes those values nowhere but in this call.
    if (kxf_send(batch, kPort, frameNo, pts) != KXF_OK) broken("the open port refused the batch");
    size_t count = 0;
    const RV_KX_INTL_OBJECT* records = kxf_batch_objects(batch, &count);
    if (count > KXF_MAX_OBJECTS) broken("more objects than a batch holds");
    bool goodsSeen = false;
    for (size_t i = 0; i < count; ++i) {
        checkRecord(records[i], frameNo, pts);
        // Goods must form the tail of the batch: face, goods, goods passes, while goods, body
        // aborts.
        if (records[i].byClassID == INTL_CLASS_GOODS) goodsSeen = true;
        else if (goodsSeen) broken("goods before another class");
    }
    if (const RV_KX_MOTION_FULL* grid = kxf_batch_motion(batch)) {
        // Both sides must be positive by themselves, as -2 times -3 would pass a test of the
        // product. The 64-bit product keeps 65536 by 65536 from overflowing an int.
        if (grid->nRows <= 0 || grid->nCols <= 0 ||
            int64_t(grid->nRows) * grid->nCols > KXF_MAX_MOTION_CELLS) {
            broken("a grid outside the bound");
        }
        for (int64_t i = 0; i < int64_t(grid->nRows) * grid->nCols; ++i) {
            if (grid->pCells[i] > 1) broken("a cell other than 0 and 1");
        }
    }
}

// Unlike a batch, a set is checked before it is sent. The sizes in the record are compared first,
// since the code below relies on the layout of KX_SHAPES and KX_SHAPE.
void checkAndSendShapes(kxf_shapes* shapes) {
    const KX_SHAPES* set = kxf_shapes_record(shapes);
    if (set == nullptr || set->size != sizeof(KX_SHAPES) || set->shapeSize != sizeof(KX_SHAPE)) {
        broken("a shape set without its record");
    }
    if (set->shapeCount > KXF_MAX_SHAPES || set->pointCount > KXF_MAX_SHAPE_POINTS) {
        broken("a shape set beyond the bounds");
    }
    for (uint32_t i = 0; i < set->shapeCount; ++i) {
        checkShape(*set, set->shapes[i]);
        // Compares each shape with the earlier ones only, so every pair is met once: four shapes
        // take six comparisons.
        for (uint32_t j = 0; j < i; ++j) {
            if (set->shapes[j].id == set->shapes[i].id) broken("two shapes of one id");
        }
    }
    const int status = kxf_shapes_send(shapes, kPort);
    if (status != KXF_OK && status != KXF_ERR_UNSUPPORTED) broken("the open port refused a set");
}

void dropPortShapes() {
    kxf_shapes* empty = kxf_shapes_new();
    // Without memory for the empty set the port simply keeps the shapes it has.
    if (empty == nullptr) return;
    kxf_shapes_send(empty, kPort);
    kxf_shapes_free(empty);
}

void checkError(int code) {
    // Error codes lie from KXF_ERR_PORT up to just below KXF_OK. KXF_OK itself aborts, so callers
    // holding a status test for success first.
    if (code < KXF_ERR_PORT || code >= KXF_OK) broken("an error code the header does not list");
}

kxf_sink checkingSink() { return kxf_sink{onFrame, onError, nullptr}; }

kxf_shape_sink checkingShapeSink() { return kxf_shape_sink{onShapes, onEvent, nullptr}; }

}  // namespace feedfuzz
