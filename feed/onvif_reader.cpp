// ONVIF analytics metadata streams to batches, one per tt:Frame, read as the bytes arrive.

#include "api_guard.h"
#include "box_mapping.h" // decimal
#include "cell_bitmap.h"
#include "onvif_parser_work.h"
#include "reader_sink.h"
#include "reader_style.h"
#include "record_builder.h"
#include "utc_time.h"
#include "utf8_text.h"
#include "xml_token_bounds.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace kxfeed;

namespace {

const char kOnvifSchema[] = "http://www.onvif.org/ver10/schema";
// Expat hands names as "uri SEP local SEP prefix".
constexpr char kSeparator = '\x01';
// Bytes read at a time, so that the frame bound is checked as a stream grows.
constexpr size_t kSlice = 64 * 1024;
// Whole tokens are handed to expat once this many are scanned, or the bytes so far are.
constexpr size_t kHandOver = 4096;
constexpr size_t kMaxNamespaces = 64;
// Metadata streams have no document type; refusing it rules out entity expansion.
const char kDoctypeRefused[] =
    "a document type declaration (metadata streams have none; the reader refuses it)";
constexpr int32_t kMaxCellSide = 1024;

enum class Tag {
    Other, Frame, Message, Transformation, Translate, Scale, Object, BoundingBox, Class,
    ClassCandidate, Type, Likelihood, PlateNumber, VehicleInfo, CellLayout, SimpleItem
};

struct TagName {
    const char* local;
    Tag tag;
};
const TagName kTags[] = {
    {"Frame", Tag::Frame},           {"Message", Tag::Message},
    {"Transformation", Tag::Transformation}, {"Translate", Tag::Translate},
    {"Scale", Tag::Scale},           {"Object", Tag::Object},
    {"BoundingBox", Tag::BoundingBox}, {"Class", Tag::Class},
    {"ClassCandidate", Tag::ClassCandidate}, {"Type", Tag::Type},
    {"Likelihood", Tag::Likelihood}, {"PlateNumber", Tag::PlateNumber},
    {"VehicleInfo", Tag::VehicleInfo}, {"CellLayout", Tag::CellLayout},
    {"SimpleItem", Tag::SimpleItem}};

struct QName {
    std::string uri, local, prefix;
};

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

Tag tagOf(const QName& q) {
    if (q.uri != kOnvifSchema) return Tag::Other;
    for (const TagName& t : kTags) {
        if (q.local == t.local) return t.tag;
    }
    return Tag::Other;
}

const char* attribute(const char** attributes, const char* name) {
    for (size_t i = 0; attributes[i] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
    }
    return nullptr;
}

// A decimal number in the C locale's form whatever the host's locale.
bool parseNumber(const char* text, double& value) {
    if (text == nullptr) return false;
    while (*text == ' ') ++text;
    const char* end = text + std::strlen(text);
    while (end > text && end[-1] == ' ') --end;
    if (*text == '+') ++text;
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool parseInteger(const char* text, int64_t low, int64_t high, int64_t& value) {
    if (text == nullptr) return false;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

// An attribute's value as the stream gives it, quoted and cut short for a message.
std::string shown(const char* value) {
    if (value == nullptr) return "(none)";
    const std::string text(value);
    const std::string kept = cutToCharacters(text, 48);
    return "\"" + kept + (kept.size() < text.size() ? "...\"" : "\"");
}

struct Candidate {
    std::string type;
    double likelihood = 0;
};

struct ObjectState {
    bool active = false;
    int32_t id = 0;
    bool hasBox = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    std::vector<Candidate> candidates;
    Candidate pending; // of a ClassCandidate being read
    std::string plate;
};

struct FrameState {
    bool active = false;
    int depth = 0;
    int failure = KXF_OK;
    std::string failureMessage;
    uint64_t start = 0;
    double utc = 0;
    std::string utcText;
    double scaleX = 1, scaleY = 1, translateX = 0, translateY = 0;
};

// The class a type names, 0 for types the library has no class for.
uint8_t classOfType(const std::string& type) {
    if (type == "Face") return INTL_CLASS_FACE;
    if (type == "Human") return INTL_CLASS_BODY;
    // "Vehical" is the spelling of the first schema version.
    if (type == "Vehicle" || type == "Vehical" || type == "LicensePlate") return INTL_CLASS_TRAFFIC;
    return 0;
}

}  // namespace

struct kxf_onvif_reader {
    kxf_onvif_reader(const kxf_sink& s, const kxf_clock& c) : sink(s), clock(c) {
        batch.reset(new kxf_batch());
    }
    ~kxf_onvif_reader() { freeParser(); }

    // ---- the byte stream -------------------------------------------------------------------

    int feed(const char* bytes, size_t length) {
        lastError = KXF_OK;
        while (length > 0) {
            const size_t n = std::min(length, kSlice);
            pending.append(bytes, n);
            bytes += n;
            length -= n;
            readPending();
        }
        return lastError;
    }

    uint64_t pendingEnd() const { return pendingAt + pending.size(); }
    const char* bytesAt(uint64_t offset) const { return pending.data() + (offset - pendingAt); }

    void readPending() {
        while (readFrom < pendingEnd()) {
            if (resyncing) {
                if (!resync()) break;
                continue;
            }
            if (parser == nullptr && !startDocument()) break;
            if (!parseTokens()) break;
        }
        dropRead();
    }

    // The bytes before readFrom go, now and then, so that each is moved a bounded number of times.
    void dropRead() {
        const size_t done = static_cast<size_t>(readFrom - pendingAt);
        if (done < kSlice || done < pending.size() / 2) return;
        pending.erase(0, done);
        pendingAt = readFrom;
    }

    // Expat wants the XML declaration first: white space between documents goes.
    bool startDocument() {
        while (readFrom < pendingEnd() && std::strchr(" \t\r\n", *bytesAt(readFrom)) != nullptr &&
               *bytesAt(readFrom) != '\0') {
            ++readFrom;
        }
        if (readFrom == pendingEnd()) return false;
        // Only white space lies between where the scan stood and here.
        if (tokens.at() < readFrom) tokens.restart(readFrom, 0);
        startParser(readFrom, std::string());
        return true;
    }

    // Scans on and hands expat whole tokens; false when the bytes so far are read.
    bool parseTokens() {
        for (;;) {
            const uint64_t end = pendingEnd();
            if (tokens.at() < end) tokens.read(bytesAt(tokens.at()), end - tokens.at());
            if (tokens.at() - lastEvent > KXF_ONVIF_MAX_FRAME_BYTES) {
                fail(KXF_ERR_LIMIT,
                     "a frame or token larger than 1 MiB (KXF_ONVIF_MAX_FRAME_BYTES)");
                parseFailed(readFrom, tokens.at());
                return true;
            }
            const uint64_t safe = tokens.safe();
            const bool scanned = tokens.at() == end;
            if (safe > readFrom && (scanned || safe - readFrom >= kHandOver ||
                                    tokens.doctype() != XmlTokenBounds::kNone)) {
                if (!parse(readFrom, safe)) return true;
            }
            if (tokens.doctype() != XmlTokenBounds::kNone) {
                fail(KXF_ERR_LIMIT, kDoctypeRefused);
                parseFailed(tokens.doctype(), tokens.doctype());
                return true;
            }
            if (scanned) return false;
        }
    }

    // Hands expat the bytes from..to; false when the parser has gone (its document ended, or
    // it failed).
    bool parse(uint64_t from, uint64_t to) {
        parserWork += to - std::min(parsedTo, from);
        const int n = static_cast<int>(to - from);
        if (XML_Parse(parser, bytesAt(from), n, XML_FALSE) == XML_STATUS_OK) {
            readFrom = to;
            return true;
        }
        if (documentEnded) {
            readFrom = std::clamp(documentEnd, from, to);
            freeParser();
            return false;
        }
        const uint64_t where = absolute(XML_GetCurrentByteIndex(parser));
        parseFailed(where, where);
        return false;
    }

    // Reports what stopped the parser, drops the frame and looks for the next frame from
    // `resumeFrom` on.
    void parseFailed(uint64_t where, uint64_t resumeFrom) {
        if (ownError == KXF_OK) {
            ownError = KXF_ERR_SYNTAX;
            ownMessage = std::string("malformed XML: ") + XML_ErrorString(XML_GetErrorCode(parser));
        }
        report(ownError, where, ownMessage);
        prologAncestors = frame.active ? frameAncestors : openElements;
        freeParser();
        resyncing = true;
        // The search starts at the error itself: a new document may be what broke the old one.
        readFrom = std::clamp(resumeFrom, pendingAt, pendingEnd());
    }

    // Finds the next document or frame start in the bytes from readFrom on; false when there
    // is none yet (the last few bytes are kept for a marker split across two pieces).
    bool resync() {
        const std::string_view window(bytesAt(readFrom),
                                      static_cast<size_t>(pendingEnd() - readFrom));
        bool frameStart = false;
        // Never where the last parser started: the same bytes would fail the same way.
        const size_t from =
            restartedAt != UINT64_MAX && restartedAt >= readFrom ? restartedAt - readFrom + 1 : 0;
        const size_t found = findRestart(window, from, frameStart);
        if (found == std::string::npos) {
            readFrom = pendingEnd() - std::min<size_t>(window.size(), 64);
            return false;
        }
        readFrom += found;
        restartedAt = readFrom;
        resyncing = false;
        if (frameStart) {
            const std::string prologue = resumePrologue();
            startParser(readFrom, prologue);
            tokens.restart(readFrom, static_cast<int>(std::max<size_t>(prologAncestors.size(), 1)));
        } else {
            tokens.restart(readFrom, 0);
        }
        return true;
    }

    size_t findRestart(std::string_view window, size_t from, bool& frameStart) const {
        size_t best = window.find("<?xml", from);
        frameStart = false;
        std::vector<std::string> prefixes{"tt"};
        for (const auto& ns : namespaces) {
            if (ns.second == kOnvifSchema) prefixes.push_back(ns.first);
        }
        for (const std::string& prefix : prefixes) {
            const std::string open = prefix.empty() ? "<" : "<" + prefix + ":";
            for (const char* local : {"MetadataStream", "Frame"}) {
                const std::string marker = open + local;
                for (size_t at = window.find(marker, from); at != std::string::npos;
                     at = window.find(marker, at + 1)) {
                    const size_t after = at + marker.size();
                    if (after >= window.size()) break;
                    if (std::strchr(" \t\r\n>/", window[after]) == nullptr) continue;
                    if (at < best || best == std::string::npos) {
                        best = at;
                        frameStart = std::strcmp(local, "Frame") == 0;
                    }
                    break;
                }
            }
        }
        return best;
    }

    // The elements a frame stood in, opened again with the namespaces in scope, so that the rest
    // of the document parses after a frame that broke. Without them, a root of our own.
    std::string resumePrologue() const {
        std::vector<std::string> elements = prologAncestors;
        if (elements.empty()) elements.push_back("kxf-resume");
        std::string text;
        for (size_t i = 0; i < elements.size(); ++i) {
            text += "<" + elements[i];
            if (i == 0) text += namespaceAttributes();
            text += ">";
        }
        return text;
    }

    std::string namespaceAttributes() const {
        std::string text;
        for (const auto& ns : namespaces) {
            text += ns.first.empty() ? " xmlns=\"" : " xmlns:" + ns.first + "=\"";
            text += escapedAttribute(ns.second) + "\"";
        }
        return text;
    }

    // A namespace name as expat handed it, decoded: written back into the prologue, escaped.
    static std::string escapedAttribute(const std::string& value) {
        std::string text;
        for (char c : value) {
            if (c == '&') text += "&amp;";
            else if (c == '<') text += "&lt;";
            else if (c == '"') text += "&quot;";
            else text += c;
        }
        return text;
    }

    // ---- the parser ------------------------------------------------------------------------

    void startParser(uint64_t at, const std::string& prologue) {
        freeParser();
        parser = XML_ParserCreateNS(nullptr, kSeparator);
        if (parser == nullptr) throw std::bad_alloc();
        XML_SetReturnNSTriplet(parser, 1);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetStartDoctypeDeclHandler(parser, onDoctype);
        XML_SetNamespaceDeclHandler(parser, onNamespaceStart, onNamespaceEnd);
        XML_SetDefaultHandlerExpand(parser, onOther);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        parserStart = at;
        prologueLength = prologue.size();
        lastEvent = at;
        parsedTo = at;
        depth = 0;
        documentEnded = false;
        ownError = KXF_OK;
        openElements.clear();
        namespaces.clear();
        if (!prologue.empty()) {
            XML_Parse(parser, prologue.data(), static_cast<int>(prologue.size()), XML_FALSE);
        }
    }

    void freeParser() {
        if (parser != nullptr) XML_ParserFree(parser);
        parser = nullptr;
        frame = FrameState{};
        object = ObjectState{};
        tags.clear();
    }

    uint64_t absolute(XML_Index index) const {
        const uint64_t i = index < 0 ? 0 : static_cast<uint64_t>(index);
        return i < prologueLength ? parserStart : parserStart + (i - prologueLength);
    }

    uint64_t here() const { return absolute(XML_GetCurrentByteIndex(parser)); }

    // Stops the parser with a code of ours.
    void fail(int code, const char* message) {
        if (ownError == KXF_OK) {
            ownError = code;
            ownMessage = message;
        }
        if (parser != nullptr) XML_StopParser(parser, XML_FALSE);
    }

    void report(int code, uint64_t where, const std::string& message) {
        lastError = code;
        sink.error(code, where, message);
    }

    // The scan stops at a document type declaration before expat sees it; this stays for one
    // the scan would miss.
    static void onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<kxf_onvif_reader*>(user)->fail(KXF_ERR_LIMIT, kDoctypeRefused);
    }

    static void onNamespaceStart(void* user, const XML_Char* prefix, const XML_Char* uri) {
        auto* self = static_cast<kxf_onvif_reader*>(user);
        if (self->namespaces.size() >= kMaxNamespaces) {
            self->fail(KXF_ERR_LIMIT, "more than 64 namespace declarations in scope");
            return;
        }
        self->namespaces.emplace_back(prefix != nullptr ? prefix : "", uri != nullptr ? uri : "");
    }

    static void onNamespaceEnd(void* user, const XML_Char* prefix) {
        auto& list = static_cast<kxf_onvif_reader*>(user)->namespaces;
        const std::string name = prefix != nullptr ? prefix : "";
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i].first == name) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Where each token expat reads ends, for parserWork.
    void tokenRead() {
        parsedTo = std::max(parsedTo, absolute(XML_GetCurrentByteIndex(parser) +
                                               XML_GetCurrentByteCount(parser)));
    }

