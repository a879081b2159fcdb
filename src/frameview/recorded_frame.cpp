#include "frameview/recorded_frame.h"

CKXRecordedFrame::CKXRecordedFrame() { view_.size = sizeof view_; }

bool CKXRecordedFrame::build(const CKXDrawList& list, const FrameArea& area) {
    hasView_ = false;
    try {
        geometry_.build(list, area);
        pages_.update(list);
    } catch (...) {
        // Out of memory, or a frame beyond 32-bit indices: no view rather than part of one.
        release();
        return false;
    }
    view_.sequence = ++sequence_;
    view_.areaWidth = area.width;
    view_.areaHeight = area.height;
    point();
    hasView_ = true;
    return true;
}

void CKXRecordedFrame::point() {
    // An empty vector's data() may be null or not: a host sees null for every empty array.
    const auto counted = [](const auto& items, auto** data, uint32_t* count) {
        *count = static_cast<uint32_t>(items.size());
        *data = items.empty() ? nullptr : items.data();
    };
    const KX_FRAME_VERTEX* vertices = nullptr;
    if (!geometry_.vertices().empty()) vertices = geometry_.vertices().data();
    view_.vertices = vertices;
    view_.vertexCount = static_cast<uint32_t>(geometry_.vertices().size());
    counted(geometry_.indices(), &view_.indices, &view_.indexCount);
    counted(geometry_.commands(), &view_.commands, &view_.commandCount);
    counted(pages_.pages(), &view_.pages, &view_.pageCount);
}

void CKXRecordedFrame::release() {
    hasView_ = false;
    geometry_.release();
    pages_.release();
    const uint32_t size = view_.size;
    view_ = KX_FRAME_VIEW{};
    view_.size = size;
}
