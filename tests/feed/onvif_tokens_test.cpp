// The ONVIF reader on long tokens of every kind, a byte at a time: what its XML parser is made
// to read stays a small multiple of the stream, and the frames around the token are read.

#include "batch_view.h"
#include "onvif_parser_work.h"
#include "xml_token_bounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct OnvifDeleter {
    void operator()(kxf_onvif_reader* r) const { kxf_onvif_free(r); }
};

const kxf_clock kClock{1714564800.0, 25.0, nullptr, nullptr};
const std::string kDeclaration = "<?xml version=\"1.0\"?>";
const std::string kRoot =
    "<tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:VideoAnalytics>";
// Objects at namespace scope in one file are initialised from top to bottom, so the two strings
// joined here must stay defined above this line.
const std::string kOpen = kDeclaration + kRoot;
const std::string kClose = "</tt:VideoAnalytics></tt:MetadataStream>";

// The id serves as the last digit of the seconds and as the ObjectId, so it must be a single
// digit: 10 would give the seconds "010". The text in inside comes before the object, so the
// object is found only if the reader gets past that token.
std::string faceFrame(int id, const std::string& inside = std::string()) {
    return "<tt:Frame UtcTime=\"2024-05-01T12:00:0" + std::to_string(id) + "Z\">" + inside +
           "<tt:Object ObjectId=\"" + std::to_string(id) +
           "\"><tt:Appearance><tt:Shape><tt:BoundingBox left=\"-0.5\" top=\"0.5\" right=\"0.5\" "
           "bottom=\"-0.5\"/></tt:Shape><tt:Class><tt:Type Likelihood=\"0.9\">Face</tt:Type>"
           "</tt:Class></tt:Appearance></tt:Object></tt:Frame>";
}

struct Read {
    CollectedFrames frames;
    uint64_t work = 0;
};

// The work count is copied out before the return, because the reader that holds it is freed when
// the function ends.
Read readByteByByte(const std::string& stream) {
    Read read;
    const kxf_sink sink = read.frames.sink();
    std::unique_ptr<kxf_onvif_reader, OnvifDeleter> reader(kxf_onvif_new(&sink, &kClock));
    for (char c : stream) kxf_onvif_feed(reader.get(), &c, 1);
    read.work = kxfeed::onvifParserWork(reader.get());
    return read;
}

// Ids are listed in the order the batches arrived, so one comparison shows a lost, repeated or
// misplaced frame.
std::vector<int32_t> idsOf(const CollectedFrames& frames) {
    std::vector<int32_t> ids;
    for (const BatchView& batch : frames.batches)
        for (const auto& record : batch.records) ids.push_back(record.id);
    return ids;
}

// Where the scan lets the parser read to, a byte at a time: the end of the last whole token, or
// just past a byte that makes the XML malformed.
TEST(FeedXmlTokenBounds, WholeTokensAndFaultsEndWhereTheParserCanDecide) {
    // A depth of 1 starts the scan inside the root element and 0 outside it, where text is not
    // allowed. In the second case the tag ends at byte 15 and the four letters after it are whole
    // one by one, which gives 19. In the '--' case the fault is the x, the eighth byte, so the
    // scan ends at 8, just past it.
    struct Case {
        const char* what;
        std::string bytes;
        int depth;
        size_t safe;
        bool doctype;
    } cases[] = {
        {"a tag's '>' in quotes", "<a x='>' y=\">\"", 1, 0, false},
        {"the tag ended, then text", "<a x='>' y=\">\">text", 1, 19, false},
        {"text is whole at every byte", "text<b", 1, 4, false},
        {"a reference at its ';'", "a&amp;b&lt", 1, 7, false},
        {"a comment at its '-->'", "<!-- > -> --><", 1, 13, false},
        {"'--' inside a comment is a fault", "<!-- --x", 1, 8, false},
        {"CDATA at its ']]>'", "<![CDATA[ ]> ]] ]]]>x", 1, 21, false},
        {"no '<' in an attribute value", "<a x='<", 1, 7, false},
        {"no '<' in the XML declaration", "<?xml <", 0, 7, false},
        {"a processing instruction may hold '<'", "<?kx <a> ?><", 0, 11, false},
        {"a declaration before the root", "<?xml?> <!DOCTYPE x [", 0, 8, true},
        {"other declarations are faults", "<!ELEMENT x", 0, 10, false},
        {"a name before the root ends with it", "garbage<", 0, 7, false},
        {"the root's end: text is outside again", "<r>a</r>b", 0, 8, false},
    };
    for (const Case& c : cases) {
        kxfeed::XmlTokenBounds bounds;
        bounds.restart(0, c.depth);
        // The scan's own position chooses the next byte to offer, and a read that returns 0 ends
        // the loop.
        for (size_t at = bounds.at(); at < c.bytes.size(); at = bounds.at()) {
            if (bounds.read(c.bytes.data() + at, 1) == 0) break;
        }
        EXPECT_EQ(bounds.safe(), c.safe) << c.what;
        // Only the case with a DOCTYPE may record a place for it; kNone means that none was seen.
        EXPECT_EQ(bounds.doctype() != kxfeed::XmlTokenBounds::kNone, c.doctype) << c.what;
    }
}