    static void onOther(void* user, const XML_Char*, int) {
        static_cast<kxf_onvif_reader*>(user)->tokenRead();
    }

    static void onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
        static_cast<kxf_onvif_reader*>(user)->tokenRead();
        static_cast<kxf_onvif_reader*>(user)->guardedEvent([&](kxf_onvif_reader& self) {
            self.startElement(name, attributes);
        });
    }

    static void onEnd(void* user, const XML_Char*) {
        static_cast<kxf_onvif_reader*>(user)->tokenRead();
        static_cast<kxf_onvif_reader*>(user)->guardedEvent(
            [&](kxf_onvif_reader& self) { self.endElement(); });
    }

    static void onText(void* user, const XML_Char* text, int length) {
        auto* self = static_cast<kxf_onvif_reader*>(user);
        self->tokenRead();
        if (!self->capturing) return;
        if (self->text.size() + static_cast<size_t>(length) > KXF_ONVIF_MAX_TEXT) {
            self->fail(KXF_ERR_LIMIT, "an element's text longer than 4096 bytes (KXF_ONVIF_MAX_TEXT)");
            return;
        }
        self->text.append(text, static_cast<size_t>(length));
    }

    // No exception may cross expat's C frames.
    template <typename Event>
    void guardedEvent(Event event) {
        try {
            event(*this);
        } catch (const std::bad_alloc&) {
            fail(KXF_ERR_MEMORY, "out of memory");
        } catch (...) {
            fail(KXF_ERR_ARGUMENT, "internal error");
        }
    }

    // ---- elements --------------------------------------------------------------------------

    void startElement(const char* name, const char** attributes) {
        lastEvent = here();
        if (++depth > KXF_ONVIF_MAX_DEPTH) {
            fail(KXF_ERR_LIMIT, "nested deeper than 64 elements (KXF_ONVIF_MAX_DEPTH)");
            return;
        }
        const QName q = splitName(name);
        const Tag tag = tagOf(q);
        openElements.push_back(q.prefix.empty() ? q.local : q.prefix + ":" + q.local);
        tags.push_back(tag);
        capturing = false;
        text.clear();
        if (tag == Tag::CellLayout) readLayout(attributes);
        if (!frame.active) {
            if (tag == Tag::Frame || tag == Tag::Message) startFrame(attributes);
            return;
        }
        checkFrameSize();
        switch (tag) {
            case Tag::Translate:
                if (inFramesTransformation()) {
                    readPair("tt:Translate", attributes, frame.translateX, frame.translateY);
                }
                break;
            case Tag::Scale:
                if (inFramesTransformation()) {
                    readPair("tt:Scale", attributes, frame.scaleX, frame.scaleY);
                }
                break;
            case Tag::Object: startObject(attributes); break;
            case Tag::BoundingBox: readBox(attributes); break;
            case Tag::ClassCandidate: object.pending = Candidate{}; break;
            case Tag::Type: startType(attributes); break;
            case Tag::Likelihood:
            case Tag::PlateNumber: capturing = object.active; break;
            case Tag::SimpleItem: readSimpleItem(attributes); break;
            default: break;
        }
    }

    void endElement() {
        lastEvent = here();
        const Tag tag = tags.empty() ? Tag::Other : tags.back();
        if (frame.active) {
            switch (tag) {
                case Tag::Type: endType(); break;
                case Tag::Likelihood: endLikelihood(); break;
                case Tag::PlateNumber:
                    if (object.active) object.plate = text;
                    break;
                case Tag::ClassCandidate:
                    if (object.active && !object.pending.type.empty()) {
                        object.candidates.push_back(object.pending);
                    }
                    break;
                case Tag::Object: endObject(); break;
                default: break;
            }
            if ((tag == Tag::Frame || tag == Tag::Message) && depth == frame.depth) endFrame();
            checkFrameSize();
        }
        --depth;
        if (!tags.empty()) tags.pop_back();
        if (!openElements.empty()) openElements.pop_back();
        capturing = false;
        text.clear();
        if (depth == 0) endDocument();
    }

    void checkFrameSize() {
        if (frame.active && lastEvent - frame.start > KXF_ONVIF_MAX_FRAME_BYTES) {
            fail(KXF_ERR_LIMIT, "a tt:Frame larger than 1 MiB (KXF_ONVIF_MAX_FRAME_BYTES)");
        }
    }

    void endDocument() {
        documentEnded = true;
        documentEnd =
            absolute(XML_GetCurrentByteIndex(parser) + XML_GetCurrentByteCount(parser));
        XML_StopParser(parser, XML_FALSE);
    }

    void frameFailure(int code, const std::string& message) {
        if (frame.failure == KXF_OK) {
            frame.failure = code;
            frame.failureMessage = message;
        }
    }

    void startFrame(const char** attributes) {
        frame = FrameState{};
        frame.active = true;
        frame.depth = depth;
        frame.start = here();
        frameAncestors.assign(openElements.begin(), openElements.end() - 1);
        clearBatch(*batch);
        object = ObjectState{};
        const char* time = attribute(attributes, "UtcTime");
        if (time == nullptr || !parseUtcTime(time, frame.utc)) {
            frameFailure(KXF_ERR_SCHEMA, "tt:Frame UtcTime " + shown(time) +
                                             " is not a date and time such as 2024-05-01T12:00:00.040Z");
            return;
        }
        frame.utcText = time;
    }

    void endFrame() {
        uint32_t frameNo = 0, pts = 0;
        if (frame.failure == KXF_OK) stampOf(frame.utc, frameNo, pts);
        if (frame.failure != KXF_OK) {
            report(frame.failure, frame.start, frame.failureMessage);
        } else {
            sink.frame(*batch, frameNo, pts);
        }
        clearBatch(*batch);
        frame = FrameState{};
    }

    void stampOf(double utc, uint32_t& frameNo, uint32_t& pts) {
        if (clock.map != nullptr) {
            if (clock.map(clock.user, utc, &frameNo, &pts) != KXF_OK) {
                frameFailure(KXF_ERR_RANGE,
                             "the host's clock refused UtcTime " + shown(frame.utcText.c_str()));
            }
            return;
        }
        if (!originSet) {
            origin = clock.originUtc != 0 ? clock.originUtc : utc;
            originSet = true;
        }
        const double since = utc - origin;
        const double frames = std::round(since * clock.fps);
        if (!(since >= 0) || frames > 4294967295.0) {
            frameFailure(KXF_ERR_RANGE, "UtcTime " + shown(frame.utcText.c_str()) +
                                             " lies before the clock's origin, or 2^32 frames or "
                                             "more after it");
            return;
        }
        frameNo = static_cast<uint32_t>(frames);
        pts = kxf_pts_from_seconds(since);
    }

    void readPair(const char* element, const char** attributes, double& x, double& y) {
        double a = 0, b = 0;
        const char* textX = attribute(attributes, "x");
        const char* textY = attribute(attributes, "y");
        if (!parseNumber(textX, a) || !parseNumber(textY, b)) {
            frameFailure(KXF_ERR_SCHEMA, std::string("tt:Transformation's ") + element + " x " +
                                             shown(textX) + " y " + shown(textY) +
                                             ": x and y must be numbers");
            return;
        }
        x = a;
        y = b;
    }

    void readLayout(const char** attributes) {
        int64_t rows = 0, cols = 0;
        const char* rowsText = attribute(attributes, "Rows");
        const char* colsText = attribute(attributes, "Columns");
        if (!parseInteger(rowsText, 1, kMaxCellSide, rows) ||
            !parseInteger(colsText, 1, kMaxCellSide, cols)) {
            if (frame.active) {
                frameFailure(KXF_ERR_RANGE, "tt:CellLayout Columns " + shown(colsText) + " Rows " +
                                                shown(rowsText) + ": both must be integers from 1 to 1024");
            }
            return;
        }
        cellRows = static_cast<int32_t>(rows);
        cellCols = static_cast<int32_t>(cols);
    }

    void startObject(const char** attributes) {
        object = ObjectState{};
        int64_t id = 0;
        const char* text = attribute(attributes, "ObjectId");
        if (!parseInteger(text, INT32_MIN, INT32_MAX, id)) {
            frameFailure(KXF_ERR_RANGE, "tt:Object ObjectId " + shown(text) +
                                            " is not an integer from -2147483648 to 2147483647");
            return;
        }
        object.active = true;
        object.id = static_cast<int32_t>(id);
    }

    void readBox(const char** attributes) {
        if (!object.active) return;
        double v[4];
        const char* names[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i) {
            const char* text = attribute(attributes, names[i]);
            if (!parseNumber(text, v[i])) {
                frameFailure(KXF_ERR_SCHEMA, objectPlace() + "tt:BoundingBox " + names[i] + " " +
                                                 shown(text) + " is not a finite number (left, top, "
                                                 "right and bottom are needed)");
                return;
            }
        }
        object.hasBox = true;
        object.left = v[0], object.top = v[1], object.right = v[2], object.bottom = v[3];
    }

    Tag parentTag() const { return ancestorTag(1); }
    // The element `n` levels up from the one being read (0 is that element).
    Tag ancestorTag(size_t n) const {
        return tags.size() > n ? tags[tags.size() - 1 - n] : Tag::Other;
    }

    // The boxes' transformation is the frame's own: a tt:CellLayout has one too, for its cells.
    bool inFramesTransformation() const {
        const Tag holder = ancestorTag(2);
        return ancestorTag(1) == Tag::Transformation &&
               (holder == Tag::Frame || holder == Tag::Message);
    }

    // tt:Class/tt:Type carries its likelihood as an attribute; tt:ClassCandidate/tt:Type does not.
    void startType(const char** attributes) {
        const Tag parent = parentTag();
        if (!object.active || (parent != Tag::Class && parent != Tag::ClassCandidate)) return;
        capturing = true;
        if (parent == Tag::Class) {
            double likelihood = 0;
            const char* value = attribute(attributes, "Likelihood");
            if (value != nullptr && !parseNumber(value, likelihood)) {
                frameFailure(KXF_ERR_SCHEMA, objectPlace() + "tt:Type Likelihood " + shown(value) +
                                                 " is not a number");
            }
            object.pending = Candidate{std::string(), likelihood};
        }
    }

    void endType() {
        if (!capturing) return;
        std::string type = text;
        type.erase(0, type.find_first_not_of(" \t\r\n"));
        type.erase(type.find_last_not_of(" \t\r\n") + 1);
        object.pending.type = type;
        if (parentTag() == Tag::Class && !type.empty()) object.candidates.push_back(object.pending);
    }

    void endLikelihood() {
        if (!capturing || parentTag() != Tag::ClassCandidate) return;
        if (!parseNumber(text.c_str(), object.pending.likelihood)) {
            frameFailure(KXF_ERR_SCHEMA, objectPlace() + "tt:Likelihood " + shown(text.c_str()) +
                                             " is not a number");
        }
    }

    void readSimpleItem(const char** attributes) {
        const char* name = attribute(attributes, "Name");
        if (name == nullptr || std::strcmp(name, "ActiveCells") != 0) return;
        const char* value = attribute(attributes, "Value");
        std::vector<uint8_t> packed, bitmap;
        if (value == nullptr || !decodeBase64(value, packed)) {
            frameFailure(KXF_ERR_SYNTAX, "ActiveCells Value " + shown(value) + " is not base64");
            return;
        }
        if (cellRows == 0) {
            frameFailure(KXF_ERR_SCHEMA, "ActiveCells without a cell layout: a tt:CellLayout with "
                                         "Columns and Rows must come first, or kxf_onvif_set_cells");
            return;
        }
        const size_t bytes = (static_cast<size_t>(cellRows) * cellCols + 7) / 8;
        if (!unpackBits(packed, bytes, bitmap)) {
            frameFailure(KXF_ERR_SYNTAX, "ActiveCells Value " + shown(value) +
                                             ": a PackBits run reads past the decoded bytes");
            return;
        }
        const std::vector<uint8_t> cells = cellsOfBitmap(bitmap, cellRows, cellCols);
        const int status = setMotion(*batch, cellRows, cellCols, cells.data());
        if (status == KXF_ERR_FULL) {
            frameFailure(status, "a second ActiveCells in the tt:Frame (a frame has one grid)");
        } else if (status != KXF_OK) {
            frameFailure(status, builderMessage(status));
        }
    }

    // ONVIF's normalised -1..1, y up, to the analysis space, y down.
    double analysisX(double x) const {
        return (frame.scaleX * x + frame.translateX + 1.0) / 2.0 * KX_ANALYSIS_SPACE;
    }
    double analysisY(double y) const {
        return (1.0 - (frame.scaleY * y + frame.translateY)) / 2.0 * KX_ANALYSIS_SPACE;
    }

    void endObject() {
        if (!object.active) return;
        const ObjectState done = std::move(object);
        object = ObjectState{};
        if (!done.hasBox || done.candidates.empty()) return;
        // The most likely candidate wins; the first of equals.
        const Candidate* best = &done.candidates[0];
        for (const Candidate& c : done.candidates) {
            if (c.likelihood > best->likelihood) best = &c;
        }
        const uint8_t classID = classOfType(best->type);
        if (classID == 0) return;
        const double x1 = analysisX(done.left), x2 = analysisX(done.right);
        const double y1 = analysisY(done.top), y2 = analysisY(done.bottom);
        const ClassStyle& style = styles.of(classID);
        kxf_object common{};
        common.id = done.id;
        common.box = kxf_box{KXF_SPACE_ANALYSIS, std::min(x1, x2), std::min(y1, y2),
                             std::abs(x2 - x1), std::abs(y2 - y1), 0, 0};
        common.show = style.show;
        common.color = style.color;
        const auto score = static_cast<float>(std::clamp(best->likelihood, -1e30, 1e30));
        int status = KXF_OK;
        if (classID == INTL_CLASS_FACE) {
            kxf_face_info info{};
            info.score = score;
            status = addFace(*batch, common, info, std::string());
        } else if (classID == INTL_CLASS_BODY) {
            status = addBody(*batch, common, score);
        } else {
            status = addVehicle(*batch, common, 0, done.plate);
        }
        if (status != KXF_OK) frameFailure(status, refusalMessage(status, done));
    }

    // "ObjectId 3: " for messages about the object being read.
    std::string objectPlace() const {
        if (!object.active) return std::string();
        return "tt:Object ObjectId " + std::to_string(object.id) + ": ";
    }

    static std::string refusalMessage(int status, const ObjectState& done) {
        const std::string place = "tt:Object ObjectId " + std::to_string(done.id) + ": ";
        if (status == KXF_ERR_RANGE) {
            return place + "tt:BoundingBox left " + decimal(done.left) + " top " + decimal(done.top) +
                   " right " + decimal(done.right) + " bottom " + decimal(done.bottom) +
                   ", after the frame's tt:Transformation, lies outside -3..3 (ONVIF's -1..1 "
                   "widened by one picture on every side)";
        }
        if (status == KXF_ERR_TEXT) return place + "tt:PlateNumber is not UTF-8 without zero bytes";
        if (status == KXF_ERR_FULL) {
            return place + "more objects than a batch holds (KXF_MAX_OBJECTS, " +
                   std::to_string(KXF_MAX_OBJECTS) + ")";
        }
        return place + builderMessage(status);
    }

    ReaderSink sink;
    kxf_clock clock;
    bool originSet = false;
    double origin = 0;
    StyleTable styles;
    std::unique_ptr<kxf_batch> batch;

    XML_Parser parser = nullptr;
    uint64_t parserStart = 0;
    size_t prologueLength = 0;
    uint64_t lastEvent = 0;
    int depth = 0;
    bool documentEnded = false;
    uint64_t documentEnd = 0;
    int ownError = KXF_OK;
    std::string ownMessage;
    int lastError = KXF_OK;

    // Bytes from pendingAt on; those from readFrom on are not yet handed to expat (or skipped).
    std::string pending;
    uint64_t pendingAt = 0;
    uint64_t readFrom = 0;
    XmlTokenBounds tokens;
    // Where the last token expat reported ends, and the bytes it was made to read in all: each
    // call reads the bytes handed and those of a token left unfinished before.
    uint64_t parsedTo = 0;
    uint64_t parserWork = 0;
    bool resyncing = false;
    uint64_t restartedAt = UINT64_MAX;
    std::vector<std::pair<std::string, std::string>> namespaces;
    std::vector<std::string> openElements, frameAncestors, prologAncestors;
    std::vector<Tag> tags;
    bool capturing = false;
    std::string text;

    FrameState frame;
    ObjectState object;
    int32_t cellRows = 0, cellCols = 0;
};

