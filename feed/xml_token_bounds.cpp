#include "xml_token_bounds.h"

#include <algorithm>

namespace kxfeed {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// UTF-8 lead and trail bytes count as name bytes: the parser judges them.
bool isNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameByte(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The bytes that end a run of plain ones, by kind.
enum : uint16_t {
    kLt = 1, kAmp = 2, kQuote = 4, kApostrophe = 8, kGt = 16, kSlash = 32, kDash = 64,
    kQuestion = 128, kBracket = 256
};

struct Marks {
    uint16_t of[256] = {};
    constexpr Marks() {
        of[static_cast<unsigned char>('<')] = kLt;
        of[static_cast<unsigned char>('&')] = kAmp;
        of[static_cast<unsigned char>('"')] = kQuote;
        of[static_cast<unsigned char>('\'')] = kApostrophe;
        of[static_cast<unsigned char>('>')] = kGt;
        of[static_cast<unsigned char>('/')] = kSlash;
        of[static_cast<unsigned char>('-')] = kDash;
        of[static_cast<unsigned char>('?')] = kQuestion;
        of[static_cast<unsigned char>(']')] = kBracket;
    }
    constexpr uint16_t operator[](unsigned char c) const { return of[c]; }
};
constexpr Marks kMarks;

const char kDoctype[] = "DOCTYPE";
const char kCdataOpen[] = "CDATA[";

}  // namespace

void XmlTokenBounds::restart(uint64_t at, int depth) {
    *this = XmlTokenBounds{};
    at_ = safe_ = tokenStart_ = at;
    depth_ = depth;
}

size_t XmlTokenBounds::read(const char* bytes, size_t n) {
    size_t i = 0;
    while (i < n && doctype_ == kNone) {
        const size_t run = plainRun(bytes + i, n - i);
        if (run > 0) {
            i += run;
            at_ += run;
            if (state_ == State::Text) safe_ = at_;
            continue;
        }
        const Step s = step(static_cast<unsigned char>(bytes[i]));
        if (s == Step::Again) continue;
        if (s == Step::Stop) break;
        ++i;
        ++at_;
        if (s == Step::Ended) {
            safe_ = at_;
            state_ = State::Text;
            break;
        }
    }
    return i;
}

// Bytes that change nothing but the place, passed over at once: character data, and the inside
// of tags, attribute values, comments, processing instructions and CDATA sections.
size_t XmlTokenBounds::plainRun(const char* bytes, size_t n) {
    uint16_t stops = 0;
    switch (state_) {
        case State::Text: stops = depth_ > 0 ? kLt | kAmp : 0; break;
        case State::Quoted: stops = kLt | (quote_ == '"' ? kQuote : kApostrophe); break;
        case State::StartTag: stops = kLt | kGt | kQuote | kApostrophe | kSlash; break;
        case State::EndTag: stops = kLt | kGt; break;
        case State::Comment: stops = closers_ == 0 ? kDash : 0; break;
        case State::Pi: stops = kQuestion; break;
        case State::Cdata: stops = closers_ == 0 ? kBracket : 0; break;
        default: break;
    }
    if (stops == 0) return 0;
    size_t i = 0;
    while (i < n && (kMarks[static_cast<unsigned char>(bytes[i])] & stops) == 0) ++i;
    if (state_ == State::StartTag && i > 0) lastInTag_ = static_cast<unsigned char>(bytes[i - 1]);
    return i;
}

// A byte that makes the XML malformed ends what is held: the parser is handed it and fails there.
XmlTokenBounds::Step XmlTokenBounds::fault() { return Step::Ended; }

XmlTokenBounds::Step XmlTokenBounds::step(unsigned char c) {
    switch (state_) {
        case State::Text: return text(c);
        case State::PrologRun:
            if (isNameByte(c)) return Step::Next;
            safe_ = at_;
            state_ = State::Text;
            return Step::Again;
        case State::PrologLiteral:
            if (c == quote_) return Step::Ended;
            return Step::Next;
        case State::Reference:
            if (c == ';') return Step::Ended;
            return isNameByte(c) || c == '#' ? Step::Next : fault();
        case State::Open: return open(c);
        case State::Bang: return bang(c);
        case State::BangDash:
            if (c != '-') return fault();
            state_ = State::Comment;
            closers_ = 0;
            return Step::Next;
        case State::CdataOpen:
            if (c != static_cast<unsigned char>(kCdataOpen[nameLength_])) return fault();
            if (++nameLength_ == sizeof kCdataOpen - 1) {
                state_ = State::Cdata;
                closers_ = 0;
            }
            return Step::Next;
        case State::Comment:
        case State::Cdata: return section(c);
        case State::Declaration: return declarationName(c);
        case State::PiTarget: return piTarget(c);
        case State::Pi:
            if (c == '?') state_ = State::PiQuestion;
            return Step::Next;
        case State::PiQuestion:
            if (c == '>') return Step::Ended;
            if (c != '?') state_ = State::Pi;
            return Step::Next;
        // The XML declaration holds pseudo-attributes only: a '<' in it is a fault, and where
        // the reader looks for a new document in a long comment, no scan runs past the next one.
        case State::XmlDeclaration:
            if (c == '<') return fault();
            if (c == '?') state_ = State::XmlDeclarationQuestion;
            return Step::Next;
        case State::XmlDeclarationQuestion:
            if (c == '>') return Step::Ended;
            if (c == '<') return fault();
            if (c != '?') state_ = State::XmlDeclaration;
            return Step::Next;
        case State::StartTag: return startTag(c);
        case State::Quoted:
            // No '<' in an attribute value.
            if (c == '<') return fault();
            if (c == quote_) state_ = State::StartTag;
            lastInTag_ = c;
            return Step::Next;
        case State::EndTag:
            if (c == '<') return fault();
            if (c != '>') return Step::Next;
            if (depth_ > 0) --depth_;
            return Step::Ended;
    }
    return Step::Next;
}

// Character data is whole at every byte, a reference at its ';'. Before the root only white
// space and markup may stand: a run of anything else is handed on when it ends, for the parser
// to refuse.
XmlTokenBounds::Step XmlTokenBounds::text(unsigned char c) {
    if (c == '<') {
        tokenStart_ = at_;
        state_ = State::Open;
        return Step::Next;
    }
    if (depth_ > 0) {
        if (c == '&') {
            state_ = State::Reference;
            return Step::Next;
        }
        safe_ = at_ + 1;
        return Step::Next;
    }
    if (isSpace(c)) {
        safe_ = at_ + 1;
        return Step::Next;
    }
    if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::PrologLiteral;
        return Step::Next;
    }
    if (!isNameByte(c)) return fault();
    state_ = State::PrologRun;
    return Step::Next;
}

