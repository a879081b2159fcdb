/*
 * Feeds the same kind of face records to a port and to a bare allocate-and-copy ring, so that
 * their costs can be compared. Both consumers pull from a FaceInputLoad and warm up with 40 calls,
 * which sends each object 20 times.
 */
#include "input_load.h"
#include "bench_ports.h"

#include "heavy_scene.h"

#include <cstring>
#include <new>

namespace {

constexpr size_t kHistoryLength = 20;  // entries the library keeps per object
constexpr size_t kRecordBytes = sizeof(RV_KX_INTL_OBJECT) + sizeof(RV_KX_OBJECT_FACE);
constexpr int kInputPortBase = benchports::kInput;

}  // namespace

FaceInputLoad::FaceInputLoad(int perCall) : perCall_(perCall) {
    const std::vector<RV_KX_OBJECT_FACE> street = streetFaces(kHeavyFaces);
    // Faces repeat when the street has fewer than needed; it must give at least one, or the modulo
    // divides by zero.
    for (int i = 0; i < objects(); ++i) payloads_.push_back(street[static_cast<size_t>(i) % street.size()]);
    for (int i = 0; i < objects(); ++i) {
        RV_KX_INTL_OBJECT e{};
        e.byClassID = INTL_CLASS_FACE;
        e.nObjectID = i + 1;
        // Taken only once payloads_ is complete, since growth would move its elements.
        e.pObject = &payloads_[static_cast<size_t>(i)];
        payloads_[static_cast<size_t>(i)].nID = static_cast<uint32_t>(e.nObjectID);
        halves_[i / perCall_].push_back(e);
    }
}

const std::vector<RV_KX_INTL_OBJECT>& FaceInputLoad::next() {
    ++frameNo_;
    std::vector<RV_KX_INTL_OBJECT>& half = halves_[frameNo_ % 2];
    for (RV_KX_INTL_OBJECT& e : half) {
        e.nFrameNo = frameNo_;
        // Wraps at 16 bits: frame 1638 gives 65520, frame 1639 gives 24.
        e.nPTS = (frameNo_ * 40) & 0xFFFF;
    }
    return half;
}

// Only a result of 1 counts as open; otherwise the warm-up and the later KX_Close are skipped.
InputPort::InputPort(int port, FaceInputLoad& load)
    : port_(kInputPortBase + port), load_(load), open_(KX_Open(kInputPortBase + port) == 1) {
    // Every history full before the first timed call.
    for (size_t i = 0; open_ && i < 2 * kHistoryLength; ++i) inputNext();
}

InputPort::~InputPort() {
    if (open_) KX_Close(port_);
}

void InputPort::inputNext() {
    const std::vector<RV_KX_INTL_OBJECT>& records = load_.next();
    KX_InputCommonData(port_, KX_DATATYPE_INTL, records.data(), load_.bufferLength(),
                       static_cast<int>(load_.frameNo()));
}

CopyFloor::CopyFloor(FaceInputLoad& load)
    : load_(load), ring_(kHistoryLength * static_cast<size_t>(load.objects()), nullptr) {
    // Fills every slot, so each later record also pays for releasing an old block.
    for (size_t i = 0; i < 2 * kHistoryLength; ++i) inputNext();
}

CopyFloor::~CopyFloor() {
    for (unsigned char* block : ring_) delete[] block;
}

void CopyFloor::inputNext() {
    for (const RV_KX_INTL_OBJECT& e : load_.next()) {
        auto* block = new (std::nothrow) unsigned char[kRecordBytes];
        // The old entry stays, and next_ does not move.
        if (block == nullptr) continue;
        std::memcpy(block, &e, sizeof e);
        std::memcpy(block + sizeof e, e.pObject, sizeof(RV_KX_OBJECT_FACE));
        delete[] ring_[next_];
        ring_[next_] = block;
        next_ = (next_ + 1) % ring_.size();
    }
}
