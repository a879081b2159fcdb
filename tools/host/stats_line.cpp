#include "stats_line.h"

#include "kestrix.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kLeft = 6;        // window pixels from the top left corner
constexpr int kTop = 4;
// A face this low gets the smallest text of its class: 15 pixels in a window 1024 wide.
constexpr int kBoxHeight = 60;
constexpr int kBoxWidth = 400;

}  // namespace

StatsLine::StatsLine(int port, int ownPort) : port_(port), ownPort_(ownPort), session_(ownPort) {
    if (!session_.open()) return;
    KX_SetEnable(ownPort_, KX_DATATYPE_INTL, 1);
}

std::string StatsLine::describe(int port) {
    KX_FRAME_STATS s = {};
    s.size = sizeof s;
    if (KX_Ioctl(port, KX_IOCTL_GET_FRAME_STATS, &s, sizeof s) != 0) return "no stats";
    char text[256];
    std::snprintf(text, sizeof text,
                  "drawn %u/%u (%u old) goods %u cells %u | lines %u glyphs %u | new fonts %u "
                  "glyphs %u | %.2f ms",
                  s.objectsDrawn, s.objectsHeld, s.objectsTooOld, s.goodsDrawn,
                  s.motionCellsDrawn, s.lines, s.glyphs, s.fontsBuilt, s.glyphsRasterised,
                  static_cast<double>(s.drawNanoseconds) / 1e6);
    return text;
}

void StatsLine::draw(Display* display, Window window, int width, int height, uint32_t pts,
                     uint32_t frame) {
    if (!session_.open() || width <= 0 || height <= 0) return;
    RV_KX_OBJECT_FACE face = {};
    const std::string line = describe(port_);
    std::strncpy(face.szName, line.c_str(), sizeof face.szName - 1);
    face.byShowMaskEx = 1;  // the name band only: no box, no rows
    const double ux = static_cast<double>(KX_ANALYSIS_SPACE) / width;
    const double uy = static_cast<double>(KX_ANALYSIS_SPACE) / height;
    face.nHalfWidth = static_cast<int16_t>(kBoxWidth * ux / 2);
    face.nHalfHeight = static_cast<int16_t>(kBoxHeight * uy / 2);
    face.nCenterX = static_cast<int16_t>(kLeft * ux + face.nHalfWidth);
    face.nCenterY = static_cast<int16_t>(kTop * uy + face.nHalfHeight);
    RV_KX_INTL_OBJECT object = {};
    object.byClassID = INTL_CLASS_FACE;
    object.nObjectID = 1;
    object.nFrameNo = frame;
    object.nPTS = pts;
    object.pObject = &face;
    // Only this frame's line: a held frame drawn again gets its new numbers.
    KX_Reset(ownPort_, KX_DATATYPE_INTL);
    KX_InputCommonData(ownPort_, KX_DATATYPE_INTL, &object, sizeof object, static_cast<int>(frame));
    KX_Draw_PTS(ownPort_, display, window, pts, frame);
}
