#pragma once

// The ONVIF reader's records: a frame's description to a batch (boxes after the frame's
// transformation, classes, motion cells, styles), stamped from UtcTime and handed to the host.

#include "batch.h"
#include "onvif_parse.h"
#include "reader_sink.h"
#include "reader_style.h"
#include "shape_set.h"

#include <memory>
#include <string>

namespace kxfeed {

constexpr int32_t kMaxCellSide = 1024;

// The host's sink, and the last error reported to it since the current feed call began.
class OnvifOutlet {
public:
    explicit OnvifOutlet(const kxf_sink& sink) : sink_(sink) {}
    void frame(kxf_batch& batch, uint32_t frameNo, uint32_t pts) const {
        sink_.frame(batch, frameNo, pts);
    }
    void error(int code, uint64_t where, const std::string& message) {
        lastError_ = code;
        sink_.error(code, where, message);
    }
    void shapes(kxf_shapes& set) const {
        if (shapeSink_.shapes != nullptr) shapeSink_.shapes(shapeSink_.user, &set);
    }
    void event(uint32_t id, uint32_t frameNo, uint32_t pts) const {
        if (shapeSink_.event != nullptr) shapeSink_.event(shapeSink_.user, id, frameNo, pts & 0xFFFF);
    }
    void setShapeSink(const kxf_shape_sink& sink) { shapeSink_ = sink; }
    void startCall() { lastError_ = KXF_OK; }
    int lastError() const { return lastError_; }

private:
    ReaderSink sink_;
    kxf_shape_sink shapeSink_{};
    int lastError_ = KXF_OK;
};

class OnvifRecords {
public:
    // 'outlet' belongs to the reader and outlives the records.
    OnvifRecords(OnvifOutlet& outlet, const kxf_clock& clock)
        : outlet_(outlet), clock_(clock), batch_(new kxf_batch()), shapes_(new kxf_shapes()) {}

    int setStyle(uint8_t classID, uint32_t show, uint32_t color) {
        return styles_.set(classID, show, color);
    }
    // Rows and columns from 1 to kMaxCellSide, for this frame's ActiveCells and those after.
    void setCellLayout(int32_t rows, int32_t cols) {
        cellRows_ = rows;
        cellCols_ = cols;
    }

    // A fault of the batch is noted in the frame's; the frame is reported at its end.
    void startFrame();
    void addObject(const OnvifObject& object, OnvifFrame& frame);
    void addActiveCells(const char* value, OnvifFrame& frame);
    void endFrame(OnvifFrame& frame);
    // A set of rules to shapes, handed out whole or reported.
    void endRules(const OnvifRuleSet& rules);
    // A rule notification of the two topics to an event, stamped as a frame; others are skipped.
    void endEvent(OnvifEvent& event);

private:
    void stamp(OnvifFrame& frame, uint32_t& frameNo, uint32_t& pts);

    OnvifOutlet& outlet_;
    kxf_clock clock_;
    bool originSet_ = false;
    double origin_ = 0; // the clock's originUtc, or the first frame's UtcTime
    StyleTable styles_;
    int32_t cellRows_ = 0, cellCols_ = 0;
    std::unique_ptr<kxf_batch> batch_; // the frame being read
    std::unique_ptr<kxf_shapes> shapes_; // the rules being handed out
};

}  // namespace kxfeed
