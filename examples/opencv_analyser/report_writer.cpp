/*
 * Turns frame reports into text, a JSON line or an XML element each, and appends them to a file. A
 * factory function builds a writer, whose constructor opens the file and puts down the head; write
 * then adds one line a frame, and close adds the tail, so it comes last and once. The text
 * builders keep no state and work without a file. Stream errors raised while writing are not
 * reported until close.
 */
#include "report_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

using json = nlohmann::ordered_json;

// The stream's clock: frame 0 at 2026-01-01T00:00:00Z.
constexpr std::time_t kOriginUtc = 1767225600;

// One string a row, one character a cell: 2 rows of 3 cells holding 1,0,0,0,1,1 give "100" and
// "011". `cells` must hold rows * cols values, row after row.
json motionJson(const MotionCells& grid) {
    json rows = json::array();
    for (int r = 0; r < grid.rows; ++r) {
        std::string row;
        for (int c = 0; c < grid.cols; ++c)
            row += grid.cells[static_cast<size_t>(r) * grid.cols + c] != 0 ? '1' : '0';
        rows.push_back(row);
    }
    return {{"rows", grid.rows}, {"cols", grid.cols}, {"cells", rows}};
}

// Three decimals: enough for a label, and short lines.
double rounded(double score) { return std::round(score * 1000) / 1000; }

// Rounds to whole milliseconds before splitting, so a carry reaches the seconds: 1.9996 becomes
// 2000 ms and prints 02.000, where rounding the fraction alone would give 1000 ms.
std::string utcTime(double seconds) {
    const long long ms = std::llround(seconds * 1000);
    const std::time_t whole = kOriginUtc + static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000);
    return text;
}

// The shortest text that reads back as the same double.
std::string number(double v) {
    char text[32];
    // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
    // terminating zero, hence the end pointer; 32 characters hold any double's shortest form.
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

// Each three bytes make a 24-bit group, cut into four 6-bit indices. Missing bytes at the end
// count as zero, and n given bytes fill n + 1 characters, the rest being "=": the single byte 0xFF
// gives "/w==". Empty input gives empty text.
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[at]) << 16;
        if (at + 1 < bytes.size()) group |= static_cast<uint32_t>(bytes[at + 1]) << 8;
        if (at + 2 < bytes.size()) group |= bytes[at + 2];
        const size_t given = std::min<size_t>(3, bytes.size() - at);
        for (size_t k = 0; k < 4; ++k)
            text += k <= given ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// ActiveCells: a bit a cell, the most significant first, row after row, packed as PackBits
