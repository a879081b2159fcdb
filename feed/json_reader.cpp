// JSON lines (docs/feed-json.md) to batches, one line a frame.

#include "api_guard.h"
#include "reader_sink.h"
#include "record_builder.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using json = nlohmann::json;
using namespace kxfeed;

namespace {

// A line's failure: its code and what to tell the host.
struct LineError {
    // A KXF_ERR_* value, which readLine gives both to the sink and to its caller.
    int code;
    std::string message;
};

// The throw ends the whole line: readLine catches it and drops the batch. Being noreturn, it lets
// callers use a pointer right after their null test.
[[noreturn]] void schemaError(const std::string& message) { throw LineError{KXF_ERR_SCHEMA, message}; }

// Deepest nesting of arrays and objects outside strings: the parser's tree is only built for
// lines that stay within KXF_JSON_MAX_DEPTH.
size_t nestingDepth(const std::string& line) {
    // An object holding an array gives 2, and brackets inside a string count for nothing. The
    // kinds of brackets are not matched up; the parser finds such errors later.
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : line) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is ignored, which keeps the unsigned count from wrapping.
            --depth;
        }
    }
    return deepest;
}

// Points into the object, so it lasts no longer than that. A key whose value is JSON null is
// found, not missing, and so fails the callers' type tests.
const json* field(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// The fallback stands for a missing field alone; a value of the wrong type refuses the line.
double numberField(const json& object, const char* name, double fallback) {
    const json* value = field(object, name);
    if (value == nullptr) return fallback;
    if (!value->is_number()) schemaError(std::string("\"") + name + "\" is not a number");
    return value->get<double>();
}

int64_t integerField(const json& object, const char* name, int64_t low, int64_t high) {
    const json* value = field(object, name);
    if (value == nullptr) schemaError(std::string("\"") + name + "\" is missing");
    // Integers too large for int64 parse as unsigned or as floating point; both are out of range.
    if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(high)) {
        schemaError(std::string("\"") + name + "\" is out of range");
    }
    // 3.0 is refused as well, since it parses as floating point.
    if (!value->is_number_integer()) schemaError(std::string("\"") + name + "\" is not an integer");
    const int64_t n = value->get<int64_t>();
    if (n < low || n > high) schemaError(std::string("\"") + name + "\" is out of range");
    return n;
}

int64_t optionalInteger(const json& object, const char* name, int64_t low, int64_t high) {
    return field(object, name) != nullptr ? integerField(object, name, low, high) : 0;
}

// A missing string and an empty one look alike to callers, which is how an empty "color" or
// "units" comes to mean the default.
std::string stringField(const json& object, const char* name) {
    const json* value = field(object, name);
    if (value == nullptr) return std::string();
    if (!value->is_string()) schemaError(std::string("\"") + name + "\" is not a string");
    return value->get<std::string>();
}

// The unit of a line's boxes, read once and used for all its objects; the frame size stays 0
// except for pixels.
struct Units {
    uint32_t space = KXF_SPACE_NORMALISED;
    uint32_t frameWidth = 0, frameHeight = 0;
};

Units unitsOf(const json& line) {
    Units units;
    const std::string name = stringField(line, "units");
    if (name.empty() || name == "normalised") return units;
    if (name == "analysis") {
        units.space = KXF_SPACE_ANALYSIS;
        return units;
    }
    if (name != "pixels") schemaError("\"units\" is not normalised, analysis or pixels");
    const json* size = field(line, "frame_size");
    if (size == nullptr || !size->is_array() || size->size() != 2) {
        schemaError("\"units\": \"pixels\" needs \"frame_size\": [width, height]");
    }
    // The two sizes are put under names so that integerField can check their type and range; an
    // error then speaks of "w" or "h".
    json sizes = {{"w", (*size)[0]}, {"h", (*size)[1]}};
    units.space = KXF_SPACE_PIXELS;
    units.frameWidth = static_cast<uint32_t>(integerField(sizes, "w", 1, 65535));
    units.frameHeight = static_cast<uint32_t>(integerField(sizes, "h", 1, 65535));
    return units;
}