constexpr size_t kLong = 300 * 1024;

TEST(FeedOnvifTokens, LongTokensInOneBytePiecesAreReadInLinearWork) {
    // Inside quotes, comments, CDATA and processing instructions a '>' alone ends nothing. A scan
    // that took each one for the end of a token would wake the parser at every byte, so this
    // filler is the worst case for it.
    const std::string many(kLong, '>');
    const std::string name(kLong, 'n');
    struct Case {
        const char* what;
        std::string stream;
        int error;                  // KXF_OK, or the code of the one error reported
        std::vector<int32_t> ids;   // of the frames read
    } cases[] = {
        {"attribute of '>'s",
         kOpen + faceFrame(1, "<tt:Extension x=\"" + many + "\"/>") + faceFrame(2) + kClose, KXF_OK,
         {1, 2}},
        {"comment", kOpen + faceFrame(1, "<!--" + many + "-->") + faceFrame(2) + kClose, KXF_OK,
         {1, 2}},
        {"processing instruction",
         kOpen + faceFrame(1, "<?kx " + many + "?>") + faceFrame(2) + kClose, KXF_OK, {1, 2}},
        {"CDATA", kOpen + faceFrame(1, "<![CDATA[" + many + "]]>") + faceFrame(2) + kClose, KXF_OK,
         {1, 2}},
        {"text", kOpen + faceFrame(1, "<tt:Extension>" + name + "</tt:Extension>") + faceFrame(2) +
                     kClose,
         KXF_OK, {1, 2}},
        {"element name",
         kOpen + faceFrame(1, "<tt:" + name + "/>") + faceFrame(2) + kClose, KXF_OK, {1, 2}},
        {"comment before the root",
         kDeclaration + "<!--" + many + "-->" + kRoot + faceFrame(1) + kClose, KXF_OK, {1}},
        {"document type declaration",
         kDeclaration + "<!DOCTYPE x SYSTEM \"" + many + "\">" + kRoot + faceFrame(1) +
             kClose,
         KXF_ERR_LIMIT, {1}},
        {"entity reference", kOpen + faceFrame(1, "<tt:Extension>&" + name + ";</tt:Extension>") +
                                 faceFrame(2) + kClose,
         KXF_ERR_SYNTAX, {2}},
        {"name before the root", name + kOpen + faceFrame(1) + kClose, KXF_ERR_SYNTAX, {1}},
        {"comment beyond the frame bound",
         kOpen + faceFrame(1, "<!--" + std::string(KXF_ONVIF_MAX_FRAME_BYTES + 10, '>') + "-->") +
             faceFrame(2) + kClose,
         KXF_ERR_LIMIT, {2}},
        {"comment full of document starts",
         kOpen + faceFrame(1) + "<!-- <tt:Frame </tt:Frame>" + many + "-->" + faceFrame(2) + kClose,
         KXF_OK, {1, 2}},
    };
    // The ids show how far an error reaches. The bad entity reference costs the frame that holds
    // it, so only 2 is left, while garbage or a document type declaration ahead of the root must
    // not cost the frame that follows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readByteByByte(c.stream);
        if (c.error == KXF_OK) {
            EXPECT_TRUE(read.frames.errorCodes.empty()) << read.frames.messages[0];
        } else {
            // Must stop the case here, since the next line reads the first error.
            ASSERT_FALSE(read.frames.errorCodes.empty());
            EXPECT_EQ(read.frames.errorCodes[0], c.error) << read.frames.messages[0];
        }
        EXPECT_EQ(idsOf(read.frames), c.ids);
        // The bound is relative to the stream's length, so it also holds for the case whose
        // comment is longer than KXF_ONVIF_MAX_FRAME_BYTES. Rereading a 300 KB token at each new
        // byte would exceed it many thousand times over.
        EXPECT_LE(read.work, 2 * c.stream.size())
            << "bytes the parser read, of " << c.stream.size();
    }
}

}  // namespace
