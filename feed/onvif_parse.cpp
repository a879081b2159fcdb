// The ONVIF reader's XML handlers: elements and attributes read into a frame's description.

#include "onvif_parse.h"

#include "onvif_records.h"
#include "onvif_tags.h"
#include "onvif_values.h"
#include "utc_time.h"
#include "utf8_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace kxfeed {

namespace {

// Expat hands names as "uri SEP local SEP prefix".
constexpr char kSeparator = '\x01';
// Counts declarations in scope, so a prefix declared again in a nested element takes a second
// place.
constexpr size_t kMaxNamespaces = 64;

// Rows are matched by local name alone; tagOf consults them only after the namespace has proved to
// be kOnvifSchema.
struct TagName {
    const char* local;
    OnvifTag tag;
};
const TagName kTags[] = {
    {"Frame", OnvifTag::Frame},           {"Message", OnvifTag::Message},
    {"Transformation", OnvifTag::Transformation}, {"Translate", OnvifTag::Translate},
    {"Scale", OnvifTag::Scale},           {"Object", OnvifTag::Object},
    {"BoundingBox", OnvifTag::BoundingBox}, {"Class", OnvifTag::Class},
    {"ClassCandidate", OnvifTag::ClassCandidate}, {"Type", OnvifTag::Type},
    {"Likelihood", OnvifTag::Likelihood}, {"PlateNumber", OnvifTag::PlateNumber},
    {"VehicleInfo", OnvifTag::VehicleInfo}, {"CellLayout", OnvifTag::CellLayout},
    {"SimpleItem", OnvifTag::SimpleItem}, {"RuleEngineConfiguration", OnvifTag::RuleEngineConfiguration},
    {"Rule", OnvifTag::Rule},             {"ElementItem", OnvifTag::ElementItem},
    {"Polygon", OnvifTag::Polygon},       {"Polyline", OnvifTag::Polyline},
    {"Point", OnvifTag::Point},           {"Event", OnvifTag::Event},
    {"Source", OnvifTag::Source}};
// Notifications are WS-BaseNotification's; a GetRulesResponse holds the analytics service's
// tan:Rule.
const char kNotificationSchema[] = "http://docs.oasis-open.org/wsn/b-2";
const char kAnalyticsService[] = "http://www.onvif.org/ver20/analytics/wsdl";

struct QName {
    std::string uri, local, prefix;
};

// Expat gives one, two or three parts: a bare local name when there is no namespace, uri and local
// for a default namespace, and all three for a prefixed name. The frame element written as
// tt:Frame yields local "Frame" and prefix "tt".
QName splitName(const char* name) {
    QName q;
    const char* first = std::strchr(name, kSeparator);
    if (first == nullptr) {
        q.local = name;
        return q;
    }
    q.uri.assign(name, first);
    const char* second = std::strchr(first + 1, kSeparator);
    if (second == nullptr) {
        q.local = first + 1;
    } else {
        q.local.assign(first + 1, second);
        q.prefix = second + 1;
    }
    return q;
}

// Decides by namespace URI, not by prefix, so a stream may bind any prefix it likes. The same
// local name can differ by namespace: "Message" in the notification schema is Other, while in
// kOnvifSchema it is OnvifTag::Message.
OnvifTag tagOf(const QName& q) {
    if (q.uri == kNotificationSchema) {
        if (q.local == "NotificationMessage") return OnvifTag::NotificationMessage;
        return q.local == "Topic" ? OnvifTag::Topic : OnvifTag::Other;
    }
    if (q.uri == kAnalyticsService) return q.local == "Rule" ? OnvifTag::Rule : OnvifTag::Other;
    if (q.uri != kOnvifSchema) return OnvifTag::Other;
    for (const TagName& t : kTags) {
        if (q.local == t.local) return t.tag;
    }
    return OnvifTag::Other;
}

// Both tags open a frame, except that startElement sends a Message met during an active event
// elsewhere.
bool isFrameTag(OnvifTag tag) { return tag == OnvifTag::Frame || tag == OnvifTag::Message; }

}  // namespace

const char kOnvifSchema[] = "http://www.onvif.org/ver10/schema";
const char kOnvifDoctypeRefused[] =
    "a document type declaration (metadata streams have none; the reader refuses it)";

