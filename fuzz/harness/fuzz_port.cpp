#include "fuzz_port.h"

#include "kestrix.h"
#include "registry/kx_data.h"
#include "unit/kx_data_unit.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFuzzPort = 7;
// Data-type codes the library does not know, among them its own internal indices 1 and 10.
const int kUnknownDataTypes[] = {0, 1, 10, 98, 100, 102, -1, INT_MIN, INT_MAX};

const int kEnableValues[] = {1, 1, 1, 0, 2, -1, 257, INT_MIN};
const int kClassCodes[] = {48, 64, 80, 81, 0, 99, 255, -1};
const int kLineTypes[] = {0, 1, 2, -1, 7, INT_MIN, INT_MAX};
const int kLineWidths[] = {3, 0, 1, 2, -3, 100, INT_MIN, INT_MAX};
const uint32_t kExtremeStamps[] = {0, 1, 65535, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE,
                                   0xFFFFFFFF};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "store invariant broken: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what) {
    if (!condition) fail(what);
}

// Near the base most of the time; an extreme or a raw value now and then.
uint32_t stampNear(FuzzReader& in, uint32_t base) {
    const uint8_t choice = in.byte();
    if (choice < 0xE0) return base + (choice % 64) - 32;
    if (choice < 0xF0) return in.pick(kExtremeStamps);
    return in.u32();
}

void checkHistories(const IntlHistories& histories) {
    for (const auto& entry : histories) {
        const IntlHistory& history = entry.second;
        check(history.size() <= 20, "history longer than 20");
        for (size_t i = 0; i < history.size(); ++i) {
            const RV_KX_INTL_OBJECT* object = history[i];
            check(object != nullptr, "null history entry");
            check(CKXObjectStore::GenerateObjectKey(object->nObjectID, object->byClassID) ==
                      entry.first,
                  "entry filed under another key");
            const bool drawn = object->byClassID == INTL_CLASS_FACE ||
                               object->byClassID == INTL_CLASS_TRAFFIC ||
                               object->byClassID == INTL_CLASS_BODY ||
                               object->byClassID == INTL_CLASS_GOODS;
            check(drawn == (object->pObject != nullptr), "payload does not fit the class");
            for (size_t j = 0; j < i; ++j)
                check(history[j]->nFrameNo != object->nFrameNo ||
                          history[j]->nPTS != object->nPTS,
                      "duplicate frame and PTS in a history");
        }
    }
}

void checkGoods(const GoodsBatches& batches) {
    check(batches.size() <= 100, "more than 100 goods batches");
    for (const auto& entry : batches) {
        const GoodsBatch& batch = entry.second;
        check(!batch.empty(), "empty goods batch");
        check(batch.size() <= 1024, "goods batch beyond its cap");
        check(batch.front()->byClassID == INTL_CLASS_GOODS, "goods batch led by another class");
    }
}

void checkMotion(const MotionList& list) {
    check(list.size() <= 10, "more than 10 motion grids");
    for (size_t i = 0; i < list.size(); ++i) {
        const RV_KX_MOTION_FULL* grid = list[i];
        check(grid != nullptr && grid->pCells != nullptr, "motion grid without cells");
        check(grid->nRows > 0 && grid->nCols > 0, "motion grid of no positive size");
        check(static_cast<int64_t>(grid->nRows) * grid->nCols <= INT_MAX,
              "motion grid beyond 32 bits");
        for (size_t j = 0; j < i; ++j)
            check(list[j]->nFrameNo != grid->nFrameNo || list[j]->nPTS != grid->nPTS,
                  "duplicate frame and PTS in the motion list");
    }
}

}  // namespace

FuzzPort::FuzzPort(DrawTarget target, int dataType)
    : target_(target), dataType_(dataType), port_(kFuzzPort) {
    // A port left open by an earlier input would carry its state over: a leak of the harness.
    check(KX_Open(port_) == 1, "the fuzz port is still open");
    KX_SetEnable(port_, dataType_, 1);
}

FuzzPort::~FuzzPort() {
    KX_Close(port_);
    check(KX_GetLastError(port_) == -1, "a closed port still answers");
}

uint32_t FuzzPort::frameStamp(FuzzReader& in) { return stampNear(in, frameBase_); }

uint32_t FuzzPort::ptsStamp(FuzzReader& in) { return stampNear(in, ptsBase_) & 0xFFFF; }

