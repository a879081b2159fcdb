#pragma once

#include "fuzz_session.h"
#include "kestrix.h"

#include <cstddef>

// One port opened for one fuzz input and closed again after it, fed through the exported calls.
// Every frame is drawn by a FrameCheckDrawer put in the port's place for that draw: the port's own
// selection, renderers and text record the frame without an OpenGL context, and the list is
// checked at the frame's end. The stores are checked after every input.
class FuzzPort : public FuzzSession {
public:
    explicit FuzzPort(int dataType);
    ~FuzzPort() override;
    FuzzPort(const FuzzPort&) = delete;
    FuzzPort& operator=(const FuzzPort&) = delete;

protected:
    // Hands the records over as the bytes say, then checks the stores and draws the current frame.
    void handOverRecords(FuzzReader& in, const void* records, size_t recordSize, size_t count);

private:
    void draw(const FuzzDraw& draw) override;
    void changeSetting(const FuzzSetting& setting) override;
    void drop(const FuzzDrop& drop) override;
    void decorate(FuzzDecor& decor) override;
    void drawCurrentFrame() override;
    void drawFrame(uint32_t frame, uint32_t pts);

    int dataType_;
    int port_;
    KX_TRACKS tracks_{};  // the last accepted, as GET reads it back
};
