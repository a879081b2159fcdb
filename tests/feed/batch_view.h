#pragma once

#include "kestrix_feed.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A batch as plain values, for comparing what a reader made with what the builder makes.
struct RecordView {
    uint8_t classID;
    int32_t id;
    uint32_t frameNo, pts;
    std::vector<uint8_t> payload; // the class's whole record
    std::string text;
    bool operator==(const RecordView& o) const {
        return classID == o.classID && id == o.id && frameNo == o.frameNo && pts == o.pts &&
               payload == o.payload && text == o.text;
    }
};
void PrintTo(const RecordView& r, std::ostream* os);

struct BatchView {
    std::vector<RecordView> records;
    int32_t rows = 0, cols = 0;
    std::vector<uint8_t> cells;
    bool operator==(const BatchView& o) const {
        return records == o.records && rows == o.rows && cols == o.cols && cells == o.cells;
    }
};
void PrintTo(const BatchView& b, std::ostream* os);

BatchView viewOf(const kxf_batch* batch);

struct BatchDeleter {
    void operator()(kxf_batch* batch) const { kxf_batch_free(batch); }
};
using BatchPtr = std::unique_ptr<kxf_batch, BatchDeleter>;
inline BatchPtr newBatch() { return BatchPtr(kxf_batch_new()); }

// An object in normalised space with the readers' default labels.
kxf_object normalisedObject(int32_t id, double left, double top, double width, double height,
                            uint32_t color, uint32_t show = KXF_SHOW_DEFAULT);

// Collects what a reader hands out.
struct CollectedFrames {
    std::vector<BatchView> batches;
    std::vector<uint32_t> frameNumbers, stamps;
    std::vector<int> errorCodes;
    std::vector<uint64_t> errorPlaces;
    std::vector<std::string> messages;
    kxf_sink sink();
};
