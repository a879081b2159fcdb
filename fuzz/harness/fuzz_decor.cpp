#include "fuzz_decor.h"

#include <climits>

namespace {

constexpr uint32_t kMaxShapes = 8;
constexpr uint32_t kMaxExtraPoints = 5;
// A byte's step in the analysis space: the same as the objects' centres, so that boxes stand in
// zones and cross lines.
constexpr float kCoordinateStep = 35.0f;

const uint32_t kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0xFF00FF00,
                             0x808080, 0xFFFFFFFF};
const uint32_t kMaxPointsBeyond[] = {21, 255, UINT32_MAX};
const uint32_t kWidthsBeyond[] = {17, 1000, UINT32_MAX};
const uint32_t kLargeTextSizes[] = {0, 200, 1024};
// Plain labels, clock formats that fill, pad and name the zone, and text hard on formatting and
// cutting: conversions strftime does not know, a CJK character, the longest label and beyond.
const char* const kLabels[] = {"",
                               "Door",
                               "%H:%M:%S",
                               "%Y-%m-%d %H:%M:%S %Z",
                               "%c %x %X %j %U %G",
                               "%s%n%d%%%q%E%O",
                               "\xE4\xB8\xAD\xE6\x96\x87",
                               "%"};
// The system's time, around 1970, today, and the ends of what gmtime and localtime take.
const int64_t kFrameTimes[] = {0,
                               1,
                               -1,
                               1767225600000000LL,
                               253402300799999999LL,
                               -62167219200000000LL,
                               INT64_MAX,
                               INT64_MIN};

uint32_t fewestPoints(uint16_t kind) {
    if (kind == KX_SHAPE_ZONE) return 3;
    return kind == KX_SHAPE_LINE || kind == KX_SHAPE_ARROW ? 2 : 1;
}

float coordinate(FuzzReader& in, bool normalised) {
    const float at = in.byte() * kCoordinateStep;
    return normalised ? at / KX_ANALYSIS_SPACE : at;
}

void readTracks(FuzzReader& in, FuzzDecor& decor) {
    const uint8_t flags = in.byte();
    decor.tracks.size = sizeof decor.tracks;
    // An unknown bit now and then, which the library ignores.
    decor.tracks.flags = (flags & (KX_TRACKS_ON | KX_TRACKS_CENTRE)) | (flags & 4 ? 0x100u : 0);
    const uint8_t points = in.byte();
    decor.tracks.maxPoints = points < 0xF0 ? points % 21u : in.pick(kMaxPointsBeyond);
    const uint8_t width = in.byte();
    decor.tracks.lineWidth = width < 0xF0 ? width % 17u : in.pick(kWidthsBeyond);
    decor.tracksStatus =
        decor.tracks.maxPoints > 20 || decor.tracks.lineWidth > 16 ? KX_ERROR_BOUNDS : 0;
}

std::string label(FuzzReader& in) {
    const uint8_t choice = in.byte();
    if (choice < 0xF0) return in.pick(kLabels);
    // As long as a label may be, or longer, which is cut at a character: of one-byte characters
    // or of three-byte ones (85 fill the 255 bytes).
    const size_t characters = choice & 1 ? 85 : 100;
    std::string text;
    for (size_t i = 0; i < characters; ++i) text += choice & 2 ? "WWW" : "\xE4\xB8\xAD";
    return text;
}

void readShape(FuzzReader& in, uint32_t index, FuzzDecor& decor) {
    KX_SHAPE shape{};
    shape.id = index + 1;
    shape.kind = static_cast<uint16_t>(in.byte() % 6 + 1);
    shape.flags = static_cast<uint16_t>(in.byte() & 0x7F);
    shape.color = in.pick(kColours);
    shape.fillColor = in.pick(kColours);
    shape.flashColor = in.pick(kColours);
    shape.lineWidth = in.byte() % 9;
    shape.fillAlpha = in.byte();
    shape.anchor = in.byte() % 5;
    shape.countClasses = in.byte() % 8;
    const bool normalised = shape.flags & KX_SHAPE_NORMALISED;
    shape.radius = coordinate(in, normalised);
    shape.firstPoint = static_cast<uint32_t>(decor.points.size());
    shape.pointCount = fewestPoints(shape.kind) + in.byte() % (kMaxExtraPoints + 1);
    for (uint32_t p = 0; p < shape.pointCount; ++p) {
        const float x = coordinate(in, normalised);
        decor.points.push_back({x, coordinate(in, normalised)});
    }
    const uint8_t size = in.byte();
    shape.textSize = size < 0xF0 ? size % 64u : in.pick(kLargeTextSizes);
    const bool labelled = in.byte() % 4 != 0;
    decor.labels.push_back(labelled ? label(in) : std::string());
    decor.labelled.push_back(labelled);
    decor.shapes.push_back(shape);
}

}  // namespace

KX_SHAPES FuzzDecor::shapeSet() {
    for (size_t i = 0; i < shapes.size(); ++i)
        shapes[i].label = labelled[i] ? labels[i].c_str() : nullptr;
    return {sizeof(KX_SHAPES),
            sizeof(KX_SHAPE),
            static_cast<uint32_t>(shapes.size()),
            static_cast<uint32_t>(points.size()),
            shapes.empty() ? nullptr : shapes.data(),
            points.empty() ? nullptr : points.data()};
}

FuzzDecor readDecor(FuzzReader& in) {
    FuzzDecor decor;
    readTracks(in, decor);
    const uint32_t count = in.byte() % (kMaxShapes + 1);
    for (uint32_t i = 0; i < count; ++i) readShape(in, i, decor);
    const uint8_t time = in.byte();
    decor.hasFrameTime = time % 2 == 1;
    decor.unixMicroseconds = time < 0xF0 ? int64_t{in.u32()} * 1000000 : in.pick(kFrameTimes);
    const uint8_t event = in.byte();
    decor.hasEvent = event % 2 == 1;
    decor.eventId = event / 2 % (count + 2);
    return decor;
}
