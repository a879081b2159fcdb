#pragma once

#include "frame_record.h"

#include <map>
#include <memory>

class FTFont;

// What any implementation must at least pay on this GL for a recorded frame: every line in one
// glBegin/glEnd, every text through one FTGL texture font per size, built beforehand.
class GlFloor {
public:
    // Builds the fonts; call with the window's context current.
    explicit GlFloor(const FrameRecord& record);
    ~GlFloor();
    GlFloor(const GlFloor&) = delete;
    GlFloor& operator=(const GlFloor&) = delete;

    bool ok() const { return ok_; }
    void draw() const;

private:
    const FrameRecord& record_;
    std::map<int32_t, std::unique_ptr<FTFont>> fonts_;
    bool ok_ = true;
};