uint64_t kxfeed::onvifParserWork(const kxf_onvif_reader* reader) { return reader->parserWork; }

extern "C" {

kxf_onvif_reader* kxf_onvif_new(const kxf_sink* sink, const kxf_clock* clock) {
    if (sink == nullptr || clock == nullptr) return nullptr;
    if (clock->map == nullptr && !(clock->fps > 0 && std::isfinite(clock->fps))) return nullptr;
    if (!std::isfinite(clock->originUtc)) return nullptr;
    return made([&] { return new kxf_onvif_reader(*sink, *clock); });
}

void kxf_onvif_free(kxf_onvif_reader* reader) { delete reader; }

int kxf_onvif_feed(kxf_onvif_reader* reader, const char* bytes, size_t length) {
    if (reader == nullptr || (bytes == nullptr && length > 0)) return KXF_ERR_ARGUMENT;
    return guarded([&] { return reader->feed(bytes, length); });
}

int kxf_onvif_set_cells(kxf_onvif_reader* reader, int32_t rows, int32_t cols) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    if (rows < 1 || cols < 1 || rows > kMaxCellSide || cols > kMaxCellSide) return KXF_ERR_RANGE;
    reader->cellRows = rows;
    reader->cellCols = cols;
    return KXF_OK;
}

int kxf_onvif_set_style(kxf_onvif_reader* reader, uint8_t classID, uint32_t show, uint32_t color) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    return reader->styles.set(classID, show, color);
}

}  // extern "C"
