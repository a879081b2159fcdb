/*
 * Turns fuzzer bytes into frame and PTS stamps: a choice byte selects a value near the base, an
 * extreme one or four raw bytes, and advance() moves both bases together.
 */
#include "fuzz_stamps.h"

namespace {

const uint32_t kExtremeStamps[] = {0,          1,          65535,      65536,
                                   0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

enum class StampKind { kNear, kExtreme, kRaw };

struct Stamp {
    StampKind kind;
    uint32_t value;
};

Stamp stampNear(FuzzReader& in, uint32_t base) {
    const uint8_t choice = in.byte();
    // With base 1000, choice 0 gives 968 and 63 gives 1031; 64 starts again at 968.
    if (choice < 0xE0) return {StampKind::kNear, base + (choice % 64) - 32};
    if (choice < 0xF0) return {StampKind::kExtreme, in.pick(kExtremeStamps)};
    return {StampKind::kRaw, in.u32()};
}

}  // namespace

uint32_t FuzzStamps::frame(FuzzReader& in) { return stampNear(in, frameBase_).value; }

uint32_t FuzzStamps::pts(FuzzReader& in) {
    const Stamp stamp = stampNear(in, ptsBase_);
    return stamp.kind == StampKind::kNear ? stamp.value & 0xFFFF : stamp.value;
}

void FuzzStamps::advance(FuzzReader& in) {
    const uint8_t step = in.byte();
    // Step 7 moves 7 frames and 21 PTS. Step 0xFF moves 600 frames and 1800 PTS, which takes a PTS
    // base of 65500 round to 1764.
    const uint32_t frames = step < 0xF0 ? step % 8 : 40u * (step & 0x0F);
    frameBase_ += frames;
    ptsBase_ = (ptsBase_ + 3 * frames) & 0xFFFF;
}
