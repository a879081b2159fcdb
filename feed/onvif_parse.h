#pragma once

// The ONVIF reader's XML handlers: expat's events read into a plain description of the frame and
// of each object in it, handed to the records as each ends. The parser is told where its bytes
// lie in the stream, so that every offset it reports is the stream's.

#include "kestrix_feed.h"

#include <expat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kxfeed {

class OnvifRecords;
// The elements the handlers know by name; listed where they are read.
enum class OnvifTag : uint8_t;

// The first fault found; those after it are not reported.
struct OnvifFault {
    int code = KXF_OK;
    std::string message;

    void note(int faultCode, const std::string& text) {
        if (code != KXF_OK) return;
        code = faultCode;
        message = text;
    }
};

struct OnvifTransformation {
    double scaleX = 1, scaleY = 1, translateX = 0, translateY = 0;
};

struct OnvifCandidate {
    std::string type;
    double likelihood = 0;
};

// A tt:Object as the stream gives it: ONVIF's normalised box, before any transformation.
struct OnvifObject {
    int32_t id = 0;
    bool hasBox = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    std::vector<OnvifCandidate> candidates;
    std::string plate;
};

// A tt:Frame (or tt:Message) being read.
struct OnvifFrame {
    uint64_t start = 0; // stream offset of its start tag, where its fault is reported
    double utc = 0;
    std::string utcText;
    OnvifTransformation transformation; // the frame's own, for its boxes
    OnvifFault fault;                   // a frame with a fault is reported, not handed out
};

// A tt:Rule's geometry as the document gives it: ONVIF's normalised points, y up.
struct OnvifRule {
    enum class Kind { None, Field, Segments };
    std::string name;
    Kind kind = Kind::None;
    std::vector<std::pair<double, double>> points;
    std::string direction; // a line's "Direction" item
    uint64_t start = 0;    // stream offset of its start tag
};

// The rules of one tt:RuleEngineConfiguration (or of one document's loose rules).
struct OnvifRuleSet {
    uint64_t start = 0;
    std::vector<OnvifRule> rules;
    OnvifFault fault;
};

// A wsnt:NotificationMessage: its topic, and the rule and time of its tt:Message.
struct OnvifEvent {
    std::string topic;
    std::string rule;
    OnvifFrame message; // start, UtcTime and fault, stamped as a frame's
    bool hasMessage = false;
};

// Prefix and URI of each namespace declaration in scope, outermost first.
using OnvifNamespaces = std::vector<std::pair<std::string, std::string>>;

extern const char kOnvifSchema[];
// Metadata streams have no document type; refusing it rules out entity expansion.
extern const char kOnvifDoctypeRefused[];

// An attribute's value as the stream gives it, quoted and cut short for a message.
std::string shownValue(const char* value);
// "tt:Object ObjectId 3: ", the start of a message about that object.
std::string objectPlace(int32_t id);

class OnvifParse {
public:
    enum class Outcome { Read, DocumentEnded, Failed };

    // 'records' belongs to the reader and outlives the parse.
    explicit OnvifParse(OnvifRecords& records) : records_(records) {}
    ~OnvifParse() { end(); }
    OnvifParse(const OnvifParse&) = delete;
    OnvifParse& operator=(const OnvifParse&) = delete;

    // A new parser for the bytes from stream offset `at` on; it reads `prologue` first (elements
    // opened again after a fault), whose bytes count as lying at `at`.
    void start(uint64_t at, const std::string& prologue);
    // Frees the parser and drops the frame being read; the namespaces stay until the next start.
    void end();
    bool running() const { return parser_ != nullptr; }

    // Hands the parser the bytes of stream offsets from..to, found at `bytes`.
    Outcome read(const char* bytes, uint64_t from, uint64_t to);
    // After DocumentEnded: the offset just past the root element's end tag.
    uint64_t documentEnd() const { return documentEnd_; }
    // After Failed: the offset where the parser stopped.
    uint64_t failedAt() const;
    // The fault that stopped the parser: ours if one was noted, else expat's.
    OnvifFault fault() const;
    // Stops the parser with a fault of ours.
    void stop(int code, const char* message);

