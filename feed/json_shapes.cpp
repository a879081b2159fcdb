/*
 * Turns the "shapes" array of one parsed JSON line into entries of a shape set. readShapes empties
 * the set, settles the units once for the whole line and passes each element to addOne, which
 * fills a kxf_shape, checks it and hands it with its points to addShape. Words in the JSON are
 * looked up in small name tables, which also supply the lists of choices in error messages. Faults
 * leave as exceptions and nothing here rolls the set back, so shapes added before the faulty one
 * stay in it.
 */
#include "json_shapes.h"

#include <string>
#include <vector>

using json = nlohmann::json;

namespace kxfeed {

namespace {

// One row of a lookup table. Two rows may share a value, as "text" and "clock" do, so code that
// must tell them apart needs the row and not just its value.
struct Named {
    const char* name;
    uint32_t value;
};

// "clock" is a text whose label is a time format.
const Named kKinds[] = {{"zone", KX_SHAPE_ZONE},     {"line", KX_SHAPE_LINE},
                        {"arrow", KX_SHAPE_ARROW},   {"circle", KX_SHAPE_CIRCLE},
                        {"dots", KX_SHAPE_DOTS},     {"text", KX_SHAPE_TEXT},
                        {"clock", KX_SHAPE_TEXT}};
// addOne uses the first row as the default anchor, so the order matters.
const Named kAnchors[] = {{"point", KX_ANCHOR_POINT},
                          {"top_left", KX_ANCHOR_TOP_LEFT},
                          {"top_right", KX_ANCHOR_TOP_RIGHT},
                          {"bottom_left", KX_ANCHOR_BOTTOM_LEFT},
                          {"bottom_right", KX_ANCHOR_BOTTOM_RIGHT}};
// countedClasses ORs these values into one mask.
const Named kCounted[] = {{"face", KX_REPORT_FACE}, {"vehicle", KX_REPORT_TRAFFIC},
                          {"body", KX_REPORT_BODY}};

// Joins a table's names for a message: kCounted gives face, vehicle or body, with a comma after
// the first and "or" before the last.
template <size_t N>
std::string namesOf(const Named (&table)[N]) {
    std::string names;
    for (size_t i = 0; i < N; ++i) {
        names += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + named(table[i].name);
    }
    return names;
}

// Finds the row whose name equals the field's string. The fallback serves only an absent field: a
// present but unknown value is an error even where a fallback exists. The result refers into the
// table or to the fallback, so nothing is copied.
template <size_t N>
const Named& oneOf(const json& object, const char* name, const Named (&table)[N],
                   const Named* fallback) {
    const json* value = field(object, name);
    if (value == nullptr && fallback != nullptr) return *fallback;
    if (value == nullptr) schemaError(named(name) + " is missing (one of " + namesOf(table) + ")");
    for (const Named& entry : table) {
        // The type test has to come first, because get_ref throws on a value that is not a string.
        if (value->is_string() && value->get_ref<const std::string&>() == entry.name) return entry;
    }
    schemaError(named(name) + " is " + shown(*value) + ", not one of " + namesOf(table));
}

// A value of another type compares unequal to both words and so ends in the schema error.
uint32_t spaceOf(const json& line) {
    const json* units = field(line, "units");
    if (units == nullptr || *units == "normalised") return KXF_SPACE_NORMALISED;
    if (*units == "analysis") return KXF_SPACE_ANALYSIS;
    schemaError("\"units\" is " + shown(*units) +
                ", not \"normalised\" (the default) or \"analysis\" (shapes have no pixels)");
}

// Absent points give an empty list and no error here; whether the kind can do without them is left
// to addShape.
std::vector<kxf_point> pointsOf(const json& shape) {
    const json* points = field(shape, "points");
    std::vector<kxf_point> out;
    if (points == nullptr) return out;
    if (!points->is_array()) schemaError("\"points\" is " + shown(*points) + ", not [[x, y], ...]");
    for (size_t i = 0; i < points->size(); ++i) {
        const json& p = (*points)[i];
        // The size is tested before p[0] and p[1] are touched, since indexing a const array past
        // its end is undefined.
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            schemaError("\"points\"[" + std::to_string(i) + "] is " + shown(p) +
                        ", not a pair of numbers [x, y]");
        }
        out.push_back({p[0].get<double>(), p[1].get<double>()});
    }
    return out;
}

// "count": true counts every class, an array the classes it names.
uint32_t countedClasses(const json& shape, bool& counts) {
    // Zero is returned both for no counting and for counting every class, so callers need counts
    // to tell them apart. ["face", "body"] gives KX_REPORT_FACE | KX_REPORT_BODY with counts true;
    // a repeated name changes nothing.
    const json* count = field(shape, "count");
    counts = false;
    if (count == nullptr || *count == false) return 0;
    counts = true;
    if (*count == true) return 0;
    const std::string expected = "true, false or an array of " + namesOf(kCounted);
    // An empty array is refused because its mask of 0 would read as every class.
    if (!count->is_array() || count->empty())
        schemaError("\"count\" is " + shown(*count) + ", not " + expected);
    uint32_t classes = 0;
    for (const json& entry : *count) {
        bool known = false;
        for (const Named& c : kCounted) {
            if (entry.is_string() && entry.get_ref<const std::string&>() == c.name) {
                classes |= c.value;
                known = true;
            }
        }
        if (!known)
            schemaError("\"count\" names " + shown(entry) + ", not one of " + namesOf(kCounted));
    }
    return classes;
}

// The mere presence of "fill" sets KX_SHAPE_FILL; the colour itself is read in addOne.
uint32_t flagsOf(const json& shape, bool clock, bool counts) {
    uint32_t flags = 0;
    if (booleanField(shape, "over_objects", false)) flags |= KX_SHAPE_OVER_OBJECTS;
    if (field(shape, "fill") != nullptr) flags |= KX_SHAPE_FILL;
    if (booleanField(shape, "direction", false)) flags |= KX_SHAPE_DIRECTION;
    if (counts) flags |= KX_SHAPE_COUNT;
    if (clock) flags |= KX_SHAPE_CLOCK;
    if (booleanField(shape, "utc", false)) flags |= KX_SHAPE_UTC;
    return flags;
}

// What to tell the host when the set refuses a shape the schema lets through.
std::string refusal(int status, size_t pointCount, size_t setPoints,
                    size_t setShapes) {
    switch (status) {
        case KXF_ERR_RANGE:
            return "\"points\" or \"radius\" lie outside the picture widened by one picture on "
                   "every side (-1..2 normalised, -8192..16384 analysis units; a radius 0 to two "
                   "pictures)";
        case KXF_ERR_FULL:
            // KXF_ERR_FULL has three causes, tried in turn: too many shapes, too many points in
            // this shape, then the set's total. With 10 shapes and 4000 points held, a shape of
            // 100 points gets the last message, as 4100 passes 4096.
            if (setShapes >= KXF_MAX_SHAPES) return "more than 256 shapes (KXF_MAX_SHAPES)";
            if (pointCount > KXF_MAX_POINTS_A_SHAPE) {
                return "\"points\" holds " + std::to_string(pointCount) +
                       ", more than 1024 (KXF_MAX_POINTS_A_SHAPE)";
            }
            return "the set's points pass 4096 (KXF_MAX_SHAPE_POINTS) with " +
                   std::to_string(setPoints) + " before this shape";
        default: break;
    }
    return "\"points\" holds " + std::to_string(pointCount) +
           ", fewer than its kind needs (zone 3, line and arrow 2, circle, dots and a text "
           "at \"anchor\" \"point\" 1)";
}

// The set changes only in the addShape call near the end, so an object that fails an earlier check
// adds nothing.
void addOne(kxf_shapes& set, const json& object, uint32_t space) {
    kxf_shape shape{};
    shape.id = static_cast<uint32_t>(integerField(object, "id", 0, UINT32_MAX));
    for (const KX_SHAPE& held : set.shapes) {
        if (held.id == shape.id)
            schemaError("\"id\" " + std::to_string(shape.id) + " is taken by an earlier shape");
    }
    const Named& kind = oneOf(object, "kind", kKinds, nullptr);
    shape.kind = kind.value;
    shape.space = space;
    bool counts = false;
    // This must run before flagsOf, which needs the counts it sets.
    shape.countClasses = countedClasses(object, counts);
    // "clock" and "text" have the same kind value, so only the row's name can set the clock flag.
    shape.flags = flagsOf(object, std::string(kind.name) == "clock", counts);
    shape.color = colorField(object, "color", KXF_COLOR_SHAPE);
    // Without "fill" this repeats the outline colour, which therefore has to be read first.
    shape.fillColor = colorField(object, "fill", shape.color);
    shape.flashColor = colorField(object, "flash", KXF_COLOR_FLASH);
    shape.lineWidth = static_cast<uint8_t>(optionalInteger(object, "line_width", 0, 255));
    // The default of 64 applies only when the field is absent; an explicit 0 is kept.
    shape.fillAlpha = static_cast<uint8_t>(
        field(object, "fill_alpha") != nullptr ? integerField(object, "fill_alpha", 0, 255) : 64);
    shape.anchor = static_cast<uint8_t>(oneOf(object, "anchor", kAnchors, &kAnchors[0]).value);
    shape.radius = numberField(object, "radius", 0.0);
    shape.textSize = static_cast<uint32_t>(optionalInteger(object, "text_size", 0, 65535));
    const std::string label = stringField(object, "label");
    // The label travels as a C string, which would end at the first zero character and lose the
    // rest.
    if (label.find('\0') != std::string::npos) {
        throw LineError{KXF_ERR_TEXT, "\"label\" holds \\u0000, which no shape's label can carry"};
    }
    // shape.label points into the local string, which has to outlive the addShape call. An absent
    // label leaves the pointer null, while an empty one gives a non-null pointer and passes the
    // check below.
    if (field(object, "label") != nullptr) shape.label = label.c_str();
    if (shape.kind == KX_SHAPE_TEXT && shape.label == nullptr) {
        schemaError("\"label\" is missing (a " + std::string(kind.name) + " shows its label)");
    }
    // Presence is tested because numberField's default of 0.0 looks the same as a radius given as
    // 0.
    if (shape.kind == KX_SHAPE_CIRCLE && field(object, "radius") == nullptr) {
        schemaError("\"radius\" is missing (a circle needs one, in the line's units)");
    }
    const std::vector<kxf_point> points = pointsOf(object);
    // Taken before addShape so that the refusal reports what the set held without this shape.
    const size_t heldPoints = set.points.size(), heldShapes = set.shapes.size();
    const int status = addShape(set, shape, points.data(), points.size());
    if (status != KXF_OK) {
        // What the builder takes for a wrong argument is a line that breaks the schema.
        const int code = status == KXF_ERR_ARGUMENT ? KXF_ERR_SCHEMA : status;
        throw LineError{code, refusal(status, points.size(), heldPoints, heldShapes)};
    }
}

// Runs before the element is known to be an object, hence the is_object test. Index 2 with id 7
// gives shapes[2] ("id" 7); an id that is not an unsigned number is left out.
std::string shapePlace(size_t index, const json& object) {
    std::string place = "shapes[" + std::to_string(index) + "]";
    const json* id = object.is_object() ? field(object, "id") : nullptr;
    if (id != nullptr && id->is_number_unsigned()) place += " (\"id\" " + shown(*id) + ")";
    return place;
}

}  // namespace

// The line must hold a "shapes" field, as its pointer is dereferenced directly. Clearing comes
// first, so a line with bad units leaves an empty set.
void readShapes(const json& line, kxf_shapes& set) {
    clearShapes(set);
    const uint32_t space = spaceOf(line);
    const json& shapes = *field(line, "shapes");
    if (!shapes.is_array()) schemaError("\"shapes\" is " + shown(shapes) + ", not an array");
    for (size_t i = 0; i < shapes.size(); ++i) {
        const json& object = shapes[i];
        within(shapePlace(i, object), [&] {
            if (!object.is_object()) schemaError("it is " + shown(object) + ", not an object");
            addOne(set, object, space);
        });
    }
}

}  // namespace kxfeed
