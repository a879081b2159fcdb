#pragma once

#include "shape_builder.h"
#include "support/recording_drawer.h"
#include "unit/kx_data_unit.h"

#include <cstdint>
#include <vector>

// A port's unit drawing into a RecordingDrawer of 800 x 600, objects enabled, for tests of what
// a frame sends to the drawer; options go through the unit's KX_Ioctl.
class RecordingPort {
public:
    RecordingPort() : own_(unit.swapDrawer(&drawer)) { unit.Enable(kTypeIndexIntl, 1); }
    ~RecordingPort() { unit.swapDrawer(own_); }
    RecordingPort(const RecordingPort&) = delete;
    RecordingPort& operator=(const RecordingPort&) = delete;

    int ioctl(int command, void* record, int length) { return unit.Ioctl(command, record, length); }
    int send(ShapeBuilder& set) {
        KX_SHAPES record = set.record();
        return ioctl(KX_IOCTL_SET_SHAPES, &record, sizeof record);
    }
    // A body standing with the bottom centre of its box at (x, y) of the analysis space.
    int inputBody(int32_t id, int16_t x, int16_t y, uint32_t frame, uint32_t pts) {
        RV_KX_OBJECT_BODY body{};
        body.dwColor = 0x00FFFF;
        body.nCenterX = x;
        body.nCenterY = static_cast<int16_t>(y - 100);
        body.nHalfWidth = 50;
        body.nHalfHeight = 100;
        body.byShowMask = 0x2;  // its box
        RV_KX_INTL_OBJECT record{};
        record.byClassID = INTL_CLASS_BODY;
        record.nObjectID = id;
        record.nFrameNo = frame;
        record.nPTS = pts;
        record.pObject = &body;
        return unit.InputData(reinterpret_cast<const uint8_t*>(&record), sizeof record,
                              kTypeIndexIntl, KX_DATATYPE_INTL, static_cast<int>(frame));
    }
    void draw(uint32_t pts, uint32_t frame) {
        drawer.clear();
        unit.DrawPTS(nullptr, nullptr, pts, frame);
    }
    KX_SHAPE_COUNTS counts(uint32_t id) {
        KX_SHAPE_COUNTS record{};
        record.size = sizeof record;
        record.id = id;
        ioctl(KX_IOCTL_GET_SHAPE_COUNTS, &record, sizeof record);
        return record;
    }

    CKXDataUnit unit{1};
    RecordingDrawer drawer{800, 600};

private:
    IBaseDrawer* own_;
};
