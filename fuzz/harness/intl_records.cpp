/*
 * Turns fuzz bytes into the envelopes of one object input, with payloads that fit their classes.
 * intlRecords draws a count and has envelope fill each record; envelope draws the class first,
 * then lets payload build the matching struct in the caller's HostMemory. The small helpers draw
 * single values, mostly from a narrow range and now and then an extreme. The envelopes hold plain
 * pointers, so the HostMemory must outlive their use.
 */
#include "intl_records.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kMaxRecords = 8;
const uint8_t kDrawnClasses[] = {INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_BODY,
                                 INTL_CLASS_GOODS};
const int32_t kExtremeIDs[] = {INT_MIN, INT_MAX, -1, 0};
const int16_t kExtremeInt16[] = {INT16_MIN, INT16_MAX, -1, 0, -8192, 16384, 8192, 1};
// Covers what number formatting finds awkward: NaN, the infinities, the largest floats, a
// subnormal (1e-45f) and a tiny negative that rounds to minus zero in few decimals.
const float kMeasures[] = {0.0f,     0.5f,    -1.0f,  36.6f, NAN,     INFINITY, -INFINITY, FLT_MAX,
                           -FLT_MAX, FLT_MIN, 1e-45f, 1e10f, -1e-10f, 100.0f,   12345.678f};
// Text that is hard on formatting and cutting: conversions, and a three-byte UTF-8 character.
const char* const kNamePatterns[] = {"%s%n%d%%", "\xE4\xB8\xAD", "A", "\xFF"};

uint8_t classCode(FuzzReader& in) {
    const uint8_t choice = in.byte();
    // 224 of the 256 choices fall evenly on the four drawn classes; the other 32 take any byte,
    // which may still be a drawn class.
    return choice < 0xE0 ? kDrawnClasses[choice % 4] : in.byte();
}

int32_t objectID(FuzzReader& in) {
    const uint8_t choice = in.byte();
    // Just twelve IDs for 240 of the 256 choices, so that records often meet in the same object's
    // history.
    if (choice < 0xF0) return choice % 12;
    return choice < 0xF8 ? in.pick(kExtremeIDs) : in.i32();
}

int16_t centre(FuzzReader& in) {
    const uint8_t choice = in.byte();
    // Steps of 35 from 0 to 8365, which ends a little past the 8192 of the analysis space.
    return choice < 0xF0 ? static_cast<int16_t>(choice * 35) : in.pick(kExtremeInt16);
}

int16_t halfSize(FuzzReader& in) {
    const uint8_t choice = in.byte();
    // Steps of 8 from 0 to 1912; the extremes add negative sizes.
    return choice < 0xF0 ? static_cast<int16_t>(choice * 8) : in.pick(kExtremeInt16);
}

float measure(FuzzReader& in) {
    const uint8_t choice = in.byte();
    return choice < 0xF0 ? in.pick(kMeasures) : in.f32();
}

