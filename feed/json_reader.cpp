// JSON lines (docs/feed-json.md) to batches, one line a frame, and to shape sets and events.

#include "api_guard.h"
#include "box_mapping.h"
#include "json_fields.h"
#include "json_shapes.h"
#include "reader_sink.h"
#include "reader_style.h"
#include "record_builder.h"
#include "utf8_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using json = nlohmann::json;
using namespace kxfeed;

namespace {

const char kPixelsNeedASize[] = "\"units\": \"pixels\" needs \"frame_size\": [width, height]";

// The units shared by all boxes of one line. The frame size stays 0 by 0 unless the units are
// pixels.
struct Units {
    uint32_t space = KXF_SPACE_NORMALISED;
    uint32_t frameWidth = 0, frameHeight = 0;
    bool given = false;  // the line names its units
};

Units unitsOf(const json& line) {
    Units units;
    const std::string name = stringField(line, "units");
    units.given = field(line, "units") != nullptr;
    // `given` is set before the default is chosen, so that a box refused later can tell a line
    // that named no units from one that asked for normalised. An empty string counts as given and
    // is refused below.
    if (!units.given || name == "normalised") return units;
    if (name == "analysis") {
        units.space = KXF_SPACE_ANALYSIS;
        return units;
    }
    if (name != "pixels") {
        schemaError("\"units\" is " + shown(json(name)) +
                    ", not \"normalised\" (the default), \"analysis\" or \"pixels\"");
    }
    // Only pixel boxes need the frame size; with other units a "frame_size" in the line is not
    // looked at.
    const json* size = field(line, "frame_size");
    if (size == nullptr) schemaError(std::string(kPixelsNeedASize) + " (integers from 1 to 65535)");
    if (!size->is_array() || size->size() != 2) {
        schemaError("\"frame_size\" is " + shown(*size) + ", not [width, height]");
    }
    units.space = KXF_SPACE_PIXELS;
    units.frameWidth =
        static_cast<uint32_t>(integerValue(&(*size)[0], "\"frame_size\" width", 1, 65535));
    units.frameHeight =
        static_cast<uint32_t>(integerValue(&(*size)[1], "\"frame_size\" height", 1, 65535));
    return units;
}

const char kBoxShape[] = "four numbers [left, top, width, height]";

kxf_box boxOf(const json& object, const Units& units) {
    const json* box = field(object, "box");
    if (box == nullptr) schemaError(std::string("\"box\" is missing (") + kBoxShape + ")");
    bool numbers = box->is_array() && box->size() == 4;
    // `numbers` guards the indexing: a value that is no array of four is never indexed, and the
    // loop ends at the first entry that is not a number.
    for (size_t i = 0; numbers && i < 4; ++i) numbers = (*box)[i].is_number();
    if (!numbers) schemaError("\"box\" is " + shown(*box) + ", not " + kBoxShape);
    double v[4];
    for (size_t i = 0; i < 4; ++i) v[i] = (*box)[i].get<double>();
    // The numbers go on unchecked for range; the builder judges them against the units, and a
    // refusal comes back through boxRangeMessage.
    return kxf_box{units.space, v[0], v[1], v[2], v[3], units.frameWidth, units.frameHeight};
}

// A box the builder refuses: which edge, the range of the line's units and, without "units",
// that pixels need saying.
std::string boxRangeMessage(const json& object, const kxf_box& box, const Units& units) {
    // The field can be dereferenced because boxOf has already refused an object without a "box".
    std::string message = "\"box\" " + shown(*field(object, "box")) + ": " + boxProblem(box);
    if (!units.given) {
        message += "; without \"units\" boxes are normalised, 0..1 of the picture; pixel boxes need "
                   "\"units\": \"pixels\" and \"frame_size\": [width, height]";
    }
    return message;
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

std::string showNames() {
    std::string names;
    for (const ShowName& s : kShowNames) names += (names.empty() ? "" : ", ") + named(s.name);
    return names;
}

// A missing "show" gives the default labels, while an empty array gives no flags at all. ["id",
// "box"] gives KXF_SHOW_ID | KXF_SHOW_BOX, and a name given twice changes nothing. One unknown
// name refuses the object rather than being passed over.
uint32_t showOf(const json& object) {
    const json* show = field(object, "show");
    if (show == nullptr) return KXF_SHOW_DEFAULT;
    if (!show->is_array()) schemaError("\"show\" is " + shown(*show) + ", not an array of label names");
    uint32_t flags = 0;
    for (const json& entry : *show) {
        if (!entry.is_string()) schemaError("\"show\" holds " + shown(entry) + ", not a label name");
        const std::string& name = entry.get_ref<const std::string&>();
        bool known = false;
        for (const ShowName& s : kShowNames) {
            if (name == s.name) {
                flags |= s.flag;
                known = true;
            }
        }
        if (!known) schemaError("\"show\" names " + shown(entry) + ", not one of " + showNames());
    }
    return flags;
}

// The line's "#rrggbb", or the class's own colour.
uint32_t colorOf(const json& object, uint8_t classID) {
    return colorField(object, "color", defaultColor(classID));
}

// The range is tested as a double, since converting a value beyond the float range is undefined.
// 1e39 is refused. A missing field gives 0.0 and passes the test, so the field exists wherever the
// message quotes it.
float floatField(const json& object, const char* name) {
    const double v = numberField(object, name, 0.0);
    if (std::abs(v) > std::numeric_limits<float>::max()) {
        schemaError(named(name) + " is " + shown(*field(object, name)) +
                    ", beyond a 32-bit float (at most 3.4e38 either way)");
    }
    return static_cast<float>(v);
}

// One row for each class a line can name. `textField` is empty for bodies, which pass no text to
// the builder.
struct ClassName {
    const char* name;
    uint8_t classID;
    const char* textField;  // the field a TEXT refusal is about
};
const ClassName kClasses[] = {{"face", INTL_CLASS_FACE, "name"},
                              {"body", INTL_CLASS_BODY, ""},
                              {"vehicle", INTL_CLASS_TRAFFIC, "plate"},
                              {"goods", INTL_CLASS_GOODS, "name"}};
const char kClassNames[] = "one of \"face\", \"body\", \"vehicle\" or \"goods\"";

// The reference returned points into the static table, so it outlives the line. A value that is
// not a string matches no row and gets the same message as an unknown name. No return follows the
// loop because schemaError does not return.
const ClassName& classOf(const json& object) {
    const json* value = field(object, "class");
    if (value == nullptr) schemaError(std::string("\"class\" is missing (") + kClassNames + ")");
    for (const ClassName& c : kClasses) {
        if (value->is_string() && value->get_ref<const std::string&>() == c.name) return c;
    }
    schemaError("\"class\" is " + shown(*value) + ", not " + kClassNames);
}

// What to tell the host when the builder refuses an object.
std::string refusalMessage(int status, const json& object, const kxf_box& box, const Units& units,
                           const ClassName& cls) {
    switch (status) {
        // The box is blamed for every range refusal, as the integer fields have had their ranges
        // checked before the builder is called.
        case KXF_ERR_RANGE: return boxRangeMessage(object, box, units);
        case KXF_ERR_TEXT:
            return named(cls.textField) + " holds \\u0000, which no record's text can carry";
        case KXF_ERR_FULL:
            return "more objects than a batch holds (KXF_MAX_OBJECTS, " +
                   std::to_string(KXF_MAX_OBJECTS) + ")";
        default: return builderMessage(status);
    }
}

// Reads the fields common to all classes first, then those of the class, so an object with several
// mistakes is refused for the first one met in that order. A refusal by the builder comes as a
// status instead of an exception; it is turned into a LineError here, so both kinds take the same
// way out and gain the same place in front.
void addObject(kxf_batch& batch, const json& object, const Units& units) {
    const ClassName& cls = classOf(object);
    kxf_object common{};
    common.id = static_cast<int32_t>(integerField(object, "id", INT32_MIN, INT32_MAX));
    common.box = boxOf(object, units);
    common.show = showOf(object);
    common.color = colorOf(object, cls.classID);
    int status = KXF_OK;
    switch (cls.classID) {
        case INTL_CLASS_FACE: {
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
            break;
        }
        case INTL_CLASS_BODY: status = addBody(batch, common, floatField(object, "score")); break;
        case INTL_CLASS_TRAFFIC: {
            // The range matches the uint8_t it is cast to, so the cast loses nothing; the other
            // narrowing casts here rest on their ranges in the same way.
            const auto type = static_cast<uint8_t>(optionalInteger(object, "type", 0, 255));
            status = addVehicle(batch, common, type, stringField(object, "plate"));
            break;
        }
        default: status = addGoods(batch, common, stringField(object, "name")); break;
    }
    if (status != KXF_OK) {
        throw LineError{status, refusalMessage(status, object, common.box, units, cls)};
    }
}

// Decides without throwing, because it serves to word a message about an object that may be wrong
// in any way. Unsigned values are tested first: 18446744073709551615 read as int64 would be -1 and
// look like a valid id.
bool isObjectId(const json& id) {
    if (!id.is_number_integer()) return false;
    if (id.is_number_unsigned()) return id.get<uint64_t>() <= uint64_t(INT32_MAX);
    return id.get<int64_t>() >= INT32_MIN && id.get<int64_t>() <= INT32_MAX;
}

// Where an object stands in the line, with its "id" when it has a readable one.
std::string objectPlace(size_t index, const json& object) {
    // The index counts from 0, so the third object with id 7 is objects[2] ("id" 7). The type is
    // tested before the id is looked up, as an entry may be a number or a string.
    std::string place = "objects[" + std::to_string(index) + "]";
    if (!object.is_object()) return place;
    const json* id = field(object, "id");
    if (id != nullptr && isObjectId(*id)) place += " (\"id\" " + shown(*id) + ")";
    return place;
}

// The first object refused ends the loop, since the exception passes through `within` and out.
// Objects already added stay in the batch until readLine clears it.
void addObjects(kxf_batch& batch, const json& objects, const Units& units) {
    if (!objects.is_array()) schemaError("\"objects\" is " + shown(objects) + ", not an array");
    for (size_t i = 0; i < objects.size(); ++i) {
        const json& object = objects[i];
        within(objectPlace(i, object), [&] {
            if (!object.is_object()) schemaError("it is " + shown(object) + ", not an object");
            addObject(batch, object, units);
        });
    }
}

// "cells": one string of '0' and '1' a row, top row first.
void addMotion(kxf_batch& batch, const json& motion) {
    if (!motion.is_object()) {
        schemaError("it is " + shown(motion) + ", not an object {\"rows\", \"cols\", \"cells\"}");
    }
    // Both sizes are checked before use, so the product below is at most 4096 * 4096 = 16777216
    // cells. They are also needed for the wording of the messages about "cells".
    const auto rows = static_cast<int32_t>(integerField(motion, "rows", 1, 4096));
    const auto cols = static_cast<int32_t>(integerField(motion, "cols", 1, 4096));
    const std::string perRow = "a string of \"cols\" (" + std::to_string(cols) + ") characters 0 or 1";
    const json* lines = field(motion, "cells");
    if (lines == nullptr) schemaError("\"cells\" is missing (one string a row, each " + perRow + ")");
    if (!lines->is_array() || lines->size() != size_t(rows)) {
        schemaError("\"cells\" is " + shown(*lines) + ", not an array of \"rows\" (" +
                    std::to_string(rows) + ") strings");
    }
    std::vector<uint8_t> cells;
    cells.reserve(size_t(rows) * size_t(cols));
    for (size_t r = 0; r < lines->size(); ++r) {
        const json& row = (*lines)[r];
        const std::string* text = row.is_string() ? &row.get_ref<const std::string&>() : nullptr;
        // Every row must have exactly "cols" characters, since the cells are stored without row
        // breaks and a short row would shift all those after it.
        if (text == nullptr || text->size() != size_t(cols) ||
            text->find_first_not_of("01") != std::string::npos) {
            schemaError("\"cells\"[" + std::to_string(r) + "] is " + shown(row) + ", not " + perRow);
        }
        // Stores 1 or 0, not the character. With 2 rows and 3 columns, "010" and "001" become 0 1
        // 0 0 0 1.
        for (char c : *text) cells.push_back(c == '1');
    }
    const int status = setMotion(batch, rows, cols, cells.data());
    if (status != KXF_OK) throw LineError{status, builderMessage(status)};
}

// Exactly one of the two stamps must be there, and both or neither is refused. Presence alone
// counts, so a "time" of null beside "pts" is still refused as both. "pts" is taken as it stands,
// while "time" is converted from seconds.
uint32_t stampOf(const json& line) {
    const json* time = field(line, "time");
    if (field(line, "pts") != nullptr) {
        if (time != nullptr) {
            schemaError("both \"pts\" and \"time\" are given (one of them is needed, not both)");
        }
        return static_cast<uint32_t>(integerField(line, "pts", 0, 65535));
    }
    if (time == nullptr) {
        schemaError("neither \"pts\" nor \"time\" is given (one is needed: \"pts\", the 16-bit "
                    "stamp 0..65535, or \"time\" in seconds)");
    }
    if (!time->is_number()) schemaError("\"time\" is " + shown(*time) + ", not a number of seconds");
    return kxf_pts_from_seconds(time->get<double>());
}

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string syntaxMessage(const json::exception& e) {
    std::string text = e.what();
    const size_t tagEnd = text.find("] ");
    if (!text.empty() && text[0] == '[' && tagEnd != std::string::npos) text.erase(0, tagEnd + 2);
    // It quotes the bytes it stopped at, which may be the broken UTF-8 itself.
    if (!isUtf8(text.data(), text.size())) {
        // Bytes from 0x80 up each become '?', which leaves plain ASCII; a two-byte character
        // therefore turns into two question marks.
        for (char& c : text) c = static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    return "not JSON: " + text;
}

}  // namespace

// Collects bytes into lines and reads each line as soon as its newline arrives. The batch and
// shape set are reused from line to line: they are filled while a line is read, lent to the sink
// for the length of its call and then cleared. Line numbers run on over all calls of `feed`.
struct kxf_json_reader {
    explicit kxf_json_reader(const kxf_sink& s) : sink(s) {
        batch.reset(new kxf_batch());
        shapes.reset(new kxf_shapes());
    }

    // One whole line, without its '\n'.
    int readLine(std::string& line) {
        // Counted before the test for blank lines, so that the numbers in messages agree with the
        // input's own lines.
        ++lineNumber;
        // Drops the carriage return of a CRLF ending, so that a line holding nothing else counts
        // as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) return KXF_OK;
        clearBatch(*batch);
        try {
            // The depth is measured before parsing, so that a deeply nested line is refused before
            // the parser builds a tree from it.
            if (nestingDepth(line) > KXF_JSON_MAX_DEPTH) {
                throw LineError{KXF_ERR_LIMIT, "nested deeper than " +
                                                   std::to_string(KXF_JSON_MAX_DEPTH) +
                                                   " levels (KXF_JSON_MAX_DEPTH)"};
            }
            json parsed;
            try {
                parsed = json::parse(line);
            } catch (const json::exception& e) {
                throw LineError{KXF_ERR_SYNTAX, syntaxMessage(e)};
            }
            readParsed(parsed);
        } catch (const LineError& e) {
            // Whatever the line had added before it failed is thrown away, so nothing of it
            // reaches a sink or the next line. The reader stays usable: the error is reported and
            // the following line is read as usual.
            clearBatch(*batch);
            clearShapes(*shapes);
            sink.error(e.code, lineNumber, e.message);
            return e.code;
        }
        return KXF_OK;
    }

    void readParsed(const json& line) {
        if (!line.is_object()) schemaError("the line is " + shown(line) + ", not a JSON object");
        // The order decides for a line with several of these fields: "shapes" wins over "event",
        // and "event" over a frame. A frame line is recognised only by having neither.
        if (field(line, "shapes") != nullptr) return readShapeSet(line);
        if (field(line, "event") != nullptr) return readEvent(line);
        readFrame(line);
    }

    void readShapeSet(const json& line) {
        readShapes(line, *shapes);
        // The set belongs to the reader and is emptied right after the call, so a host must copy
        // what it wants to keep. Without a callback the line is still checked and its errors are
        // reported.
        if (shapeSink.shapes != nullptr) shapeSink.shapes(shapeSink.user, shapes.get());
        clearShapes(*shapes);
    }

    void readEvent(const json& line) {
        // Read outside `within`, because the place named in later messages is made from this
        // number.
        const auto frame = static_cast<uint32_t>(integerField(line, "frame", 0, UINT32_MAX));
        uint32_t pts = 0, id = 0;
        within("event at frame " + std::to_string(frame), [&] {
            pts = stampOf(line);
            id = static_cast<uint32_t>(integerField(line, "event", 0, UINT32_MAX));
        });
        if (shapeSink.event != nullptr) shapeSink.event(shapeSink.user, id, frame, pts);
    }

    void readFrame(const json& line) {
        const auto frame = static_cast<uint32_t>(integerField(line, "frame", 0, UINT32_MAX));
        uint32_t pts = 0;
        // Errors inside name the frame, and the places add up from the inside outwards: frame 12:
        // objects[0] ("id" 7): and then the complaint.
        within("frame " + std::to_string(frame), [&] {
            pts = stampOf(line);
            const Units units = unitsOf(line);
            if (const json* objects = field(line, "objects")) addObjects(*batch, *objects, units);
            if (const json* motion = field(line, "motion")) {
                within("\"motion\"", [&] { addMotion(*batch, *motion); });
            }
        });
        // Reached only when the whole line has been accepted, so the sink gets complete frames. A
        // line with neither "objects" nor "motion" still delivers an empty batch.
        sink.frame(*batch, frame, pts);
        clearBatch(*batch);
    }

    // Input may be cut anywhere. Fed {"fra and then the rest of the line with its newline, the
    // first call only fills `pending` and the second reads the joined line. One call may also hold
    // many lines.
    int feed(const char* bytes, size_t length) {
        int result = KXF_OK;
        for (const char* end = bytes + length; bytes < end;) {
            const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
            const char* stop = newline != nullptr ? newline : end;
            append(bytes, stop - bytes);
            bytes = stop;
            if (newline != nullptr) {
                ++bytes;
                // A bad line does not stop the loop, and a good one after it does not reset the
                // result; with several bad lines the code of the last is returned.
                if (int status = endLine()) result = status;
            }
        }
        return result;
    }

    // Keeps at most KXF_JSON_MAX_LINE bytes of a line; the rest of a longer one is dropped.
    void append(const char* bytes, size_t length) {
        if (overlong) return;
        if (pending.size() + length > KXF_JSON_MAX_LINE) {
            // The memory is given back at once, and the flag makes later pieces of the same line
            // go unread until endLine resets it.
            overlong = true;
            pending.clear();
            pending.shrink_to_fit();
            return;
        }
        pending.append(bytes, length);
    }

    // Ends the current line, whether a newline or kxf_json_finish brought it here, and resets both
    // fields for the next.
    int endLine() {
        int status = KXF_OK;
        if (overlong) {
            // An overlong line does not go through readLine, so it has to be counted here or all
            // later line numbers would be one too low.
            ++lineNumber;
            sink.error(KXF_ERR_LIMIT, lineNumber, "a line longer than 1 MiB (KXF_JSON_MAX_LINE)");
            status = KXF_ERR_LIMIT;
        } else {
            status = readLine(pending);
        }
        pending.clear();
        overlong = false;
        return status;
    }

    ReaderSink sink;
    // Starts with null callbacks, which the shape and event readers test before calling.
    kxf_shape_sink shapeSink{};
    std::unique_ptr<kxf_batch> batch;
    std::unique_ptr<kxf_shapes> shapes; // the shapes line being read
    // The bytes of the line not yet ended, kept between calls of `feed`.
    std::string pending;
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
    // A null pointer is accepted with length 0, where the loop in `feed` does not run.
    if (reader == nullptr || (bytes == nullptr && length > 0)) return KXF_ERR_ARGUMENT;
    return guarded([&] { return reader->feed(bytes, length); });
}

// The struct is copied, so the caller's may go after the call, though what its `user` points to
// must last. NULL takes the callbacks away again.
int kxf_json_set_shape_sink(kxf_json_reader* reader, const kxf_shape_sink* sink) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    reader->shapeSink = sink != nullptr ? *sink : kxf_shape_sink{};
    return KXF_OK;
}

int kxf_json_finish(kxf_json_reader* reader) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] {
        // Input may end without a last newline, and the line left over is read here. The flag is
        // tested as well because an overlong line leaves `pending` empty and would otherwise go
        // unreported. After input that ended in a newline, or on a second call, there is nothing
        // to do.
        if (reader->pending.empty() && !reader->overlong) return KXF_OK;
        return reader->endLine();
    });
}

}  // extern "C"
