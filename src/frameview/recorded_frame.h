#pragma once

#include "kestrix.h"

#include "drawlist/draw_list.h"
#include "frameview/frame_geometry.h"
#include "frameview/page_copies.h"

#include <cstdint>

// A port's recorded frame as the host reads it (KX_IOCTL_RECORD_FRAME): the geometry and page
// copies of its last record, and the view that points into them. Everything stays as it is until
// the next build() or release(); nothing here is touched by the port's draws or input.
class CKXRecordedFrame {
public:
    CKXRecordedFrame();
    // False, with everything released and no view, when memory for it cannot be had.
    bool build(const CKXDrawList& list, const FrameArea& area);
    void release();

    // Null before the first build, after a failed one and after release().
    const KX_FRAME_VIEW* view() const { return hasView_ ? &view_ : nullptr; }
    const PageCopies& pageCopies() const { return pages_; }

private:
    void point();

    FrameGeometry geometry_;
    PageCopies pages_;
    KX_FRAME_VIEW view_{};
    uint32_t sequence_ = 0;
    bool hasView_ = false;
};
