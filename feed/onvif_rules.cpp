/*
 * Turns a set of analytics rules into the library's shapes and recognises the topics of rule
 * notifications. For each rule, rulesToShapes builds the shape's header and its points apart, then
 * offers both to addShape; the first refusal ends the work and is worded from the status, the rule
 * and the shapes held so far. A shape's id is derived from the rule's name, the same way as an
 * event's, so the two can be matched.
 */
#include "onvif_rules.h"

#include "box_mapping.h" // decimal
#include "onvif_space.h"

#include <algorithm>
#include <vector>

namespace kxfeed {

namespace {

// ONVIF's direction is seen in its own y-up plane, where the library's "in" side (right to left
// walking the line, y down) is the walker's right: "ToRight" keeps the points' order.
bool reversed(const OnvifRule& rule) { return rule.direction == "ToLeft"; }
// Other text, or none, leaves a line without the direction flag and its points in the order given.
bool directed(const OnvifRule& rule) {
    return rule.direction == "ToLeft" || rule.direction == "ToRight";
}

kxf_shape shapeOf(const OnvifRule& rule) {
    kxf_shape shape{};
    shape.id = kxf_onvif_rule_id(rule.name.c_str());
    // endRule leaves out rules of kind None, so what is not a field here is a polyline.
    shape.kind = rule.kind == OnvifRule::Kind::Field ? KX_SHAPE_ZONE : KX_SHAPE_LINE;
    shape.space = KXF_SPACE_ANALYSIS;
    shape.flags = KX_SHAPE_COUNT;
    if (shape.kind == KX_SHAPE_LINE && directed(rule)) shape.flags |= KX_SHAPE_DIRECTION;
    shape.color = KXF_COLOR_SHAPE;
    shape.fillColor = KXF_COLOR_SHAPE;
    shape.flashColor = KXF_COLOR_FLASH;
    // The label points into the rule's own string, so the rule must outlive this shape and its
    // name must not change meanwhile.
    shape.label = rule.name.c_str();
    return shape;
}

std::vector<kxf_point> pointsOf(const OnvifRule& rule) {
    // A rule belongs to no frame, so the default transformation, scale 1 and translation 0, leaves
    // just the change to analysis space.
    const OnvifTransformation none;
    std::vector<kxf_point> points;
    for (const auto& [x, y] : rule.points)
        points.push_back({analysisX(none, x), analysisY(none, y)});
    if (reversed(rule)) std::reverse(points.begin(), points.end());
    return points;
}

std::string refusal(int status, const OnvifRule& rule, const kxf_shapes& set) {
    const std::string place = "tt:Rule Name " + shownValue(rule.name.c_str()) + ": ";
    const char* element = rule.kind == OnvifRule::Kind::Field ? "tt:Polygon" : "tt:Polyline";
    switch (status) {
        case KXF_ERR_RANGE:
            return place + element + " has a tt:Point outside -3..3 (ONVIF's -1..1 widened by one "
                           "picture on every side)";
        case KXF_ERR_TEXT: return place + "the Name is not UTF-8 without zero bytes";
        case KXF_ERR_FULL:
            // Two bounds share this status; the rule's own count tells them apart. Otherwise the
            // set's total was passed, and set still holds just the rules before this one.
            if (rule.points.size() > KXF_MAX_POINTS_A_SHAPE) {
                return place + element + " has more than 1024 points (KXF_MAX_POINTS_A_SHAPE)";
            }
            return place + "the rules' points pass 4096 (KXF_MAX_SHAPE_POINTS) with " +
                   std::to_string(set.points.size()) + " before this rule";
        default: break;
    }
    // The remaining refusals are told apart by looking for the id among the held shapes. The id is
    // a 32-bit hash, so two different names can share one.
    for (const KX_SHAPE& held : set.shapes) {
        if (held.id == kxf_onvif_rule_id(rule.name.c_str())) {
            return place + "an earlier rule has the same Name (or one of the same id, " +
                   std::to_string(held.id) + ")";
        }
    }
    return place + element + " has " + std::to_string(rule.points.size()) +
           " tt:Point, fewer than a " +
           (rule.kind == OnvifRule::Kind::Field ? "field's 3" : "line's 2");
}

// The path of a topic without the prefix of each level.
std::string withoutPrefixes(const std::string& topic) {
    std::string path;
    size_t start = 0;
    // Running up to and including the size keeps an empty last level: "a/" stays "a/" and so does
    // not match a topic without the slash.
    while (start <= topic.size()) {
        size_t end = topic.find('/', start);
        if (end == std::string::npos) end = topic.size();
        std::string level = topic.substr(start, end - start);
        const size_t colon = level.find(':');
        if (colon != std::string::npos) level.erase(0, colon + 1);
        // The test of start keeps a leading slash too. "tns1:RuleEngine/tns1:LineDetector/Crossed"
        // becomes "RuleEngine/LineDetector/Crossed".
        path += (path.empty() && start == 0 ? "" : "/") + level;
        start = end + 1;
    }
    return path;
}

}  // namespace

void rulesToShapes(const OnvifRuleSet& rules, kxf_shapes& set, OnvifFault& fault) {
    clearShapes(set);
    for (const OnvifRule& rule : rules.rules) {
        const kxf_shape shape = shapeOf(rule);
        const std::vector<kxf_point> points = pointsOf(rule);
        const int status = addShape(set, shape, points.data(), points.size());
        if (status != KXF_OK) {
            // Too few points or a Name taken: a document that breaks the schema.
            fault.note(status == KXF_ERR_ARGUMENT ? KXF_ERR_SCHEMA : status,
                       refusal(status, rule, set));
            // The set may hold the earlier rules at this point; the caller must look at the fault
            // before using it.
            return;
        }
    }
}

bool isRuleTopic(const std::string& topic) {
    const std::string path = withoutPrefixes(topic);
    // The whole path must match, so a topic with a further level below these is not a rule's.
    return path == "RuleEngine/LineDetector/Crossed" ||
           path == "RuleEngine/FieldDetector/ObjectsInside";
}

}  // namespace kxfeed