// literal runs (n bytes after the byte n - 1), base64.
std::string activeCells(const MotionCells& grid) {
    // Rounded up to whole bytes: 22 x 18 = 396 cells take 50 bytes, the last 4 bits staying 0.
    // Rows follow each other without padding, so cell 9 is bit 0x40 of byte 1 whatever the width.
    std::vector<uint8_t> bitmap((grid.cells.size() + 7) / 8, 0);
    for (size_t i = 0; i < grid.cells.size(); ++i)
        if (grid.cells[i] != 0) bitmap[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    std::vector<uint8_t> packed;
    // A literal run holds at most 128 bytes, as a length byte above 127 doesn't mean a literal in
    // PackBits. 50 bytes make one run headed 49; 130 make two, headed 127 and 1.
    for (size_t at = 0; at < bitmap.size(); at += 128) {
        const size_t n = std::min<size_t>(128, bitmap.size() - at);
        packed.push_back(static_cast<uint8_t>(n - 1));
        packed.insert(packed.end(), bitmap.begin() + static_cast<long>(at),
                      bitmap.begin() + static_cast<long>(at + n));
    }
    return base64(packed);
}

// Maps pixels to -1..1 with y turned upwards: in a 640x360 frame, x 160 gives -0.5 and y 90 gives
// 0.5. The 2.0 keeps the division in floating point. `size` must not be zero in either direction.
std::string onvifObject(const Detection& d, const cv::Size& size) {
    auto x = [&](int px) { return number(2.0 * px / size.width - 1.0); };
    auto y = [&](int px) { return number(1.0 - 2.0 * px / size.height); };
    const char* type = d.cls == ObjectClass::Face ? "Face" : "Human";
    return "<tt:Object ObjectId=\"" + std::to_string(d.id) +
           "\"><tt:Appearance><tt:Shape><tt:BoundingBox left=\"" + x(d.box.x) + "\" top=\"" +
           y(d.box.y) + "\" right=\"" + x(d.box.x + d.box.width) + "\" bottom=\"" +
           y(d.box.y + d.box.height) + "\"/></tt:Shape><tt:Class><tt:Type Likelihood=\"" +
           number(rounded(d.score)) + "\">" + type +
           "</tt:Type></tt:Class></tt:Appearance></tt:Object>";
}

// Owns the file for both formats; a subclass supplies the head, the tail and the text of a frame.
// The head is written on construction, so opened() also covers that first write.
class FileWriter : public ReportWriter {
public:
    FileWriter(const std::string& path, std::string head, std::string tail)
        : path_(path), out_(path, std::ios::binary | std::ios::trunc), tail_(std::move(tail)) {
        out_ << head;
    }
    bool opened() const { return static_cast<bool>(out_); }
    bool close(std::string& error) override {
        out_ << tail_;
        // Closing flushes what is still buffered. A stream's failure state sticks, so the test
        // after this covers every earlier write as well.
        out_.close();
        if (out_) return true;
        error = "cannot write " + path_;
        return false;
    }

protected:
    std::string path_;
    std::ofstream out_;
    std::string tail_;
};

class JsonLinesWriter : public FileWriter {
public:
    explicit JsonLinesWriter(const std::string& path) : FileWriter(path, "", "") {}
    void write(const FrameReport& report) override { out_ << jsonLine(report) << '\n'; }
};

// The root elements are opened by the head and closed by the tail, so the file is well-formed XML
// only after close.
class OnvifWriter : public FileWriter {
public:
    explicit OnvifWriter(const std::string& path)
        : FileWriter(path,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt:MetadataStream "
                     "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:VideoAnalytics>\n",
                     "</tt:VideoAnalytics></tt:MetadataStream>\n") {}
    void write(const FrameReport& report) override { out_ << onvifFrame(report) << '\n'; }
};

// Leaves `error` alone on success; run relies on that when it tests `error` after asking for the
// writers.
template <class Writer>
std::unique_ptr<ReportWriter> opened(const std::string& path, std::string& error) {
    auto writer = std::make_unique<Writer>(path);
    if (writer->opened()) return writer;
    error = "cannot write " + path;
    return nullptr;
}

}  // namespace

std::string jsonLine(const FrameReport& report) {
    json objects = json::array();
    for (const Detection& d : report.objects)
        objects.push_back({{"class", className(d.cls)},
                           {"id", d.id},
                           {"box", {d.box.x, d.box.y, d.box.width, d.box.height}},
                           {"score", rounded(d.score)},
                           {"color", classColour(d.cls)}});
    // The ordered json type keeps the keys as listed here. Braces around key and value pairs make
    // an object, while those around plain numbers, as in frame_size, make an array.
    json line = {{"frame", report.frame},
                 {"time", report.seconds},
                 {"units", "pixels"},
                 {"frame_size", {report.size.width, report.size.height}},
                 {"objects", objects}};
    // Without a motion grid the key is left out altogether, not written as null.
    if (report.motion) line["motion"] = motionJson(*report.motion);
    return line.dump();
}

// What goes into the markup is numbers, base64 and fixed names, so nothing is escaped; a free-text
// field would need it.
std::string onvifFrame(const FrameReport& report) {
    std::string text = "<tt:Frame UtcTime=\"" + utcTime(report.seconds) + "\">";
    for (const Detection& d : report.objects) text += onvifObject(d, report.size);
    if (report.motion)
        text += "<tt:CellLayout Columns=\"" + std::to_string(report.motion->cols) + "\" Rows=\"" +
                std::to_string(report.motion->rows) +
                "\"/><tt:SimpleItem Name=\"ActiveCells\" Value=\"" + activeCells(*report.motion) +
                "\"/>";
    return text + "</tt:Frame>";
}

std::unique_ptr<ReportWriter> jsonLinesWriter(const std::string& path, std::string& error) {
    return opened<JsonLinesWriter>(path, error);
}

std::unique_ptr<ReportWriter> onvifWriter(const std::string& path, std::string& error) {
    return opened<OnvifWriter>(path, error);
}