    // The elements to open again after a fault: those the frame stood in, else all open ones.
    std::vector<std::string> resumeAncestors() const;
    const OnvifNamespaces& namespaces() const { return namespaces_; }
    // Where the parser last reported an element, to bound a frame or token.
    uint64_t lastEvent() const { return lastEvent_; }
    // The bytes the parser was made to read in all, those of a token read unfinished counted
    // again at each call.
    uint64_t work() const { return work_; }

private:
    struct ObjectState {
        bool active = false;
        OnvifObject value;
        OnvifCandidate pending; // of a ClassCandidate being read
    };
    struct FrameState {
        bool active = false;
        int depth = 0;
        OnvifFrame value;
    };
    struct RuleState {
        bool active = false;
        std::string item;    // the Name of the tt:ElementItem being read
        bool points = false; // in the item's tt:Polygon or tt:Polyline
        OnvifRule value;
    };
    struct RuleSetState {
        bool active = false; // in a tt:RuleEngineConfiguration
        OnvifRuleSet value;
    };
    struct EventState {
        bool active = false; // in a wsnt:NotificationMessage
        bool inMessage = false;
        OnvifEvent value;
    };

    static void onStart(void* user, const XML_Char* name, const XML_Char** attributes);
    static void onEnd(void* user, const XML_Char* name);
    static void onText(void* user, const XML_Char* text, int length);
    static void onOther(void* user, const XML_Char* text, int length);
    static void onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int);
    static void onNamespaceStart(void* user, const XML_Char* prefix, const XML_Char* uri);
    static void onNamespaceEnd(void* user, const XML_Char* prefix);
    template <typename Event>
    void guardedEvent(Event event);

    uint64_t absolute(XML_Index index) const;
    uint64_t here() const { return absolute(XML_GetCurrentByteIndex(parser_)); }
    void tokenRead();
    void appendText(const XML_Char* text, int length);
    void addNamespace(const XML_Char* prefix, const XML_Char* uri);
    void removeNamespace(const XML_Char* prefix);

    void startElement(const char* name, const char** attributes);
    void startFrameElement(OnvifTag tag, const char** attributes);
    void endElement();
    void endFrameElement(OnvifTag tag);
    void endDocument();
    void checkFrameSize();
    OnvifTag ancestorTag(size_t n) const;
    bool inFramesTransformation() const;

    void startFrame(const char** attributes);
    void endFrame();
    void readPair(const char* element, const char** attributes, double& x, double& y);
    void readLayout(const char** attributes);
    void startObject(const char** attributes);
    void readBox(const char** attributes);
    void startType(const char** attributes);
    void endType();
    void endLikelihood();
    void endCandidate();
    void readSimpleItem(const char** attributes);
    void endObject();
    std::string currentObjectPlace() const;

    // Rules and events, outside frames: onvif_parse_rules.cpp.
    void startOutsideFrame(OnvifTag tag, const char** attributes);
    void endOutsideFrame(OnvifTag tag);
    void startRule(const char** attributes);
    void startPoints(OnvifRule::Kind kind);
    void readPoint(const char** attributes);
    void endRule();
    void endRuleSet();
    void startNotification();
    void startEventMessage(const char** attributes);
    void readOutsideSimpleItem(const char** attributes);
    void endNotification();
    void ruleFault(int code, const std::string& message);
    OnvifRuleSet& ruleSetOfRule() { return ruleSet_.active ? ruleSet_.value : looseRules_; }
    void frameFault(int code, const std::string& message) { frame_.value.fault.note(code, message); }

    OnvifRecords& records_;

    // The parser, and where its bytes lie: those of a prologue count as lying at parserStart_.
    XML_Parser parser_ = nullptr;
    uint64_t parserStart_ = 0;
    size_t prologueLength_ = 0;
    OnvifFault ownFault_;
    bool documentEnded_ = false;
    uint64_t documentEnd_ = 0;
    uint64_t lastEvent_ = 0;
    // Where the last token the parser reported ends, and the work so far (see work()).
    uint64_t parsedTo_ = 0;
    uint64_t work_ = 0;

    // The document: open elements as written and as tags, namespaces in scope, captured text.
    int depth_ = 0;
    std::vector<std::string> openElements_, frameAncestors_;
    std::vector<OnvifTag> tags_;
    OnvifNamespaces namespaces_;
    bool capturing_ = false;
    std::string text_;

    FrameState frame_;
    ObjectState object_;
    RuleState rule_;
    RuleSetState ruleSet_;
    OnvifRuleSet looseRules_; // tt:Rules outside a tt:RuleEngineConfiguration
    bool looseRulesSeen_ = false;
    EventState event_;
};

}  // namespace kxfeed