// Keeps a missing attribute, shown as (none), distinct from an empty one, shown as a pair of
// quotes. Text cut at the limit of 48 ends in three dots inside the quotes.
std::string shownValue(const char* value) {
    if (value == nullptr) return "(none)";
    const std::string text(value);
    const std::string kept = cutToCharacters(text, 48);
    return "\"" + kept + (kept.size() < text.size() ? "...\"" : "\"");
}

std::string objectPlace(int32_t id) { return "tt:Object ObjectId " + std::to_string(id) + ": "; }

// ---- the parser ----------------------------------------------------------------------------

void OnvifParse::start(uint64_t at, const std::string& prologue) {
    // Frees any earlier parser and drops its half-read state, so start() can be called again to
    // resume elsewhere. Whatever resumeAncestors() is to supply for the prologue must be fetched
    // before this.
    end();
    parser_ = XML_ParserCreateNS(nullptr, kSeparator);
    if (parser_ == nullptr) throw std::bad_alloc();
    // Makes expat add the prefix as a third part of each name, which openElements_ needs to
    // rebuild names such as tt:Frame.
    XML_SetReturnNSTriplet(parser_, 1);
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, onStart, onEnd);
    XML_SetCharacterDataHandler(parser_, onText);
    XML_SetStartDoctypeDeclHandler(parser_, onDoctype);
    XML_SetNamespaceDeclHandler(parser_, onNamespaceStart, onNamespaceEnd);
    // The Expand form receives tokens with no handler of their own, such as comments, without
    // turning off the expansion of internal entities.
    XML_SetDefaultHandlerExpand(parser_, onOther);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    // The offsets and cleared stacks must be in place before the prologue is parsed below: its
    // start tags run the same handlers, which call absolute() and fill depth_, tags_ and
    // openElements_.
    parserStart_ = at;
    prologueLength_ = prologue.size();
    lastEvent_ = at;
    parsedTo_ = at;
    depth_ = 0;
    documentEnded_ = false;
    ownFault_ = OnvifFault{};
    openElements_.clear();
    namespaces_.clear();
    if (!prologue.empty()) {
        XML_Parse(parser_, prologue.data(), static_cast<int>(prologue.size()), XML_FALSE);
    }
}

// Can be called twice, since parser_ is null after the first call. openElements_ and
// frameAncestors_ survive, but frame_ does not, so resumeAncestors() asked afterwards no longer
// knows that a frame was cut short.
void OnvifParse::end() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
    parser_ = nullptr;
    frame_ = FrameState{};
    object_ = ObjectState{};
    rule_ = RuleState{};
    ruleSet_ = RuleSetState{};
    looseRules_ = OnvifRuleSet{};
    looseRulesSeen_ = false;
    event_ = EventState{};
    tags_.clear();
}

// bytes points at the byte at offset from, and to is one past the last. start() must have run, and
// the length has to fit an int.
OnvifParse::Outcome OnvifParse::read(const char* bytes, uint64_t from, uint64_t to) {
    // Bytes after the last finished token are counted again, as expat has to look at them once
    // more. With parsedTo_ at 100, reading 150 to 200 adds 100 and not 50.
    work_ += to - std::min(parsedTo_, from);
    if (XML_Parse(parser_, bytes, static_cast<int>(to - from), XML_FALSE) == XML_STATUS_OK) {
        return Outcome::Read;
    }
    // endDocument() stops expat on purpose, which makes XML_Parse report an error too;
    // documentEnded_ tells that stop from a real failure.
    return documentEnded_ ? Outcome::DocumentEnded : Outcome::Failed;
}

uint64_t OnvifParse::failedAt() const { return here(); }

// A fault noted by stop() goes first, because expat itself would then report only that parsing was
// aborted. Otherwise the text comes from parser_, so ask before end() frees it.
OnvifFault OnvifParse::fault() const {
    if (ownFault_.code != KXF_OK) return ownFault_;
    return OnvifFault{KXF_ERR_SYNTAX,
                      std::string("malformed XML: ") + XML_ErrorString(XML_GetErrorCode(parser_))};
}

// XML_FALSE makes the stop final: this parser cannot be resumed, and reading on takes a new
// start(). Expat may still deliver a few handler calls already due after this returns.
void OnvifParse::stop(int code, const char* message) {
    ownFault_.note(code, message);
    if (parser_ != nullptr) XML_StopParser(parser_, XML_FALSE);
}

