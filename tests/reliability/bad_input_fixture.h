#pragma once

#include "drawer/linux_drawer.h"
#include "host_input.h"
#include "port_probe.h"
#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The real OpenGL drawer that also keeps the texts and boxes it was asked to draw.
class NotingGlDrawer : public CLinuxDrawer {
public:
    void DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border, int32_t borderWidth) override;
    void DrawString(const char* text, const __KXPOINT* points, int32_t count, __KX_COLOR color,
                    int32_t fontSize) override;

    std::vector<__KX_RECT> boxes;
    std::vector<std::string> texts;
};

// How a row hands its records to KX_InputCommonData: whole, or with a bad length, pointer, start
// or data type.
struct Handover {
    static constexpr int kWhole = -0x5EED;  // the records' own length
    int dataType;
    int length = kWhole;
    bool nullBuffer = false;
    size_t offset = 0;
    int frameNo = 100;
};
int handOver(int port, const void* records, int recordsLength, const Handover& how);

// The data-type codes the library does not know, its own internal indices 1 and 10 among them.
const std::vector<int>& unknownDataTypes();

// One open port drawing full boxes into a real window, its drawer swapped for a NotingGlDrawer.
// After every test the port must still work: fresh input far ahead of everything the test fed
// is stored and drawn, exactly one object box and one motion cell.
class BadInput : public GlPortTest {
protected:
    static constexpr int kPort = 62;

    BadInput() : GlPortTest(kPort, 320, 240, wholeBoxesOfBoth()) {}
    void SetUp() override;
    void TearDown() override;

    // Draws one frame through the exported call and counts its lines; the drawer's notes then
    // hold this frame's boxes and texts only.
    DrawnLines draw(uint32_t pts, uint32_t frameNo);

    NotingGlDrawer* drawer = nullptr;  // owned by the port's unit
};
