#pragma once

// Where the tokens of an XML stream end, found as the bytes arrive, so that a parser is handed
// whole tokens only: expat reads a token that has not ended from its start again at every call,
// which makes a long token in small pieces cost the square of its length. The scan resumes where
// it stopped, so each byte is read once.

#include <cstddef>
#include <cstdint>

namespace kxfeed {

class XmlTokenBounds {
public:
    static constexpr uint64_t kNone = UINT64_MAX;

    // A token starts at stream offset `at`, with `depth` elements open (0: before the root).
    void restart(uint64_t at, int depth);

    // Reads up to `n` bytes from at() on. Stops after a tag, comment, processing instruction or
    // CDATA section ends, after a byte that makes the XML malformed (the parser should see that
    // fault at once, not wait for an end that may never come), and at a document type
    // declaration. Returns how many bytes it read.
    size_t read(const char* bytes, size_t n);

    // The offset of the next byte to read.
    uint64_t at() const { return at_; }
    // Every byte before it belongs to a token that has ended, or to text.
    uint64_t safe() const { return safe_; }
    // Where a document type declaration starts, kNone without one; nothing is read past it.
    uint64_t doctype() const { return doctype_; }

private:
    enum class State {
        Text, PrologRun, PrologLiteral, Reference, Open, Bang, BangDash, Comment, CdataOpen, Cdata,
        Declaration, PiTarget, Pi, PiQuestion, XmlDeclaration, XmlDeclarationQuestion, StartTag,
        Quoted, EndTag
    };
    enum class Step { Next, Again, Ended, Stop };

    size_t plainRun(const char* bytes, size_t n);
    Step step(unsigned char c);
    Step text(unsigned char c);
    Step open(unsigned char c);
    Step section(unsigned char c);
    Step bang(unsigned char c);
    Step declarationName(unsigned char c);
    Step piTarget(unsigned char c);
    Step startTag(unsigned char c);
    Step fault();

    State state_ = State::Text;
    uint64_t at_ = 0;
    uint64_t safe_ = 0;
    uint64_t tokenStart_ = 0;
    uint64_t doctype_ = kNone;
    int depth_ = 0;
    unsigned char quote_ = 0;
    unsigned char lastInTag_ = 0;
    // Closing bytes ("-" or "]") just read in a comment or CDATA section, up to the two before '>'.
    int closers_ = 0;
    // Name bytes of a declaration or processing instruction so far, and whether they still
    // spell the start of DOCTYPE or xml.
    size_t nameLength_ = 0;
    bool nameMatches_ = false;
};

}  // namespace kxfeed