// Only the shape and the types are tested here. The numbers go to the builder as they are, and
// addObject turns a refusal there into the line's error.
kxf_box boxOf(const json& object, const Units& units) {
    const json* box = field(object, "box");
    if (box == nullptr || !box->is_array() || box->size() != 4) {
        schemaError("\"box\" is not [left, top, width, height]");
    }
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!(*box)[i].is_number()) schemaError("\"box\" holds a value that is not a number");
        v[i] = (*box)[i].get<double>();
    }
    return kxf_box{units.space, v[0], v[1], v[2], v[3], units.frameWidth, units.frameHeight};
}

struct ShowName {
    const char* name;
    uint32_t flag;
};
const ShowName kShowNames[] = {
    {"id", KXF_SHOW_ID},           {"box", KXF_SHOW_BOX},         {"score", KXF_SHOW_SCORE},
    {"name", KXF_SHOW_NAME},       {"type", KXF_SHOW_TYPE},       {"confidence", KXF_SHOW_CONFIDENCE},
    {"quality", KXF_SHOW_QUALITY}, {"pose", KXF_SHOW_POSE},       {"fuzzy", KXF_SHOW_FUZZY},
    {"size", KXF_SHOW_SIZE},       {"temperature", KXF_SHOW_TEMPERATURE}};

// A missing "show" gives the default labels, while an empty array gives 0, no labels at all.
// ["id", "box"] gives KXF_SHOW_ID | KXF_SHOW_BOX, and a name given twice changes nothing.
uint32_t showOf(const json& object) {
    const json* show = field(object, "show");
    if (show == nullptr) return KXF_SHOW_DEFAULT;
    if (!show->is_array()) schemaError("\"show\" is not an array of label names");
    uint32_t flags = 0;
    for (const json& entry : *show) {
        if (!entry.is_string()) schemaError("\"show\" holds a value that is not a string");
        const std::string& name = entry.get_ref<const std::string&>();
        bool known = false;
        for (const ShowName& s : kShowNames) {
            if (name == s.name) {
                flags |= s.flag;
                known = true;
            }
        }
        if (!known) schemaError("\"show\" names an unknown label \"" + name + "\"");
    }
    return flags;
}

uint32_t colorOf(const json& object) {
    const std::string text = stringField(object, "color");
    if (text.empty()) return 0x00FF00;
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        schemaError("\"color\" is not #rrggbb");
    }
    // Six hex digits are certain at this point, so stoul cannot throw: "#FF8000" gives 0xFF8000.
    return static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

float floatField(const json& object, const char* name) {
    const double v = numberField(object, name, 0.0);
    // Converting a double beyond float's range is undefined in C++, so 1e39 is refused before the
    // cast.
    if (std::abs(v) > std::numeric_limits<float>::max()) {
        schemaError(std::string("\"") + name + "\" is out of range");
    }
    return static_cast<float>(v);
}

