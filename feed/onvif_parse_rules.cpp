// The ONVIF reader's handlers outside frames: the geometry of analytics rules, and the rule
// notifications of the event stream.

#include "onvif_parse.h"

#include "onvif_records.h"
#include "onvif_tags.h"
#include "onvif_values.h"
#include "utc_time.h"

#include <cstring>

namespace kxfeed {

namespace {

std::string rulePlace(const std::string& name) {
    return "tt:Rule Name " + shownValue(name.c_str()) + ": ";
}

}  // namespace

// The tags arrive without their surroundings, so the handlers test the flags of rule_, ruleSet_
// and event_ and ignore an element outside the one it belongs to. endOutsideFrame finishes or
// clears the state set here.
void OnvifParse::startOutsideFrame(OnvifTag tag, const char** attributes) {
    switch (tag) {
        case OnvifTag::RuleEngineConfiguration:
            ruleSet_ = RuleSetState{};
            ruleSet_.active = true;
            ruleSet_.value.start = here();
            break;
        case OnvifTag::Rule: startRule(attributes); break;
        case OnvifTag::ElementItem:
            if (rule_.active) {
                const char* name = attribute(attributes, "Name");
                // A missing Name becomes empty text, which matches neither "Field" nor "Segments",
                // so the item's geometry is passed over.
                rule_.item = name != nullptr ? name : "";
            }
            break;
        case OnvifTag::Polygon:
            if (rule_.item == "Field") startPoints(OnvifRule::Kind::Field);
            break;
        case OnvifTag::Polyline:
            if (rule_.item == "Segments") startPoints(OnvifRule::Kind::Segments);
            break;
        case OnvifTag::Point: readPoint(attributes); break;
        case OnvifTag::SimpleItem: readOutsideSimpleItem(attributes); break;
        case OnvifTag::NotificationMessage: startNotification(); break;
        // Text is captured inside a notification; endOutsideFrame trims it into the event's topic.
        case OnvifTag::Topic: capturing_ = event_.active; break;
        case OnvifTag::Message: startEventMessage(attributes); break;
        default: break;
    }
}

void OnvifParse::endOutsideFrame(OnvifTag tag) {
    switch (tag) {
        case OnvifTag::RuleEngineConfiguration: endRuleSet(); break;
        case OnvifTag::Rule: endRule(); break;
        case OnvifTag::ElementItem: rule_.item.clear(); break;
        case OnvifTag::Polygon:
        case OnvifTag::Polyline: rule_.points = false; break;
        case OnvifTag::Topic:
            if (event_.active) event_.value.topic = trimmed(text_);
            break;
        // hasMessage stays true, so a second tt:Message in the notification is not read.
        case OnvifTag::Message: event_.inMessage = false; break;
        case OnvifTag::NotificationMessage: endNotification(); break;
        default: break;
    }
}

// ---- rules ---------------------------------------------------------------------------------

void OnvifParse::startRule(const char** attributes) {
    rule_ = RuleState{};
    rule_.active = true;
    const char* name = attribute(attributes, "Name");
    rule_.value.name = name != nullptr ? name : "";
    rule_.value.start = here();
}

// A rule's first field or polyline is its shape.
void OnvifParse::startPoints(OnvifRule::Kind kind) {
    // kind stays set after the first shape ends while points goes back to false, so readPoint
    // drops the points of a later shape in the same rule.
    if (!rule_.active || rule_.value.kind != OnvifRule::Kind::None) return;
    rule_.value.kind = kind;
    rule_.points = true;
}

void OnvifParse::readPoint(const char** attributes) {
    if (!rule_.points) return;
    double x = 0, y = 0;
    const char* textX = attribute(attributes, "x");
    const char* textY = attribute(attributes, "y");
    if (!parseNumber(textX, x) || !parseNumber(textY, y)) {
        // A bad point faults the whole set, not this rule alone: endRules then reports the set and
        // hands out none of its shapes. Reading goes on, but the first fault is the one kept.
        ruleFault(KXF_ERR_SCHEMA, rulePlace(rule_.value.name) + "tt:Point x " + shownValue(textX) +
                                      " y " + shownValue(textY) + ": x and y must be numbers");
        return;
    }
    // Past a shape's bound the rule is refused at its end; the points need not be kept.
    if (rule_.value.points.size() <= KXF_MAX_POINTS_A_SHAPE) rule_.value.points.emplace_back(x, y);
}

void OnvifParse::endRule() {
    if (!rule_.active) return;
    OnvifRuleSet& set = ruleSetOfRule();
    // Loose rules are reported where the first of them starts.
    if (!ruleSet_.active && !looseRulesSeen_) {
        // The first loose rule sets the offset even when it has no geometry and is itself left out
        // below.
        looseRulesSeen_ = true;
        looseRules_.start = rule_.value.start;
    }
    if (rule_.value.kind != OnvifRule::Kind::None) {
        // Past the set's bound the set is refused; the rules need not be kept.
        if (set.rules.size() < KXF_MAX_SHAPES) {
            // The value is moved out, and rule_ is replaced below before anything reads it again.
            // With 256 rules held, the next one with geometry notes the fault instead.
            set.rules.push_back(std::move(rule_.value));
        } else {
            set.fault.note(KXF_ERR_FULL, "more than 256 rules with a field or line "
                                         "(KXF_MAX_SHAPES)");
        }
    }
    rule_ = RuleState{};
}

void OnvifParse::endRuleSet() {
    if (!ruleSet_.active) return;
    records_.endRules(ruleSet_.value);
    ruleSet_ = RuleSetState{};
}

void OnvifParse::ruleFault(int code, const std::string& message) {
    ruleSetOfRule().fault.note(code, message);
}

// ---- rule notifications --------------------------------------------------------------------

void OnvifParse::startNotification() {
    event_ = EventState{};
    event_.active = true;
    // The offset is that of the notification's start tag, so a fault in its tt:Message is reported
    // there.
    event_.value.message.start = here();
}

void OnvifParse::startEventMessage(const char** attributes) {
    if (!event_.active || event_.value.hasMessage) return;
    event_.inMessage = true;
    event_.value.hasMessage = true;
    OnvifFrame& message = event_.value.message;
    const char* time = attribute(attributes, "UtcTime");
    // A bad time does not end the notification: the fault waits in the message, and endEvent
    // reports it if the topic is a rule's.
    if (time == nullptr || !parseUtcTime(time, message.utc)) {
        message.fault.note(KXF_ERR_SCHEMA, "tt:Message UtcTime " + shownValue(time) +
                                               " is not a date and time such as "
                                               "2024-05-01T12:00:00.040Z");
        return;
    }
    message.utcText = time;
}

void OnvifParse::readOutsideSimpleItem(const char** attributes) {
    const char* name = attribute(attributes, "Name");
    if (name == nullptr) return;
    const char* value = attribute(attributes, "Value");
    if (rule_.active && std::strcmp(name, "Direction") == 0) {
        // The last Direction read wins, and one without a Value clears it. Text other than
        // "ToLeft" or "ToRight" gives a line without direction.
        rule_.value.direction = value != nullptr ? value : "";
    } else if (event_.inMessage && ancestorTag(1) == OnvifTag::Source &&
               std::strcmp(name, "Rule") == 0 && value != nullptr) {
        // The name counts under tt:Source, so a "Rule" item elsewhere in the message does not
        // replace it.
        event_.value.rule = value;
    }
}

void OnvifParse::endNotification() {
    if (!event_.active) return;
    records_.endEvent(event_.value);
    event_ = EventState{};
}

}  // namespace kxfeed
