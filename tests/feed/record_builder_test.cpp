/*
 * Feeds single objects, texts, motion grids and time stamps through the exported kxf_ calls and
 * reads the resulting library records back to compare them field by field. The tests take a new
 * batch, fill it with calls such as kxf_face or kxf_goods, and reach the payloads through the
 * envelopes of kxf_batch_objects. An index therefore counts in the order of that output, which
 * differs from the order of the calls once goods are mixed with other classes. Checks whose
 * failure would make a later read run past the end use ASSERT, the others mostly EXPECT. The last
 * test needs no batch, since the stamp conversions are plain functions.
 */
#include "batch_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The reference points at the record behind the envelope, not at a copy. Neither the index nor the
// class is checked here, so the caller has to know that this envelope holds a face. The count is
// fetched only because the call takes a place to write it.
const RV_KX_OBJECT_FACE& faceAt(const kxf_batch* batch, size_t index) {
    size_t count = 0;
    return *static_cast<const RV_KX_OBJECT_FACE*>(kxf_batch_objects(batch, &count)[index].pObject);
}

// As faceAt, for whichever record type the caller names. pObject carries no type, so a Record that
// does not match the envelope's byClassID would read the wrong layout without any error.
template <typename Record>
const Record& payloadAt(const kxf_batch* batch, size_t index) {
    size_t count = 0;
    return *static_cast<const Record*>(kxf_batch_objects(batch, &count)[index].pObject);
}

// The same box written in each of the three spaces lands on the same analysis units.
TEST(FeedBuilder, BoxSpacesAgree) {
    // The rows give left, top, width and height, while the record holds the centre and half sizes.
    // With 8192 units a side, 0.125 is 1024, and so is pixel 160 of 1280. The centre is then 1024
    // + 2048 / 2 = 2048 across and 2048 + 4096 / 2 = 4096 down.
    struct Case {
        const char* what;
        kxf_box box;
    } cases[] = {
        {"analysis", {KXF_SPACE_ANALYSIS, 1024, 2048, 2048, 4096, 0, 0}},
        {"normalised", {KXF_SPACE_NORMALISED, 0.125, 0.25, 0.25, 0.5, 0, 0}},
        {"pixels of 1280x720", {KXF_SPACE_PIXELS, 160, 180, 320, 360, 1280, 720}},
    };
    for (const Case& c : cases) {
        auto batch = newBatch();
        kxf_object object{};
        object.box = c.box;
        // ASSERT, because a refused body would leave no envelope at index 0 for payloadAt to read.
        ASSERT_EQ(kxf_body(batch.get(), &object, 0.5f), KXF_OK) << c.what;
        const auto& body = payloadAt<RV_KX_OBJECT_BODY>(batch.get(), 0);
        EXPECT_EQ(body.nCenterX, 2048) << c.what;
        EXPECT_EQ(body.nCenterY, 4096) << c.what;
        EXPECT_EQ(body.nHalfWidth, 1024) << c.what;
        EXPECT_EQ(body.nHalfHeight, 2048) << c.what;
    }
}

TEST(FeedBuilder, BoxesOutsideEveryRangeAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows come in pairs around a limit where there is one: a left edge of -1 is taken and
    // -1.01 is not. Values that cannot be placed give KXF_ERR_RANGE, while a box that cannot be
    // interpreted at all, by a zero frame width or an unknown space, gives KXF_ERR_ARGUMENT.
    struct Case {
        const char* what;
        kxf_box box;
        int status;
    } cases[] = {
        {"half outside the picture", {KXF_SPACE_NORMALISED, -0.5, 0.9, 1, 0.5, 0, 0}, KXF_OK},
        {"one picture beyond the left", {KXF_SPACE_NORMALISED, -1, 0, 1, 1, 0, 0}, KXF_OK},
        {"beyond that", {KXF_SPACE_NORMALISED, -1.01, 0, 0.5, 0.5, 0, 0}, KXF_ERR_RANGE},
        {"too wide", {KXF_SPACE_NORMALISED, 0, 0, 2.5, 0.5, 0, 0}, KXF_ERR_RANGE},
        {"negative size", {KXF_SPACE_NORMALISED, 0.5, 0.5, -0.1, 0.1, 0, 0}, KXF_ERR_RANGE},
        {"huge", {KXF_SPACE_ANALYSIS, 1e300, 0, 10, 10, 0, 0}, KXF_ERR_RANGE},
        {"infinite", {KXF_SPACE_ANALYSIS, 0, 0, inf, 10, 0, 0}, KXF_ERR_RANGE},
        {"not a number", {KXF_SPACE_PIXELS, nan, 0, 1, 1, 640, 480}, KXF_ERR_RANGE},
        {"pixels without a frame size", {KXF_SPACE_PIXELS, 0, 0, 1, 1, 0, 480}, KXF_ERR_ARGUMENT},
        {"unknown space", {7, 0, 0, 1, 1, 0, 0}, KXF_ERR_ARGUMENT},
    };
    for (const Case& c : cases) {
        auto batch = newBatch();
        kxf_object object{};
        object.box = c.box;
        EXPECT_EQ(kxf_goods(batch.get(), &object, "box"), c.status) << c.what;
        // Starts at a value that neither outcome expects, so the check below also proves that the
        // call writes the count for an empty batch.
        size_t count = 9;
        kxf_batch_objects(batch.get(), &count);
        // A refused object must leave nothing behind, not even an envelope without a usable box.
        EXPECT_EQ(count, c.status == KXF_OK ? 1u : 0u) << c.what;
    }
}

