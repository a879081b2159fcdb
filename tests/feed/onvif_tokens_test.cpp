// The ONVIF reader on long tokens of every kind, a byte at a time: what its XML parser is made
// to read stays a small multiple of the stream, and the frames around the token are read.

#include "batch_view.h"
#include "onvif_parser_work.h"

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
const std::string kOpen = kDeclaration + kRoot;
const std::string kClose = "</tt:VideoAnalytics></tt:MetadataStream>";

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

Read readByteByByte(const std::string& stream) {
    Read read;
    const kxf_sink sink = read.frames.sink();
    std::unique_ptr<kxf_onvif_reader, OnvifDeleter> reader(kxf_onvif_new(&sink, &kClock));
    for (char c : stream) kxf_onvif_feed(reader.get(), &c, 1);
    read.work = kxfeed::onvifParserWork(reader.get());
    return read;
}

std::vector<int32_t> idsOf(const CollectedFrames& frames) {
    std::vector<int32_t> ids;
    for (const BatchView& batch : frames.batches)
        for (const auto& record : batch.records) ids.push_back(record.id);
    return ids;
}

constexpr size_t kLong = 300 * 1024;

TEST(FeedOnvifTokens, LongTokensInOneBytePiecesAreReadInLinearWork) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readByteByByte(c.stream);
        if (c.error == KXF_OK) {
            EXPECT_TRUE(read.frames.errorCodes.empty()) << read.frames.messages[0];
        } else {
            ASSERT_FALSE(read.frames.errorCodes.empty());
            EXPECT_EQ(read.frames.errorCodes[0], c.error) << read.frames.messages[0];
        }
        EXPECT_EQ(idsOf(read.frames), c.ids);
        EXPECT_LE(read.work, 2 * c.stream.size()) << "bytes the parser read, of " << c.stream.size();
    }
}

}  // namespace
