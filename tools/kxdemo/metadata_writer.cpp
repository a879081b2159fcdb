/*
 * Writes the scene's analysis results to a file as JSON lines or as an ONVIF stream, depending on
 * the file name's ending. writeMetadata steps through the frames, analyses each one it visits and
 * passes the result to jsonLine or onvifFrame, which return finished text. JSON keeps analysis
 * units and time in seconds; ONVIF rescales coordinates, stamps frames with UTC times and leaves
 * goods out. Both forms pick the payload type by byClassID, so the class id and the object behind
 * pObject must agree.
 */
#include "metadata_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// The strict comparison requires something before the ending, so a file named just ".json" does
// not match.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A payload's placement fields, the same in every class.
template <class Payload>
json boxOf(const Payload& p) {
    // Turns centre and half extents into left, top, width and height: centre 100, 50 with halves
    // 20, 10 gives 80, 40, 40, 20.
    return json::array({p.nCenterX - p.nHalfWidth, p.nCenterY - p.nHalfHeight, 2 * p.nHalfWidth,
                        2 * p.nHalfHeight});
}

// Red sits in the lowest byte, so 0x000080FF becomes "#ff8000". The buffer holds exactly seven
// characters and the terminator.
std::string hexColour(uint32_t dwColor) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", dwColor & 0xFF, (dwColor >> 8) & 0xFF,
                  (dwColor >> 16) & 0xFF);
    return text;
}

// The label names of the set mask bits; bit n is the value 1 << (n - 1), an empty name a bit
// without a label.
json labelsOf(uint8_t mask, const std::vector<const char*>& bitNames, json labels = json::array()) {
    // With the names id, box, an empty one and name, mask 0x0D has bits 0, 2 and 3 set and yields
    // id and name.
    for (size_t bit = 0; bit < bitNames.size(); ++bit)
        if ((mask >> bit) & 1u && *bitNames[bit] != '\0') labels.push_back(bitNames[bit]);
    return labels;
}

// Floats as doubles: the reader's cast back to float gives the same value.
json faceJson(const RV_KX_INTL_OBJECT& e) {
    const auto& f = *static_cast<const RV_KX_OBJECT_FACE*>(e.pObject);
    // The position in the list is the bit number, so these names must stay in mask order.
    json show = labelsOf(f.byShowMask, {"id", "box", "confidence", "quality", "pose", "fuzzy",
                                        "size", "score"});
    // Passing show back in appends the second mask's labels to those of the first.
    show = labelsOf(f.byShowMaskEx, {"name", "temperature"}, show);
    return {{"class", "face"}, {"id", e.nObjectID}, {"box", boxOf(f)},
            {"color", hexColour(f.dwColor)}, {"show", show}, {"name", f.szName},
            {"score", f.fScore}, {"confidence", f.byConfidence}, {"quality", f.byQuality},
            {"size", f.nSize}, {"pitch", f.fPitch}, {"roll", f.fRoll}, {"yaw", f.fYaw},
            {"fuzzy", f.fFuzzy}, {"temperature", f.fTemperature}};
}

json objectJson(const RV_KX_INTL_OBJECT& e) {
    switch (e.byClassID) {
        case INTL_CLASS_FACE: return faceJson(e);
        case INTL_CLASS_TRAFFIC: {
            const auto& v = *static_cast<const RV_KX_OBJECT_TRAFFIC*>(e.pObject);
            return {{"class", "vehicle"}, {"id", e.nObjectID}, {"box", boxOf(v)},
                    {"color", hexColour(v.dwColor)},
                    {"show", labelsOf(v.byShowMask, {"id", "box", "type"})}, {"type", v.byType}};
        }
        case INTL_CLASS_BODY: {
            const auto& b = *static_cast<const RV_KX_OBJECT_BODY*>(e.pObject);
            return {{"class", "body"}, {"id", e.nObjectID}, {"box", boxOf(b)},
                    {"color", hexColour(b.dwColor)},
                    {"show", labelsOf(b.byShowMask, {"id", "box", "score"})}, {"score", b.fScore}};
        }
        default: {
            // Any class id without a case above is read as goods, so a new class with another
            // payload needs its own case first.
            const auto& g = *static_cast<const RV_KX_OBJECT_GOODS*>(e.pObject);
            return {{"class", "goods"}, {"id", e.nObjectID}, {"box", boxOf(g)},
                    {"color", hexColour(g.dwColor)},
                    {"show", labelsOf(g.byShowMask, {"id", "box", "", "name"})},
                    {"name", g.szName}};
        }
    }
}