// Each named flag sets the bit the class's renderer reads (bits counted from 1 by the library).
TEST(FeedBuilder, LabelFlagsBecomeEachClassesMaskBits) {
    // One flag can land on different bits: KXF_SHOW_SCORE is 0x80 for a face but 0x04 for a body,
    // and KXF_SHOW_NAME goes to the face's second mask but to 0x08 of goods. A class without the
    // label keeps zero. The last row sets bits 11 to 31, which must not leak into any mask.
    struct Case {
        uint32_t show;
        uint8_t face, faceEx, vehicle, body, goods;
    } cases[] = {
        {KXF_SHOW_ID, 0x01, 0, 0x01, 0x01, 0x01},
        {KXF_SHOW_BOX, 0x02, 0, 0x02, 0x02, 0x02},
        {KXF_SHOW_CONFIDENCE, 0x04, 0, 0, 0, 0},
        {KXF_SHOW_QUALITY, 0x08, 0, 0, 0, 0},
        {KXF_SHOW_POSE, 0x10, 0, 0, 0, 0},
        {KXF_SHOW_FUZZY, 0x20, 0, 0, 0, 0},
        {KXF_SHOW_SIZE, 0x40, 0, 0, 0, 0},
        {KXF_SHOW_SCORE, 0x80, 0, 0, 0x04, 0},
        {KXF_SHOW_NAME, 0, 0x01, 0, 0, 0x08},
        {KXF_SHOW_TEMPERATURE, 0, 0x02, 0, 0, 0},
        {KXF_SHOW_TYPE, 0, 0, 0x04, 0, 0},
        {0xFFFFF800u, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto batch = newBatch();
        const kxf_object object = normalisedObject(1, 0, 0, 0.5, 0.5, 0, c.show);
        // Without a kxf_face_info the face is still accepted, so the masks checked below come from
        // the object's flags alone.
        ASSERT_EQ(kxf_face(batch.get(), &object, nullptr), KXF_OK);
        ASSERT_EQ(kxf_vehicle(batch.get(), &object, 3, nullptr), KXF_OK);
        ASSERT_EQ(kxf_body(batch.get(), &object, 0), KXF_OK);
        ASSERT_EQ(kxf_goods(batch.get(), &object, nullptr), KXF_OK);
        // The indices 0 to 3 match the order of the calls only because goods were added last.
        EXPECT_EQ(payloadAt<RV_KX_OBJECT_FACE>(batch.get(), 0).byShowMask, c.face) << c.show;
        EXPECT_EQ(payloadAt<RV_KX_OBJECT_FACE>(batch.get(), 0).byShowMaskEx, c.faceEx) << c.show;
        EXPECT_EQ(payloadAt<RV_KX_OBJECT_TRAFFIC>(batch.get(), 1).byShowMask, c.vehicle) << c.show;
        EXPECT_EQ(payloadAt<RV_KX_OBJECT_BODY>(batch.get(), 2).byShowMask, c.body) << c.show;
        EXPECT_EQ(payloadAt<RV_KX_OBJECT_GOODS>(batch.get(), 3).byShowMask, c.goods) << c.show;
    }
}

// The feed colour 0x1080F0 has red 0x10 on top, and the record wants red in the lowest byte, hence
// 0xF08010. The id -7 stays signed in the envelope but becomes 4294967289 in the unsigned nID. The
// fractions used are exact in binary, so plain equality is enough.
TEST(FeedBuilder, FaceCarriesItsValuesAndColourAsTheRecordWantsIt) {
    auto batch = newBatch();
    const kxf_object object = normalisedObject(-7, 0.5, 0.5, 0.25, 0.25, 0x1080F0);
    kxf_face_info info{};
    info.name = "李雷 Lei";
    info.score = 0.75f;
    info.confidence = 200;
    info.quality = 9;
    info.size = -1;
    info.yaw = 12.5f;
    info.temperature = 36.5f;
    ASSERT_EQ(kxf_face(batch.get(), &object, &info), KXF_OK);
    size_t count = 0;
    const RV_KX_INTL_OBJECT* envelope = kxf_batch_objects(batch.get(), &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(envelope->byClassID, INTL_CLASS_FACE);
    EXPECT_EQ(envelope->nObjectID, -7);
    const RV_KX_OBJECT_FACE& face = faceAt(batch.get(), 0);
    EXPECT_EQ(face.nID, static_cast<uint32_t>(-7));
    EXPECT_EQ(face.dwColor, 0xF08010u); // byte 0 red
    EXPECT_STREQ(face.szName, "李雷 Lei");
    EXPECT_EQ(face.fScore, 0.75f);
    EXPECT_EQ(face.byConfidence, 200);
    EXPECT_EQ(face.byQuality, 9);
    EXPECT_EQ(face.nSize, -1);
    EXPECT_EQ(face.fYaw, 12.5f);
    EXPECT_EQ(face.fTemperature, 36.5f);
}

// The refused names each break a different rule of UTF-8: the surrogate is U+D800, the one past
// the end is U+110000, and the cut sequence is the first two bytes of a three-byte character. Bad
// encoding is an error, whereas mere length is not: a long name is accepted and shortened.
TEST(FeedBuilder, TextsMustBeUtf8AndAreCutAtACharacter) {
    const kxf_object object = normalisedObject(1, 0, 0, 0.5, 0.5, 0);
    struct Case {
        const char* what;
        std::string name;
        int status;
    } cases[] = {
        {"Latin-1 byte", "caf\xE9", KXF_ERR_TEXT},
        {"stray continuation", "a\x80", KXF_ERR_TEXT},
        {"overlong slash", "\xC0\xAF", KXF_ERR_TEXT},
        {"surrogate", "\xED\xA0\x80", KXF_ERR_TEXT},
        {"past U+10FFFF", "\xF4\x90\x80\x80", KXF_ERR_TEXT},
        {"cut sequence", "\xE4\xB8", KXF_ERR_TEXT},
        {"CJK and emoji", "货物 📦", KXF_OK},
    };
    for (const Case& c : cases) {
        auto batch = newBatch();
        EXPECT_EQ(kxf_goods(batch.get(), &object, c.name.c_str()), c.status) << c.what;
    }
    // 200 three-byte characters: the face field keeps 127 bytes, 42 whole characters.
    std::string long_name;
    for (int i = 0; i < 200; ++i) long_name += "货";
    auto batch = newBatch();
    kxf_face_info info{};
    info.name = long_name.c_str();
    ASSERT_EQ(kxf_face(batch.get(), &object, &info), KXF_OK);
    // 42 characters of three bytes are 126 bytes, and a 43rd would need 129. Building a string
    // from szName stops at the terminator, so equality also shows that the field is terminated
    // right after the last whole character.
    EXPECT_EQ(std::string(faceAt(batch.get(), 0).szName), long_name.substr(0, 126));
}

// Goods go last, so that a buffer with other classes never starts with goods.
TEST(FeedBuilder, GoodsFollowTheOtherClasses) {
    auto batch = newBatch();
    const kxf_object object = normalisedObject(5, 0, 0, 0.5, 0.5, 0);
    ASSERT_EQ(kxf_goods(batch.get(), &object, "a"), KXF_OK);
    ASSERT_EQ(kxf_face(batch.get(), &object, nullptr), KXF_OK);
    ASSERT_EQ(kxf_goods(batch.get(), &object, "b"), KXF_OK);
    ASSERT_EQ(kxf_vehicle(batch.get(), &object, 1, "沪A12345"), KXF_OK);
    size_t count = 0;
    const RV_KX_INTL_OBJECT* envelopes = kxf_batch_objects(batch.get(), &count);
    ASSERT_EQ(count, 4u);
    const uint8_t order[] = {INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_GOODS,
                             INTL_CLASS_GOODS};
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(envelopes[i].byClassID, order[i]) << i;
    EXPECT_STREQ(payloadAt<RV_KX_OBJECT_GOODS>(batch.get(), 2).szName, "a");
    EXPECT_STREQ(payloadAt<RV_KX_OBJECT_GOODS>(batch.get(), 3).szName, "b");
    // The text index is the envelope's index, not the call's: the plate was given in the fourth
    // call and is found at 1. An object without such a text gives null.
    EXPECT_STREQ(kxf_batch_text(batch.get(), 1), "沪A12345");
    EXPECT_EQ(kxf_batch_text(batch.get(), 0), nullptr);
}

// Objects and the motion grid are limited separately: a batch full of objects still takes one
// grid, and only the second is refused as full.
TEST(FeedBuilder, ABatchIsBounded) {
    auto batch = newBatch();
    const kxf_object object = normalisedObject(1, 0, 0, 0.1, 0.1, 0);
    for (int i = 0; i < KXF_MAX_OBJECTS; ++i) ASSERT_EQ(kxf_body(batch.get(), &object, 0), KXF_OK);
    EXPECT_EQ(kxf_body(batch.get(), &object, 0), KXF_ERR_FULL);
    const uint8_t cells[4] = {0, 1, 7, 0};
    EXPECT_EQ(kxf_motion(batch.get(), 2, 2, cells), KXF_OK);
    EXPECT_EQ(kxf_motion(batch.get(), 2, 2, cells), KXF_ERR_FULL);
    // Frees the single grid place, so that the refusals below are about the sizes and not about a
    // full batch.
    kxf_batch_clear(batch.get());
    EXPECT_EQ(kxf_motion(batch.get(), 0, 2, cells), KXF_ERR_RANGE);
    // 65536 times 65536 is 2^32, which wraps to 0 in 32 bits, so a check on a 32-bit product alone
    // would miss it.
    EXPECT_EQ(kxf_motion(batch.get(), 1 << 16, 1 << 16, cells), KXF_ERR_RANGE);
    EXPECT_EQ(kxf_motion(batch.get(), 2, -2, cells), KXF_ERR_RANGE);
    // More cells a side than analysis units: the library would keep no such grid.
    const std::vector<uint8_t> row(KX_ANALYSIS_SPACE + 1, 1);
    EXPECT_EQ(kxf_motion(batch.get(), 1, KX_ANALYSIS_SPACE + 1, row.data()), KXF_ERR_RANGE);
    EXPECT_EQ(kxf_motion(batch.get(), KX_ANALYSIS_SPACE + 1, 1, row.data()), KXF_ERR_RANGE);
    // The limit itself is allowed. That this succeeds also shows that the refused grids above did
    // not use up the place.
    EXPECT_EQ(kxf_motion(batch.get(), 1, KX_ANALYSIS_SPACE, row.data()), KXF_OK);
    kxf_batch_clear(batch.get());
    EXPECT_EQ(kxf_motion(batch.get(), 2, 2, cells), KXF_OK);
    const BatchView view = viewOf(batch.get());
    EXPECT_TRUE(view.records.empty());
    EXPECT_EQ(view.cells, (std::vector<uint8_t>{0, 1, 1, 0})); // any non-zero byte is motion
}

TEST(FeedBuilder, StampsAreMillisecondsModulo65536) {
    struct Case {
        const char* what;
        uint32_t pts, expected;
    } cases[] = {
        {"1.5 s", kxf_pts_from_seconds(1.5), 1500},
        {"65.536 s wraps", kxf_pts_from_seconds(65.536), 0},
        {"65.5374 s", kxf_pts_from_seconds(65.5374), 1},
        {"-0.001 s", kxf_pts_from_seconds(-0.001), 65535},
        {"a year in seconds", kxf_pts_from_seconds(31536000.0), uint32_t(31536000000LL % 65536)},
        {"not finite", kxf_pts_from_seconds(std::nan("")), 0},
        {"90 kHz: 90 ticks", kxf_pts_from_90khz(90), 1},
        {"90 kHz: 44 ticks round down", kxf_pts_from_90khz(44), 0},
        {"90 kHz: 45 ticks round up", kxf_pts_from_90khz(45), 1},
        {"90 kHz: -46 ticks", kxf_pts_from_90khz(-46), 65535},
        {"90 kHz: 33 bits of PTS", kxf_pts_from_90khz((1LL << 33) - 1),
         uint32_t(95443718 % 65536)}, // 95443717.67 ms
        {"ms", kxf_pts_from_ms(65537), 1},
        {"ms below zero", kxf_pts_from_ms(-1), 65535},
    };
    for (const Case& c : cases) EXPECT_EQ(c.pts, c.expected) << c.what;
}

}  // namespace