void FuzzPort::advance(FuzzReader& in) {
    const uint8_t step = in.byte();
    const uint32_t frames = step < 0xF0 ? step % 8 : 40u * (step & 0x0F);
    frameBase_ += frames;
    ptsBase_ = (ptsBase_ + 3 * frames) & 0xFFFF;
}

void FuzzPort::run(FuzzReader& in, void (*input)(FuzzReader&, FuzzPort&)) {
    while (!in.empty()) {
        switch (in.byte() % 6) {
            case 0:
            case 1:
            case 2: input(in, *this); break;
            case 3: draw(in); break;
            case 4: changeSetting(in); break;
            default: dropStored(in); break;
        }
    }
    drawCurrentFrame();
}

void FuzzPort::input(FuzzReader& in, const void* records, size_t recordSize, size_t count) {
    const int frameNo = static_cast<int>(frameStamp(in));
    const int dataType = in.byte() % 8 == 0 ? in.pick(kUnknownDataTypes) : dataType_;
    HostBuffer buffer(in, records, recordSize, count);
    KX_InputCommonData(port_, dataType, buffer.data(), buffer.length(), frameNo);
    checkStoreInvariants(port_);
    drawCurrentFrame();
}

void FuzzPort::draw(FuzzReader& in) {
    const uint32_t frame = frameStamp(in);
    const uint32_t pts = ptsStamp(in);
    check(KX_Draw_PTS(port_, target_.display, target_.window, pts, frame) == 0,
          "draw on an open port failed");
}

void FuzzPort::drawCurrentFrame() {
    check(KX_Draw_PTS(port_, target_.display, target_.window, ptsBase_, frameBase_) == 0,
          "draw on an open port failed");
}

void FuzzPort::changeSetting(FuzzReader& in) {
    switch (in.byte() % 5) {
        case 0: KX_SetEnable(port_, dataType_, in.pick(kEnableValues)); break;
        case 1:
            KX_SetEnableEx(port_, dataType_, in.pick(kClassCodes), in.pick(kEnableValues));
            break;
        case 2: KX_SetShapeLineType(port_, dataType_, in.pick(kLineTypes)); break;
        case 3: KX_SetShapeLineWidth(port_, dataType_, in.pick(kLineWidths)); break;
        default: KX_SetEnable(port_, in.pick(kUnknownDataTypes), in.i32()); break;
    }
}

void FuzzPort::dropStored(FuzzReader& in) {
    switch (in.byte() % 3) {
        case 0: check(KX_Reset(port_, dataType_) == 1, "reset of an open port failed"); break;
        case 1: KX_Clean(port_, 0); break;
        default: KX_Reset(port_, in.pick(kUnknownDataTypes)); break;
    }
}

HostBuffer::HostBuffer(FuzzReader& in, const void* records, size_t recordSize, size_t count) {
    const size_t whole = recordSize * count;
    const uint8_t layout = in.byte();
    size_t kept = whole;
    switch (layout & 3) {
        case 1: kept = whole == 0 ? 0 : whole - 1 - in.byte() % (recordSize - 1); break;  // short
        case 2:  // negative
            length_ = (layout & 0x40) != 0 ? INT_MIN : -static_cast<int>(whole) - (layout >> 7);
            break;
        default: break;
    }
    if ((layout & 3) != 2) length_ = static_cast<int>(kept);
    const size_t shift = (layout & 4) != 0 ? 1 : 0;
    storage_.reset(new uint8_t[kept + shift]);
    if (kept != 0) std::memcpy(storage_.get() + shift, records, kept);
    data_ = (layout & 3) == 3 && (layout & 8) != 0 ? nullptr : storage_.get() + shift;
}

uint8_t* HostMemory::allocate(size_t size) {
    blocks_.emplace_back(new uint8_t[size == 0 ? 1 : size]());
    return blocks_.back().get();
}

void checkStoreInvariants(int port) {
    CKXDataUnit* unit = CKXData::instance()->getUnit(port);
    check(unit != nullptr, "the fuzz port closed itself");
    unit->objectStore().inspect([](const IntlHistories& histories, const GoodsBatches& batches) {
        checkHistories(histories);
        checkGoods(batches);
    });
    unit->motionStore().inspect([](const MotionList& list) { checkMotion(list); });
    unit->release();
}