XmlTokenBounds::Step XmlTokenBounds::open(unsigned char c) {
    if (c == '/') {
        state_ = State::EndTag;
    } else if (c == '!') {
        state_ = State::Bang;
    } else if (c == '?') {
        state_ = State::PiTarget;
        nameLength_ = 0;
        nameMatches_ = true;
    } else if (isNameStart(c)) {
        state_ = State::StartTag;
        lastInTag_ = c;
    } else {
        return fault();
    }
    return Step::Next;
}

// Comments end at "-->" and CDATA sections at "]]>". In a comment "--" ends it or breaks it;
// in a CDATA section more brackets may come before the '>'.
XmlTokenBounds::Step XmlTokenBounds::section(unsigned char c) {
    const bool comment = state_ == State::Comment;
    if (closers_ == 2 && c == '>') return Step::Ended;
    if (closers_ == 2 && comment) return fault();
    const bool closer = c == (comment ? '-' : ']');
    closers_ = closer ? std::min(closers_ + 1, 2) : 0;
    return Step::Next;
}

XmlTokenBounds::Step XmlTokenBounds::bang(unsigned char c) {
    nameLength_ = 0;
    if (c == '-') {
        state_ = State::BangDash;
        return Step::Next;
    }
    if (c == '[' && depth_ > 0) {
        state_ = State::CdataOpen;
        return Step::Next;
    }
    // A declaration stands before the root only.
    if (!isNameStart(c) || depth_ > 0) return fault();
    state_ = State::Declaration;
    nameMatches_ = true;
    return Step::Again;
}

// Held until the name ends: the parser decides on a name only then.
XmlTokenBounds::Step XmlTokenBounds::declarationName(unsigned char c) {
    if (isNameByte(c)) {
        nameMatches_ = nameMatches_ && nameLength_ < sizeof kDoctype - 1 &&
                       c == static_cast<unsigned char>(kDoctype[nameLength_]);
        ++nameLength_;
        return Step::Next;
    }
    if (nameMatches_ && nameLength_ == sizeof kDoctype - 1) {
        doctype_ = tokenStart_;
        safe_ = tokenStart_;
        return Step::Stop;
    }
    return fault();
}

XmlTokenBounds::Step XmlTokenBounds::piTarget(unsigned char c) {
    if (isNameByte(c)) {
        nameMatches_ = nameMatches_ && nameLength_ < 3 && c == "xml"[nameLength_];
        ++nameLength_;
        return Step::Next;
    }
    state_ = nameMatches_ && nameLength_ == 3 ? State::XmlDeclaration : State::Pi;
    return Step::Again;
}

XmlTokenBounds::Step XmlTokenBounds::startTag(unsigned char c) {
    if (c == '<') return fault();
    if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::Quoted;
        return Step::Next;
    }
    if (c != '>') {
        lastInTag_ = c;
        return Step::Next;
    }
    if (lastInTag_ != '/') ++depth_;
    return Step::Ended;
}

}  // namespace kxfeed