// Consecutive characters of the CJK range from one of 256 starts, as many as fit: names of many
// glyphs, which fill the glyph atlas at large sizes.
template <size_t N>
void cjkRun(FuzzReader& in, char (&field)[N]) {
    // Starts lie 80 characters apart, from 0x4E00 to 0x9DB0, where UTF-8 needs three bytes per
    // character.
    uint32_t code = 0x4E00 + 80u * in.byte();
    // Writes whole characters only. One or two bytes left at the end keep the zero they had, and a
    // field whose size is a multiple of three gets no terminator.
    for (size_t i = 0; i + 3 <= N; i += 3, ++code) {
        // The code's top 4, middle 6 and low 6 bits: 0x4E00 becomes E4 B8 80.
        field[i] = static_cast<char>(0xE0 | code >> 12);
        field[i + 1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        field[i + 2] = static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Empty, short, or filling the whole field with no zero byte (cut inside a character too).
template <size_t N>
void name(FuzzReader& in, char (&field)[N]) {
    // The low two bits choose the kind of name and the rest the pattern: 6 gives kind 2 with
    // pattern 1, and 18 gives kind 2 with choice 4, the CJK run.
    const uint8_t mode = in.byte();
    switch (mode % 4) {
        case 0: break;
        case 1: {
            // 1 to 16 printable ASCII characters, so the field must hold at least 16. The bytes
            // behind them are not written.
            const size_t length = 1 + in.byte() % 16;
            for (size_t i = 0; i < length; ++i) field[i] = static_cast<char>(0x20 + in.byte() % 95);
            break;
        }
        case 2: {
            const size_t choice = (mode >> 2) % 5;
            if (choice == 4) {
                cjkRun(in, field);
                break;
            }
            const char* pattern = kNamePatterns[choice];
            const size_t length = std::strlen(pattern);
            for (size_t i = 0; i < N; ++i) field[i] = pattern[i % length];
            break;
        }
        default: in.fill(field, N); break;
    }
}

// Works on any payload struct with these five fields. The order of the reads decides which byte
// reaches which field, so reordering them gives a saved input another meaning.
template <typename Record>
void placement(FuzzReader& in, Record& record) {
    record.dwColor = in.u32();
    record.nCenterX = centre(in);
    record.nCenterY = centre(in);
    record.nHalfWidth = halfSize(in);
    record.nHalfHeight = halfSize(in);
}

void* facePayload(FuzzReader& in, HostMemory& memory) {
    // Zeroed first, because name leaves an empty name and the rest of a short one untouched.
    RV_KX_OBJECT_FACE face{};
    placement(in, face);
    face.nID = in.u32();
    face.byConfidence = in.byte();
    face.byQuality = in.byte();
    face.byShowMask = in.byte();
    face.byShowMaskEx = in.byte();
    face.fPitch = measure(in);
    face.fRoll = measure(in);
    face.fYaw = measure(in);
    face.fFuzzy = measure(in);
    face.nSize = static_cast<int16_t>(in.u16());
    face.fScore = measure(in);
    face.fTemperature = measure(in);
    name(in, face.szName);
    return memory.copyOf(face);
}

void* trafficPayload(FuzzReader& in, HostMemory& memory) {
    RV_KX_OBJECT_TRAFFIC traffic{};
    placement(in, traffic);
    traffic.nID = in.u32();
    traffic.byShowMask = in.byte();
    traffic.byType = in.byte();
    return memory.copyOf(traffic);
}

void* bodyPayload(FuzzReader& in, HostMemory& memory) {
    RV_KX_OBJECT_BODY body{};
    placement(in, body);
    body.nID = in.u32();
    body.fScore = measure(in);
    body.byShowMask = in.byte();
    return memory.copyOf(body);
}

void* goodsPayload(FuzzReader& in, HostMemory& memory) {
    RV_KX_OBJECT_GOODS goods{};
    placement(in, goods);
    goods.nID = in.i32();
    goods.byShowMask = in.byte();
    name(in, goods.szName);
    return memory.copyOf(goods);
}

// Null now and then; for a class without a payload, a single byte the library must not read.
void* payload(FuzzReader& in, uint8_t classID, HostMemory& memory) {
    // One choice in 16 gives null, and then no payload bytes are read from the input.
    if (in.byte() % 16 == 0) return nullptr;
    switch (classID) {
        case INTL_CLASS_FACE: return facePayload(in, memory);
        case INTL_CLASS_TRAFFIC: return trafficPayload(in, memory);
        case INTL_CLASS_BODY: return bodyPayload(in, memory);
        case INTL_CLASS_GOODS: return goodsPayload(in, memory);
        default: return memory.allocate(1);
    }
}

RV_KX_INTL_OBJECT envelope(FuzzReader& in, FuzzStamps& stamps, HostMemory& memory) {
    RV_KX_INTL_OBJECT record{};
    record.byClassID = classCode(in);
    record.nObjectID = objectID(in);
    record.nFrameNo = stamps.frame(in);
    record.nPTS = stamps.pts(in);
    // The reserved fields vary too, since the object store's check compares them with the host's.
    record.byReserved = in.byte();
    record.nReserved = in.i32();
    // Needs the class drawn above: a payload of another class could be smaller than what the
    // library reads for this one.
    record.pObject = payload(in, record.byClassID, memory);
    return record;
}

}  // namespace

std::vector<RV_KX_INTL_OBJECT> intlRecords(FuzzReader& in, FuzzStamps& stamps, HostMemory& memory) {
    // 0 to 8 records; a byte of 0 or 9 gives an empty input.
    std::vector<RV_KX_INTL_OBJECT> records(in.byte() % (kMaxRecords + 1));
    for (RV_KX_INTL_OBJECT& record : records) record = envelope(in, stamps, memory);
    return records;
}