// While a frame is open, this leaves out the frame and everything inside it, so a resumed parse
// stands just outside a frame. Between frames it gives every open element, outermost first.
std::vector<std::string> OnvifParse::resumeAncestors() const {
    return frame_.active ? frameAncestors_ : openElements_;
}

// Maps expat's index, which counts the prologue's bytes too, to an offset in the stream. With
// parserStart_ 1000 and a prologue of 40 bytes, index 65 is 1025, while index 10 lies in the
// prologue and gives 1000. A negative index, expat's sign for no position, also gives the start.
uint64_t OnvifParse::absolute(XML_Index index) const {
    const uint64_t i = index < 0 ? 0 : static_cast<uint64_t>(index);
    return i < prologueLength_ ? parserStart_ : parserStart_ + (i - prologueLength_);
}

// ---- expat's handlers ----------------------------------------------------------------------

// The scan stops at a document type declaration before expat sees it; this stays for one the
// scan would miss.
void OnvifParse::onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<OnvifParse*>(user)->stop(KXF_ERR_LIMIT, kOnvifDoctypeRefused);
}

void OnvifParse::onNamespaceStart(void* user, const XML_Char* prefix, const XML_Char* uri) {
    static_cast<OnvifParse*>(user)->addNamespace(prefix, uri);
}

void OnvifParse::onNamespaceEnd(void* user, const XML_Char* prefix) {
    static_cast<OnvifParse*>(user)->removeNamespace(prefix);
}

// Without this, comments and processing instructions would not move parsedTo_, and read() would
// count their bytes again.
void OnvifParse::onOther(void* user, const XML_Char*, int) {
    static_cast<OnvifParse*>(user)->tokenRead();
}

void OnvifParse::onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<OnvifParse*>(user);
    self->tokenRead();
    self->guardedEvent([&] { self->startElement(name, attributes); });
}

void OnvifParse::onEnd(void* user, const XML_Char*) {
    auto* self = static_cast<OnvifParse*>(user);
    self->tokenRead();
    self->guardedEvent([&] { self->endElement(); });
}

void OnvifParse::onText(void* user, const XML_Char* text, int length) {
    auto* self = static_cast<OnvifParse*>(user);
    self->tokenRead();
    self->appendText(text, length);
}

// No exception may cross expat's C frames.
template <typename Event>
void OnvifParse::guardedEvent(Event event) {
    try {
        event();
    } catch (const std::bad_alloc&) {
        stop(KXF_ERR_MEMORY, "out of memory");
    } catch (...) {
        stop(KXF_ERR_ARGUMENT, "internal error");
    }
}

// Where each token expat reads ends, for work().
void OnvifParse::tokenRead() {
    // The maximum keeps parsedTo_ from moving back; the prologue's tokens all map to parserStart_
    // and leave it alone.
    parsedTo_ = std::max(parsedTo_, absolute(XML_GetCurrentByteIndex(parser_) +
                                             XML_GetCurrentByteCount(parser_)));
}

// Expat may deliver one element's text in several pieces, so they are joined here. Text of exactly
// 4096 bytes passes; with 4000 held, a piece of 97 stops the parse before anything is appended.
void OnvifParse::appendText(const XML_Char* text, int length) {
    if (!capturing_) return;
    if (text_.size() + static_cast<size_t>(length) > KXF_ONVIF_MAX_TEXT) {
        stop(KXF_ERR_LIMIT, "an element's text longer than 4096 bytes (KXF_ONVIF_MAX_TEXT)");
        return;
    }
    text_.append(text, static_cast<size_t>(length));
}

// A null prefix is the default namespace and is stored as an empty string. Expat announces an
// element's declarations before its start tag, so they are already listed when startElement runs.
void OnvifParse::addNamespace(const XML_Char* prefix, const XML_Char* uri) {
    if (namespaces_.size() >= kMaxNamespaces) {
        stop(KXF_ERR_LIMIT, "more than 64 namespace declarations in scope");
        return;
    }
    namespaces_.emplace_back(prefix != nullptr ? prefix : "", uri != nullptr ? uri : "");
}