// The objects array is present even when empty, while motion is added only if the frame has a
// grid. Each grid row becomes a string with a character per cell: 0, 5, 1, 0 is written as "0110".
std::string jsonLine(const kxscene::FrameMetadata& m, double seconds) {
    json line = {{"frame", m.frameNo}, {"time", seconds}, {"units", "analysis"}};
    json objects = json::array();
    for (const RV_KX_INTL_OBJECT& e : m.objects()) objects.push_back(objectJson(e));
    line["objects"] = objects;
    for (const RV_KX_MOTION_FULL& grid : m.motion()) {
        json rows = json::array();
        for (int r = 0; r < grid.nRows; ++r) {
            std::string row;
            for (int c = 0; c < grid.nCols; ++c)
                row += grid.pCells[static_cast<size_t>(r) * grid.nCols + c] != 0 ? '1' : '0';
            rows.push_back(row);
        }
        line["motion"] = {{"rows", grid.nRows}, {"cols", grid.nCols}, {"cells", rows}};
    }
    return line.dump() + "\n";
}

// ---- ONVIF -----------------------------------------------------------------------------------

// The stream's clock starts at 2026-01-01T00:00:00Z.
constexpr std::time_t kOriginUtc = 1767225600;

std::string utcTime(uint32_t frame, int fps) {
    // Computed from the frame number rather than summed up, so rounding errors do not accumulate.
    // At 30 fps, frame 1 falls at 33 ms and frame 45 at 1500 ms, which prints as 00:00:01.500. fps
    // must not be zero.
    const long long ms = std::llround(static_cast<double>(frame) * 1000.0 / fps);
    const std::time_t seconds = kOriginUtc + static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000);
    return text;
}

