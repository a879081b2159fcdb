// The ONVIF reader's byte stream: slicing, whole tokens to the parser, resync after a fault.

#include "onvif_stream.h"

#include <algorithm>
#include <cstring>

namespace kxfeed {

namespace {

// Bytes read at a time.
constexpr size_t kSlice = 64 * 1024;
// Whole tokens are handed to expat once this many are scanned, or the bytes so far are.
constexpr size_t kHandOver = 4096;

// A namespace name as expat handed it, decoded: written back into the prologue, escaped.
std::string escapedAttribute(const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '&') text += "&amp;";
        else if (c == '<') text += "&lt;";
        else if (c == '"') text += "&quot;";
        else text += c;
    }
    return text;
}

}  // namespace

void OnvifStream::feed(const char* bytes, size_t length) {
    while (length > 0) {
        const size_t n = std::min(length, kSlice);
        pending_.append(bytes, n);
        bytes += n;
        length -= n;
        readPending();
    }
}

void OnvifStream::readPending() {
    while (readFrom_ < pendingEnd()) {
        if (resyncing_) {
            if (!resync()) break;
            continue;
        }
        if (!parse_.running() && !startDocument()) break;
        if (!parseTokens()) break;
    }
    dropRead();
}

// The bytes before readFrom_ go, now and then, so that each is moved a bounded number of times.
void OnvifStream::dropRead() {
    const size_t done = static_cast<size_t>(readFrom_ - pendingAt_);
    if (done < kSlice || done < pending_.size() / 2) return;
    pending_.erase(0, done);
    pendingAt_ = readFrom_;
}

// Expat wants the XML declaration first: white space between documents goes.
bool OnvifStream::startDocument() {
    while (readFrom_ < pendingEnd() && std::strchr(" \t\r\n", *bytesAt(readFrom_)) != nullptr &&
           *bytesAt(readFrom_) != '\0') {
        ++readFrom_;
    }
    if (readFrom_ == pendingEnd()) return false;
    // Only white space lies between where the scan stood and here.
    if (tokens_.at() < readFrom_) tokens_.restart(readFrom_, 0);
    parse_.start(readFrom_, std::string());
    return true;
}

// Scans on and hands expat whole tokens; false when the bytes so far are read.
bool OnvifStream::parseTokens() {
    for (;;) {
        const uint64_t end = pendingEnd();
        if (tokens_.at() < end) tokens_.read(bytesAt(tokens_.at()), end - tokens_.at());
        if (tokens_.at() - parse_.lastEvent() > KXF_ONVIF_MAX_FRAME_BYTES) {
            parse_.stop(KXF_ERR_LIMIT,
                        "a frame or token larger than 1 MiB (KXF_ONVIF_MAX_FRAME_BYTES)");
            parseFailed(readFrom_, tokens_.at());
            return true;
        }
        const uint64_t safe = tokens_.safe();
        const bool scanned = tokens_.at() == end;
        if (safe > readFrom_ && (scanned || safe - readFrom_ >= kHandOver ||
                                 tokens_.doctype() != XmlTokenBounds::kNone)) {
            if (!handOver(readFrom_, safe)) return true;
        }
        if (tokens_.doctype() != XmlTokenBounds::kNone) {
            parse_.stop(KXF_ERR_LIMIT, kOnvifDoctypeRefused);
            parseFailed(tokens_.doctype(), tokens_.doctype());
            return true;
        }
        if (scanned) return false;
    }
}

// Hands expat the bytes from..to; false when the parser has gone (its document ended, or it
// failed).
bool OnvifStream::handOver(uint64_t from, uint64_t to) {
    switch (parse_.read(bytesAt(from), from, to)) {
        case OnvifParse::Outcome::Read: readFrom_ = to; return true;
        case OnvifParse::Outcome::DocumentEnded:
            readFrom_ = std::clamp(parse_.documentEnd(), from, to);
            parse_.end();
            return false;
        case OnvifParse::Outcome::Failed: break;
    }
    const uint64_t where = parse_.failedAt();
    parseFailed(where, where);
    return false;
}

// Reports what stopped the parser, drops the frame and looks for the next frame from
// `resumeFrom` on.
void OnvifStream::parseFailed(uint64_t where, uint64_t resumeFrom) {
    const OnvifFault fault = parse_.fault();
    outlet_.error(fault.code, where, fault.message);
    resumeAncestors_ = parse_.resumeAncestors();
    parse_.end();
    resyncing_ = true;
    // The search starts at the fault itself: a new document may be what broke the old one.
    readFrom_ = std::clamp(resumeFrom, pendingAt_, pendingEnd());
}

// Finds the next document or frame start in the bytes from readFrom_ on; false when there is
// none yet (the last few bytes are kept for a marker split across two pieces).
bool OnvifStream::resync() {
    const std::string_view window(bytesAt(readFrom_),
                                  static_cast<size_t>(pendingEnd() - readFrom_));
    bool frameStart = false;
    // Never where the last parser started: the same bytes would fail the same way.
    const size_t from =
        restartedAt_ != UINT64_MAX && restartedAt_ >= readFrom_ ? restartedAt_ - readFrom_ + 1 : 0;
    const size_t found = findRestart(window, from, frameStart);
    if (found == std::string::npos) {
        readFrom_ = pendingEnd() - std::min<size_t>(window.size(), 64);
        return false;
    }
    readFrom_ += found;
    restartedAt_ = readFrom_;
    resyncing_ = false;
    if (frameStart) {
        parse_.start(readFrom_, resumePrologue());
        tokens_.restart(readFrom_, static_cast<int>(std::max<size_t>(resumeAncestors_.size(), 1)));
    } else {
        tokens_.restart(readFrom_, 0);
    }
    return true;
}

// The first "<?xml", or start of a tt:MetadataStream or tt:Frame under any prefix the ONVIF
// namespace had, from `from` on.
size_t OnvifStream::findRestart(std::string_view window, size_t from, bool& frameStart) const {
    size_t best = window.find("<?xml", from);
    frameStart = false;
    std::vector<std::string> prefixes{"tt"};
    for (const auto& ns : parse_.namespaces()) {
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

// The elements a frame stood in, opened again with the namespaces in scope, so that the rest of
// the document parses after a frame that broke. Without them, a root of our own.
std::string OnvifStream::resumePrologue() const {
    std::vector<std::string> elements = resumeAncestors_;
    if (elements.empty()) elements.push_back("kxf-resume");
    std::string text;
    for (size_t i = 0; i < elements.size(); ++i) {
        text += "<" + elements[i];
        if (i == 0) text += namespaceAttributes();
        text += ">";
    }
    return text;
}

std::string OnvifStream::namespaceAttributes() const {
    std::string text;
    for (const auto& ns : parse_.namespaces()) {
        text += ns.first.empty() ? " xmlns=\"" : " xmlns:" + ns.first + "=\"";
        text += escapedAttribute(ns.second) + "\"";
    }
    return text;
}

}  // namespace kxfeed
