// The shape set and the calls that hand shapes and events to a port, as exported.

#include "api_guard.h"
#include "shape_set.h"

using namespace kxfeed;

namespace {

// The library's statuses for these commands, in the feed's codes.
int portStatus(int status) {
    switch (status) {
        case 0: return KXF_OK;
        case -1: return KXF_ERR_PORT;
        case -3: return KXF_ERR_UNSUPPORTED;
        case KX_ERROR_BOUNDS: return KXF_ERR_RANGE;
        default: return KXF_ERR_ARGUMENT;
    }
}

}  // namespace

extern "C" {

kxf_shapes* kxf_shapes_new(void) {
    return made([] {
        auto* set = new kxf_shapes();
        clearShapes(*set);
        return set;
    });
}

void kxf_shapes_free(kxf_shapes* shapes) { delete shapes; }

void kxf_shapes_clear(kxf_shapes* shapes) {
    if (shapes != nullptr) clearShapes(*shapes);
}

int kxf_shape_add(kxf_shapes* shapes, const kxf_shape* shape, const kxf_point* points,
                  size_t count) {
    if (shapes == nullptr || shape == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] { return addShape(*shapes, *shape, points, count); });
}

const KX_SHAPES* kxf_shapes_record(const kxf_shapes* shapes) {
    return shapes != nullptr ? &shapes->record : nullptr;
}

int kxf_shapes_send(const kxf_shapes* shapes, int port) {
    if (shapes == nullptr) return KXF_ERR_ARGUMENT;
    // The library copies the set and does not write the record.
    KX_SHAPES record = shapes->record;
    return portStatus(KX_Ioctl(port, KX_IOCTL_SET_SHAPES, &record, sizeof record));
}

int kxf_shape_event(int port, uint32_t id, uint32_t pts) {
    KX_SHAPE_EVENT event = {sizeof event, id, pts & 0xFFFF, 0};
    return portStatus(KX_Ioctl(port, KX_IOCTL_SHAPE_EVENT, &event, sizeof event));
}

}  // extern "C"