// The shortest text that reads back as the same double.
std::string number(double v) {
    char text[32];
    // to_chars ignores the locale, so the decimal separator is a point whatever the host has set.
    // It writes no terminator, hence the string built from r.ptr.
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

// Analysis units (y down) to ONVIF's -1..1 (y up); both are exact in binary.
std::string onvifX(int x) { return number(2.0 * x / KX_ANALYSIS_SPACE - 1.0); }
// y = 0 gives 1, the middle of the space 0, and y = KX_ANALYSIS_SPACE gives -1.
std::string onvifY(int y) { return number(1.0 - 2.0 * y / KX_ANALYSIS_SPACE); }

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        // Bytes fill a 24-bit group from the top, and missing ones stay zero. A lone 0x4D gives
        // the six-bit values 19 and 16, so the text is "TQ==".
        uint32_t group = static_cast<uint32_t>(bytes[at]) << 16;
        if (at + 1 < bytes.size()) group |= static_cast<uint32_t>(bytes[at + 1]) << 8;
        if (at + 2 < bytes.size()) group |= bytes[at + 2];
        // n bytes give n + 1 characters, padded to four.
        const size_t given = std::min<size_t>(3, bytes.size() - at);
        for (size_t k = 0; k < 4; ++k)
            text += k <= given ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// ActiveCells: a bit a cell, the most significant first, row after row, as PackBits literal runs
// (a run of n bytes after the byte n - 1; every reader of PackBits takes them).
std::string activeCells(const RV_KX_MOTION_FULL& grid) {
    const size_t cells = static_cast<size_t>(grid.nRows) * grid.nCols;
    // Rounds up to whole bytes, leaving the spare low bits zero: 10 cells take 2 bytes, and cell 9
    // is bit 0x40 of the second.
    std::vector<uint8_t> bitmap((cells + 7) / 8, 0);
    for (size_t i = 0; i < cells; ++i)
        if (grid.pCells[i] != 0) bitmap[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    std::vector<uint8_t> packed;
    // A literal run holds at most 128 bytes, since header values from 128 up do not mean a
    // literal. A bitmap of 300 bytes becomes runs of 128, 128 and 44 with headers 127, 127 and 43.
    for (size_t at = 0; at < bitmap.size(); at += 128) {
        const size_t n = std::min<size_t>(128, bitmap.size() - at);
        packed.push_back(static_cast<uint8_t>(n - 1));
        packed.insert(packed.end(), bitmap.begin() + static_cast<long>(at),
                      bitmap.begin() + static_cast<long>(at + n));
    }
    return base64(packed);
}

// The ONVIF type and likelihood of a record; no type for goods.
const char* onvifType(const RV_KX_INTL_OBJECT& e, double& likelihood) {
    // Faces and bodies pass on their own score, whereas vehicles get a fixed 1.0. On nullptr the
    // likelihood is left untouched.
    switch (e.byClassID) {
        case INTL_CLASS_FACE:
            likelihood = static_cast<const RV_KX_OBJECT_FACE*>(e.pObject)->fScore;
            return "Face";
        case INTL_CLASS_BODY:
            likelihood = static_cast<const RV_KX_OBJECT_BODY*>(e.pObject)->fScore;
            return "Human";
        case INTL_CLASS_TRAFFIC: likelihood = 1.0; return "Vehicle";
        default: return nullptr;
    }
}

std::string onvifObject(const RV_KX_INTL_OBJECT& e) {
    double likelihood = 0;
    const char* type = onvifType(e, likelihood);
    // An empty string lets onvifFrame append the result without a special case.
    if (type == nullptr) return std::string();
    // Every payload begins with the same placement fields.
    const auto& p = *static_cast<const RV_KX_OBJECT_BODY*>(e.pObject);
    // Since y is flipped, top comes out as the larger number and bottom as the smaller. Only
    // numbers and fixed words are inserted, so no XML escaping is needed.
    return "<tt:Object ObjectId=\"" + std::to_string(e.nObjectID) +
           "\"><tt:Appearance><tt:Shape><tt:BoundingBox left=\"" +
           onvifX(p.nCenterX - p.nHalfWidth) + "\" top=\"" + onvifY(p.nCenterY - p.nHalfHeight) +
           "\" right=\"" + onvifX(p.nCenterX + p.nHalfWidth) + "\" bottom=\"" +
           onvifY(p.nCenterY + p.nHalfHeight) + "\"/></tt:Shape><tt:Class><tt:Type Likelihood=\"" +
           number(likelihood) + "\">" + type + "</tt:Type></tt:Class></tt:Appearance></tt:Object>";
}

std::string onvifFrame(const kxscene::FrameMetadata& m, int fps) {
    std::string text = "<tt:Frame UtcTime=\"" + utcTime(m.frameNo, fps) + "\">";
    for (const RV_KX_INTL_OBJECT& e : m.objects()) text += onvifObject(e);
    // The column and row counts accompany the cells because the packed bitmap records neither its
    // shape nor how many of its last bits are padding.
    for (const RV_KX_MOTION_FULL& grid : m.motion())
        text += "<tt:CellLayout Columns=\"" + std::to_string(grid.nCols) + "\" Rows=\"" +
                std::to_string(grid.nRows) +
                "\"/><tt:SimpleItem Name=\"ActiveCells\" Value=\"" + activeCells(grid) + "\"/>";
    return text + "</tt:Frame>\n";
}

}  // namespace

// The ending is compared case-sensitively, so "out.XML" gives no form.
std::optional<MetadataForm> metadataFormOf(const std::string& path) {
    if (endsWith(path, ".jsonl") || endsWith(path, ".json")) return MetadataForm::JsonLines;
    if (endsWith(path, ".xml")) return MetadataForm::Onvif;
    return std::nullopt;
}

bool writeMetadata(const kxscene::Scene& scene, uint32_t lastFrame, uint32_t every,
                   const std::string& path, std::string& error) {
    const std::optional<MetadataForm> form = metadataFormOf(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!form || !out) {
        error = "cannot write " + path;
        return false;
    }
    const bool onvif = *form == MetadataForm::Onvif;
    if (onvif)
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt:MetadataStream "
               "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:VideoAnalytics>\n";
    // every must be at least 1, or the loop would stay on frame 0.
    for (uint32_t frame = 0; frame <= lastFrame; frame += every) {
        const kxscene::FrameMetadata m = scene.analyse(frame);
        if (onvif)
            out << onvifFrame(m, scene.fps());
        else
            out << jsonLine(m, static_cast<double>(frame) / scene.fps());
        // Tested before the step so that frame + every cannot wrap around. With lastFrame 10 and
        // every 4, frames 0, 4 and 8 are written, then 10 - 8 = 2 ends the loop.
        if (lastFrame - frame < every) break;
    }
    if (onvif) out << "</tt:VideoAnalytics></tt:MetadataStream>\n";
    // Closing flushes the buffered output, so a failure such as a full disk shows in the stream
    // state tested next.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