void addObject(kxf_batch& batch, const json& object, const Units& units) {
    if (!object.is_object()) schemaError("an entry of \"objects\" is not an object");
    const std::string cls = stringField(object, "class");
    kxf_object common{};
    common.id = static_cast<int32_t>(integerField(object, "id", INT32_MIN, INT32_MAX));
    common.box = boxOf(object, units);
    common.show = showOf(object);
    common.color = colorOf(object);
    int status;
    if (cls == "face") {
        kxf_face_info info{};
        info.score = floatField(object, "score");
        info.temperature = floatField(object, "temperature");
        // The measures "show" can name, so that a shown label has a value to show.
        info.confidence = static_cast<uint8_t>(optionalInteger(object, "confidence", 0, 255));
        info.quality = static_cast<uint8_t>(optionalInteger(object, "quality", 0, 255));
        info.size = static_cast<int16_t>(optionalInteger(object, "size", INT16_MIN, INT16_MAX));
        info.pitch = floatField(object, "pitch");
        info.roll = floatField(object, "roll");
        info.yaw = floatField(object, "yaw");
        info.fuzzy = floatField(object, "fuzzy");
        status = addFace(batch, common, info, stringField(object, "name"));
    } else if (cls == "body") {
        status = addBody(batch, common, floatField(object, "score"));
    } else if (cls == "vehicle") {
        const auto type = static_cast<uint8_t>(optionalInteger(object, "type", 0, 255));
        status = addVehicle(batch, common, type, stringField(object, "plate"));
    } else if (cls == "goods") {
        status = addGoods(batch, common, stringField(object, "name"));
    } else {
        schemaError("\"class\" is not face, body, vehicle or goods");
    }
    // One refused object fails the whole line, including objects already added, since readLine
    // clears the batch.
    if (status != KXF_OK) throw LineError{status, builderMessage(status)};
}

// "cells": one string of '0' and '1' a row, top row first.
void addMotion(kxf_batch& batch, const json& motion) {
    if (!motion.is_object()) schemaError("\"motion\" is not an object");
    // The two bounds keep a grid to 4096 by 4096, which is 16777216 cells.
    const auto rows = static_cast<int32_t>(integerField(motion, "rows", 1, 4096));
    const auto cols = static_cast<int32_t>(integerField(motion, "cols", 1, 4096));
    const json* lines = field(motion, "cells");
    if (lines == nullptr || !lines->is_array() || lines->size() != size_t(rows)) {
        schemaError("\"cells\" is not an array of one string a row");
    }
    std::vector<uint8_t> cells;
    cells.reserve(size_t(rows) * size_t(cols));
    for (const json& row : *lines) {
        if (!row.is_string() || row.get_ref<const std::string&>().size() != size_t(cols)) {
            schemaError("a row of \"cells\" is not a string of \"cols\" characters");
        }
        for (char c : row.get_ref<const std::string&>()) {
            if (c != '0' && c != '1') schemaError("a row of \"cells\" holds other than 0 and 1");
            // Cells go row after row: "010" and "001" give 0, 1, 0, 0, 0, 1.
            cells.push_back(c == '1');
        }
    }
    const int status = setMotion(batch, rows, cols, cells.data());
    if (status != KXF_OK) throw LineError{status, builderMessage(status)};
}

// "pts" is taken as it stands, while "time" is in seconds and converted. Exactly one of them must
// be present, so that it is clear which one stamps the frame.
uint32_t stampOf(const json& line) {
    const json* time = field(line, "time");
    if (field(line, "pts") != nullptr) {
        if (time != nullptr) schemaError("both \"pts\" and \"time\"");
        return static_cast<uint32_t>(integerField(line, "pts", 0, 65535));
    }
    if (time == nullptr) schemaError("\"pts\" is missing");
    if (!time->is_number()) schemaError("\"time\" is not a number");
    return kxf_pts_from_seconds(time->get<double>());
}

}  // namespace

// Reads one stream: append gathers a line's bytes across calls, endLine hands the finished line to
// readLine, and readFrame fills the one reused batch and passes it to the sink.
struct kxf_json_reader {
    explicit kxf_json_reader(const kxf_sink& s) : sink(s) { batch.reset(new kxf_batch()); }

    // One whole line, without its '\n'.
    int readLine(std::string& line) {
        // Blank lines count too, so the number in an error is the line's place in the stream, from
        // 1.
        ++lineNumber;
        // Streams with CRLF endings leave a carriage return before the cut.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) return KXF_OK;
        clearBatch(*batch);
        try {
            if (nestingDepth(line) > KXF_JSON_MAX_DEPTH) {
                throw LineError{KXF_ERR_LIMIT, "nested deeper than the reader allows"};
            }
            json parsed;
            try {
                parsed = json::parse(line);
            } catch (const json::exception& e) {
                // The parser's exception is turned into a LineError so that the handler below
                // treats it like a schema error.
                throw LineError{KXF_ERR_SYNTAX, e.what()};
            }
            readFrame(parsed);
        } catch (const LineError& e) {
            clearBatch(*batch);
            sink.error(e.code, lineNumber, e.message);
            return e.code;
        }
        return KXF_OK;
    }