void OnvifParse::removeNamespace(const XML_Char* prefix) {
    const std::string name = prefix != nullptr ? prefix : "";
    // Searches from the back because an inner declaration hides an outer one: with tt bound to A
    // and then to B, closing the inner element removes B and leaves A. Testing i before the
    // decrement lets the unsigned index stop at zero.
    for (size_t i = namespaces_.size(); i-- > 0;) {
        if (namespaces_[i].first == name) {
            namespaces_.erase(namespaces_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// ---- elements ------------------------------------------------------------------------------

void OnvifParse::startElement(const char* name, const char** attributes) {
    // Set before anything else, as checkFrameSize() measures the frame up to this offset.
    lastEvent_ = here();
    if (++depth_ > KXF_ONVIF_MAX_DEPTH) {
        stop(KXF_ERR_LIMIT, "nested deeper than 64 elements (KXF_ONVIF_MAX_DEPTH)");
        return;
    }
    const QName q = splitName(name);
    const OnvifTag tag = tagOf(q);
    openElements_.push_back(q.prefix.empty() ? q.local : q.prefix + ":" + q.local);
    // Pushed before dispatch, so within the handlers ancestorTag(0) is this element and
    // ancestorTag(1) its parent.
    tags_.push_back(tag);
    // Only the handlers below turn capturing on again, so a child element discards its parent's
    // text. For a Type holding "Hu", a child and then "man", both parts are lost, and endType()
    // finds capturing_ off and adds nothing.
    capturing_ = false;
    text_.clear();
    // Read before the frame test because a layout counts both inside and outside frames.
    if (tag == OnvifTag::CellLayout) readLayout(attributes);
    if (frame_.active) {
        checkFrameSize();
        startFrameElement(tag, attributes);
    } else if (isFrameTag(tag) && !event_.active) {
        startFrame(attributes);
    } else {
        startOutsideFrame(tag, attributes);
    }
}

// An element inside a frame.
void OnvifParse::startFrameElement(OnvifTag tag, const char** attributes) {
    OnvifTransformation& transformation = frame_.value.transformation;
    switch (tag) {
        case OnvifTag::Translate:
            if (inFramesTransformation()) {
                readPair("tt:Translate", attributes, transformation.translateX,
                         transformation.translateY);
            }
            break;
        case OnvifTag::Scale:
            if (inFramesTransformation()) {
                readPair("tt:Scale", attributes, transformation.scaleX, transformation.scaleY);
            }
            break;
        case OnvifTag::Object: startObject(attributes); break;
        case OnvifTag::BoundingBox: readBox(attributes); break;
        // Clears the previous candidate, so one without a Type cannot inherit the last one's type.
        case OnvifTag::ClassCandidate: object_.pending = OnvifCandidate{}; break;
        case OnvifTag::Type: startType(attributes); break;
        case OnvifTag::Likelihood:
        // Text is gathered only within an object whose id could be read.
        case OnvifTag::PlateNumber: capturing_ = object_.active; break;
        case OnvifTag::SimpleItem: readSimpleItem(attributes); break;
        default: break;
    }
}

void OnvifParse::endElement() {
    lastEvent_ = here();
    const OnvifTag tag = tags_.empty() ? OnvifTag::Other : tags_.back();
    if (frame_.active) {
        endFrameElement(tag);
        // The depth test lets only the tag that opened the frame close it. If the frame opened at
        // depth 3, a Message nested at depth 5 ends without ending the frame.
        if (isFrameTag(tag) && depth_ == frame_.depth) endFrame();
        checkFrameSize();
    } else {
        endOutsideFrame(tag);
    }
    // The stacks and text_ are unwound only after the end handlers, which still need the ending
    // element on top and its text in place.
    --depth_;
    if (!tags_.empty()) tags_.pop_back();
    if (!openElements_.empty()) openElements_.pop_back();
    capturing_ = false;
    text_.clear();
    if (depth_ == 0) endDocument();
}

void OnvifParse::endFrameElement(OnvifTag tag) {
    switch (tag) {
        case OnvifTag::Type: endType(); break;
        case OnvifTag::Likelihood: endLikelihood(); break;
        case OnvifTag::PlateNumber:
            if (object_.active) object_.value.plate = text_;
            break;
        case OnvifTag::ClassCandidate: endCandidate(); break;
        case OnvifTag::Object: endObject(); break;
        default: break;
    }
}

void OnvifParse::checkFrameSize() {
    // Both offsets are token starts, so the size runs from the frame's start tag to the latest
    // tag. Exactly the limit is allowed.
    if (frame_.active && lastEvent_ - frame_.value.start > KXF_ONVIF_MAX_FRAME_BYTES) {
        stop(KXF_ERR_LIMIT, "a tt:Frame larger than 1 MiB (KXF_ONVIF_MAX_FRAME_BYTES)");
    }
}

void OnvifParse::endDocument() {
    // Rules gathered in looseRules_ are handed over before the reset, and only if some were seen.
    if (looseRulesSeen_) records_.endRules(looseRules_);
    looseRules_ = OnvifRuleSet{};
    looseRulesSeen_ = false;
    documentEnded_ = true;
    // The offset just past the root's end tag. Stopping here keeps expat from treating the next
    // document's bytes as junk after the root.
    documentEnd_ = absolute(XML_GetCurrentByteIndex(parser_) + XML_GetCurrentByteCount(parser_));
    XML_StopParser(parser_, XML_FALSE);
}

// The element `n` levels up from the one being read (0 is that element).
OnvifTag OnvifParse::ancestorTag(size_t n) const {
    // With Frame, Object, Class and Type open, n of 1 gives Class and 3 gives Frame; 4 is past the
    // root and gives Other.
    return tags_.size() > n ? tags_[tags_.size() - 1 - n] : OnvifTag::Other;
}

// The boxes' transformation is the frame's own: a tt:CellLayout has one too, for its cells.
bool OnvifParse::inFramesTransformation() const {
    // Frame, Transformation, Translate passes. With CellLayout in the Frame's place the
    // grandparent is no frame tag, so the cells' scale cannot overwrite the boxes' one.
    return ancestorTag(1) == OnvifTag::Transformation && isFrameTag(ancestorTag(2));
}

// ---- the frame and its objects -------------------------------------------------------------

void OnvifParse::startFrame(const char** attributes) {
    frame_ = FrameState{};
    frame_.active = true;
    frame_.depth = depth_;
    frame_.value.start = here();
    // startElement has already pushed the frame's own name, so the last entry is left out.
    frameAncestors_.assign(openElements_.begin(), openElements_.end() - 1);
    records_.startFrame();
    object_ = ObjectState{};
    const char* time = attribute(attributes, "UtcTime");
    if (time == nullptr || !parseUtcTime(time, frame_.value.utc)) {
        frameFault(KXF_ERR_SCHEMA, "tt:Frame UtcTime " + shownValue(time) +
                                       " is not a date and time such as 2024-05-01T12:00:00.040Z");
        return;
    }
    frame_.value.utcText = time;
}

void OnvifParse::endFrame() {
    records_.endFrame(frame_.value);
    frame_ = FrameState{};
}

void OnvifParse::readPair(const char* element, const char** attributes, double& x, double& y) {
    // Both numbers go into locals first, so x="0.5" with a bad y leaves the earlier translation or
    // scale whole instead of half changed.
    double a = 0, b = 0;
    const char* textX = attribute(attributes, "x");
    const char* textY = attribute(attributes, "y");
    if (!parseNumber(textX, a) || !parseNumber(textY, b)) {
        frameFault(KXF_ERR_SCHEMA, std::string("tt:Transformation's ") + element + " x " +
                                       shownValue(textX) + " y " + shownValue(textY) +
                                       ": x and y must be numbers");
        return;
    }
    x = a;
    y = b;
}

void OnvifParse::readLayout(const char** attributes) {
    int64_t rows = 0, cols = 0;
    const char* rowsText = attribute(attributes, "Rows");
    const char* colsText = attribute(attributes, "Columns");
    if (!parseInteger(rowsText, 1, kMaxCellSide, rows) ||
        !parseInteger(colsText, 1, kMaxCellSide, cols)) {
        // A bad layout is reported only when a frame is there to blame; outside one it is skipped.
        // Either way records_ is not given a new layout.
        if (frame_.active) {
            frameFault(KXF_ERR_RANGE, "tt:CellLayout Columns " + shownValue(colsText) + " Rows " +
                                          shownValue(rowsText) +
                                          ": both must be integers from 1 to 1024");
        }
        return;
    }
    records_.setCellLayout(static_cast<int32_t>(rows), static_cast<int32_t>(cols));
}

void OnvifParse::startObject(const char** attributes) {
    // Reset before the id is read: if the id is bad, active stays false, and the object's box,
    // types and plate are passed over until endObject() returns early.
    object_ = ObjectState{};
    int64_t id = 0;
    const char* text = attribute(attributes, "ObjectId");
    if (!parseInteger(text, INT32_MIN, INT32_MAX, id)) {
        frameFault(KXF_ERR_RANGE, "tt:Object ObjectId " + shownValue(text) +
                                      " is not an integer from -2147483648 to 2147483647");
        return;
    }
    object_.active = true;
    object_.value.id = static_cast<int32_t>(id);
}

void OnvifParse::readBox(const char** attributes) {
    if (!object_.active) return;
    // All four sides are read before the object is touched, so one bad side leaves hasBox and any
    // earlier box as they were. A later good box in the same object replaces the earlier one.
    double v[4];
    const char* names[] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        const char* text = attribute(attributes, names[i]);
        if (!parseNumber(text, v[i])) {
            frameFault(KXF_ERR_SCHEMA, currentObjectPlace() + "tt:BoundingBox " + names[i] + " " +
                                           shownValue(text) + " is not a finite number (left, "
                                           "top, right and bottom are needed)");
            return;
        }
    }
    OnvifObject& object = object_.value;
    object.hasBox = true;
    object.left = v[0], object.top = v[1], object.right = v[2], object.bottom = v[3];
}

// tt:Class/tt:Type carries its likelihood as an attribute; tt:ClassCandidate/tt:Type does not.
void OnvifParse::startType(const char** attributes) {
    const OnvifTag parent = ancestorTag(1);
    if (!object_.active || (parent != OnvifTag::Class && parent != OnvifTag::ClassCandidate)) {
        return;
    }
    // Has to be set here, after startElement has switched capturing off for the new element.
    capturing_ = true;
    if (parent == OnvifTag::Class) {
        double likelihood = 0;
        const char* value = attribute(attributes, "Likelihood");
        // An absent Likelihood counts as 0 and is no fault.
        if (value != nullptr && !parseNumber(value, likelihood)) {
            frameFault(KXF_ERR_SCHEMA, currentObjectPlace() + "tt:Type Likelihood " +
                                           shownValue(value) + " is not a number");
        }
        // Only under Class is the pending candidate replaced. Under ClassCandidate the Likelihood
        // element may come before the Type, and a reset here would lose it.
        object_.pending = OnvifCandidate{std::string(), likelihood};
    }
}

void OnvifParse::endType() {
    if (!capturing_) return;
    object_.pending.type = trimmed(text_);
    // Under Class the type completes the candidate. Under ClassCandidate it waits in pending for
    // endCandidate(), as a Likelihood may still follow. A type that is blank after trimming is not
    // added.
    if (ancestorTag(1) == OnvifTag::Class && !object_.pending.type.empty()) {
        object_.value.candidates.push_back(object_.pending);
    }
}

void OnvifParse::endLikelihood() {
    // A Likelihood element counts only directly under ClassCandidate; under Class the value is an
    // attribute of Type.
    if (!capturing_ || ancestorTag(1) != OnvifTag::ClassCandidate) return;
    if (!parseNumber(text_.c_str(), object_.pending.likelihood)) {
        frameFault(KXF_ERR_SCHEMA, currentObjectPlace() + "tt:Likelihood " +
                                       shownValue(text_.c_str()) + " is not a number");
    }
}

void OnvifParse::endCandidate() {
    if (object_.active && !object_.pending.type.empty()) {
        object_.value.candidates.push_back(object_.pending);
    }
}

void OnvifParse::readSimpleItem(const char** attributes) {
    const char* name = attribute(attributes, "Name");
    // The name must match exactly, case included; other items in a frame are ignored.
    if (name == nullptr || std::strcmp(name, "ActiveCells") != 0) return;
    records_.addActiveCells(attribute(attributes, "Value"), frame_.value);
}

void OnvifParse::endObject() {
    if (!object_.active) return;
    // The object is moved out and object_ reset before records_ sees it, so no object counts as
    // open during addObject() and currentObjectPlace() is empty there.
    const OnvifObject done = std::move(object_.value);
    object_ = ObjectState{};
    records_.addObject(done, frame_.value);
}

// For messages about the object being read; empty outside one.
std::string OnvifParse::currentObjectPlace() const {
    return object_.active ? objectPlace(object_.value.id) : std::string();
}

}  // namespace kxfeed
