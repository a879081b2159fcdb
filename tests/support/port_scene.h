#pragma once

#include "kestrix.h"
#include "support/gl_window.h"

#include <cstdint>
#include <vector>

// A port driven through the exported functions only, for tests of what its options do on real
// OpenGL: faces placed in window pixels, drawn in feedback mode or to pixels.
namespace portscene {

constexpr uint32_t kFrame = 500;
constexpr uint32_t kPts = 2000;

// A face whose box covers the window pixels (left, top) .. (left + width, top + height) of a
// window `windowWidth` x `windowHeight`; mask bits as RV_KX_OBJECT_FACE has them.
RV_KX_OBJECT_FACE faceAt(const GlWindow& gl, float left, float top, float width, float height,
                         uint32_t color, uint8_t mask, uint8_t maskEx = 0);

// Objects of one class, the n-th with object id firstId + n, all of frame kFrame at kPts unless
// given; payloads are copied by the call.
template <typename Record>
int input(int port, uint8_t classID, std::vector<Record>& payloads, uint32_t frame = kFrame,
          uint32_t pts = kPts, int32_t firstId = 1) {
    std::vector<RV_KX_INTL_OBJECT> objects(payloads.size());
    for (size_t i = 0; i < payloads.size(); ++i) {
        objects[i] = RV_KX_INTL_OBJECT{};
        objects[i].byClassID = classID;
        objects[i].nObjectID = firstId + static_cast<int32_t>(i);
        objects[i].nFrameNo = frame;
        objects[i].nPTS = pts;
        objects[i].pObject = &payloads[i];
    }
    return KX_InputCommonData(port, KX_DATATYPE_INTL, objects.data(),
                              static_cast<int>(objects.size() * sizeof(RV_KX_INTL_OBJECT)),
                              static_cast<int>(frame));
}

// The same box for any class's payload: the fields every payload has at the same place.
template <typename Record>
Record objectAt(const GlWindow& gl, float left, float top, float width, float height,
                uint32_t color, uint8_t mask) {
    const RV_KX_OBJECT_FACE face = faceAt(gl, left, top, width, height, color, mask);
    Record record{};
    record.dwColor = face.dwColor;
    record.nCenterX = face.nCenterX;
    record.nCenterY = face.nCenterY;
    record.nHalfWidth = face.nHalfWidth;
    record.nHalfHeight = face.nHalfHeight;
    record.byShowMask = mask;
    return record;
}

int setLabelStyle(int port, uint32_t flags, uint8_t plateAlpha = 255);
KX_FRAME_STATS frameStats(int port);

// One KX_Draw_PTS of the port into a cleared window, in feedback mode. With `widen` above 1 the
// projection shows `widen` times the window around it, so that what lies outside the window is
// not clipped away; the capture is in the port's window pixels (origin bottom left) either way.
FeedbackCapture drawInFeedback(GlWindow& gl, int port, int widen = 1, uint32_t pts = kPts,
                               uint32_t frame = kFrame);
// One KX_Draw_PTS in the host's projection, over what the window holds; its status.
int draw(GlWindow& gl, int port, uint32_t pts = kPts, uint32_t frame = kFrame);
// One KX_Draw_PTS over a plain background; RGB rows from the top down.
std::vector<unsigned char> drawToPixels(GlWindow& gl, int port, float grey, uint32_t pts = kPts,
                                        uint32_t frame = kFrame);

}  // namespace portscene