    void readFrame(const json& line) {
        if (!line.is_object()) schemaError("the line is not an object");
        const auto frame = static_cast<uint32_t>(integerField(line, "frame", 0, UINT32_MAX));
        const uint32_t pts = stampOf(line);
        const Units units = unitsOf(line);
        // "objects" and "motion" may both be absent: the frame then reaches the sink with an empty
        // batch.
        const json* objects = field(line, "objects");
        if (objects != nullptr) {
            if (!objects->is_array()) schemaError("\"objects\" is not an array");
            for (const json& object : *objects) addObject(*batch, object, units);
        }
        if (const json* motion = field(line, "motion")) addMotion(*batch, *motion);
        // Reached only when the whole line was accepted, so the host never gets part of a frame.
        sink.frame(*batch, frame, pts);
        clearBatch(*batch);
    }

    int feed(const char* bytes, size_t length) {
        int result = KXF_OK;
        for (const char* end = bytes + length; bytes < end;) {
            // A piece may end anywhere. Bytes after the last newline stay in pending for the next
            // call or for kxf_json_finish.
            const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
            const char* stop = newline != nullptr ? newline : end;
            append(bytes, stop - bytes);
            bytes = stop;
            if (newline != nullptr) {
                ++bytes;
                // Later lines are still read after a failure, and a good one does not reset the
                // result: the code of the last failed line is returned.
                if (int status = endLine()) result = status;
            }
        }
        return result;
    }

    // Keeps at most KXF_JSON_MAX_LINE bytes of a line; the rest of a longer one is dropped.
    void append(const char* bytes, size_t length) {
        if (overlong) return;
        if (pending.size() + length > KXF_JSON_MAX_LINE) {
            overlong = true;
            pending.clear();
            // clear alone would keep the memory of the long line.
            pending.shrink_to_fit();
            return;
        }
        pending.append(bytes, length);
    }

    int endLine() {
        int status = KXF_OK;
        if (overlong) {
            // readLine does not see this line, so it is counted here.
            ++lineNumber;
            sink.error(KXF_ERR_LIMIT, lineNumber, "line longer than the reader allows");
            status = KXF_ERR_LIMIT;
        } else {
            status = readLine(pending);
        }
        pending.clear();
        overlong = false;
        return status;
    }

    ReaderSink sink;
    std::unique_ptr<kxf_batch> batch;
    std::string pending;
    // Set by append and cleared by endLine; pending is empty meanwhile.
    bool overlong = false;
    uint64_t lineNumber = 0;
};

extern "C" {

kxf_json_reader* kxf_json_new(const kxf_sink* sink) {
    if (sink == nullptr) return nullptr;
    return made([&] { return new kxf_json_reader(*sink); });
}

void kxf_json_free(kxf_json_reader* reader) { delete reader; }

int kxf_json_feed(kxf_json_reader* reader, const char* bytes, size_t length) {
    // A null pointer is accepted with length 0.
    if (reader == nullptr || (bytes == nullptr && length > 0)) return KXF_ERR_ARGUMENT;
    return guarded([&] { return reader->feed(bytes, length); });
}

int kxf_json_finish(kxf_json_reader* reader) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] {
        // An overlong line leaves pending empty, hence the second test. Otherwise the bytes still
        // held are a last line that had no newline.
        if (reader->pending.empty() && !reader->overlong) return KXF_OK;
        return reader->endLine();
    });
}

}  // extern "C"
