/*
 * Feeds the FFmpeg reader with frames that carry detection boxes as side data and checks the
 * batches it fills. frameWith builds such frames in memory, so no video is decoded. The tests
 * compare the result with a batch made by the builder functions, change the label table, and
 * damage the side data to see the error codes. Frames, readers and batches sit in unique_ptrs, so
 * they are freed even when an ASSERT leaves a test early.
 */
#include "batch_view.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/detection_bbox.h>
#include <libavutil/frame.h>
}

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// av_frame_free takes the address of a pointer and nulls it; here that is only the local copy f.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct ReaderDeleter {
    void operator()(kxf_ffmpeg_reader* r) const { kxf_ffmpeg_free(r); }
};

// One detection in frame pixels. The label is only pointed to, so it has to outlive the Box, as
// the string literals here do.
struct Box {
    int x, y, w, h;
    const char* label;
    int confidence; // per cent
};

// A decoded 640 x 480 frame with detection boxes as a filter attaches them.
FramePtr frameWith(std::initializer_list<Box> boxes) {
    FramePtr frame(av_frame_alloc());
    frame->width = 640;
    frame->height = 480;
    // The side data has room for exactly this many boxes and belongs to the frame, which frees it.
    AVDetectionBBoxHeader* header =
        av_detection_bbox_create_side_data(frame.get(), static_cast<uint32_t>(boxes.size()));
    std::strcpy(header->source, "test detector");
    unsigned i = 0;
    for (const Box& b : boxes) {
        AVDetectionBBox* box = av_get_detection_bbox(header, i++);
        box->x = b.x, box->y = b.y, box->w = b.w, box->h = b.h;
        // Cuts a label that is too long and ends it with a zero byte in either case.
        std::snprintf(box->detect_label, sizeof box->detect_label, "%s", b.label);
        // 90 per cent becomes the fraction 90/100, which the first test expects as a score of 0.9.
        box->detect_confidence = AVRational{b.confidence, 100};
    }
    return frame;
}

// The reference size 640 x 480 has to match the frame made by frameWith, or the expected boxes
// would be scaled differently.
kxf_object pixelObject(int32_t id, const Box& b, uint32_t color) {
    kxf_object o{};
    o.id = id;
    o.box = kxf_box{KXF_SPACE_PIXELS, double(b.x), double(b.y), double(b.w), double(b.h), 640, 480};
    o.show = KXF_SHOW_DEFAULT;
    o.color = color;
    return o;
}

TEST(FeedFfmpeg, DetectionBoxesMakeTheBatchTheBuilderMakes) {
    // "Person" with a capital must still be taken as a body, and "cup" stands for a label outside
    // the table, which becomes goods with the label as its text.
    const Box face{64, 48, 64, 96, "face", 90}, person{320, 96, 64, 240, "Person", 80},
        car{448, 288, 160, 120, "car", 70}, cup{10, 10, 20, 20, "cup", 50};
    FramePtr frame = frameWith({face, person, car, cup});
    std::unique_ptr<kxf_ffmpeg_reader, ReaderDeleter> reader(kxf_ffmpeg_new());
    auto read = newBatch();
    ASSERT_EQ(kxf_ffmpeg_read(reader.get(), frame.get(), read.get()), KXF_OK);

    auto built = newBatch();
    kxf_face_info info{};
    info.score = 0.9f;
    // The ids expected from the reader are the positions in the side data, 0 to 3, and each class
    // has its own colour.
    kxf_object o = pixelObject(0, face, 0x00FF00);
    ASSERT_EQ(kxf_face(built.get(), &o, &info), KXF_OK);
    o = pixelObject(1, person, 0xFFFF00);
    ASSERT_EQ(kxf_body(built.get(), &o, 0.8f), KXF_OK);
    o = pixelObject(2, car, 0x00FFFF);
    // The confidences of the car and the cup are not handed to the builder, so the reader must not
    // put them in the records either.
    ASSERT_EQ(kxf_vehicle(built.get(), &o, 0, nullptr), KXF_OK);
    o = pixelObject(3, cup, 0xFF00FF);
    ASSERT_EQ(kxf_goods(built.get(), &o, "cup"), KXF_OK);
    EXPECT_EQ(viewOf(read.get()), viewOf(built.get()));
}

// Labels match whatever their case: setting "CUP" changes what "cup" becomes. Class 0 leaves out
// the boxes of that label.
TEST(FeedFfmpeg, TheHostChangesTheLabelTable) {
    FramePtr frame = frameWith({{0, 0, 64, 64, "cup", 50}, {64, 0, 64, 64, "car", 50},
                                {0, 64, 64, 64, "dog", 50}});
    std::unique_ptr<kxf_ffmpeg_reader, ReaderDeleter> reader(kxf_ffmpeg_new());
    ASSERT_EQ(kxf_ffmpeg_set_label(reader.get(), "CUP", INTL_CLASS_FACE), KXF_OK);
    ASSERT_EQ(kxf_ffmpeg_set_label(reader.get(), "car", 0), KXF_OK);
    // A refused class changes nothing, so the dog below is still goods.
    EXPECT_EQ(kxf_ffmpeg_set_label(reader.get(), "dog", 99), KXF_ERR_ARGUMENT);
    auto batch = newBatch();
    ASSERT_EQ(kxf_ffmpeg_read(reader.get(), frame.get(), batch.get()), KXF_OK);
    const BatchView view = viewOf(batch.get());
    ASSERT_EQ(view.records.size(), 2u);
    EXPECT_EQ(view.records[0].classID, INTL_CLASS_FACE);
    EXPECT_EQ(view.records[0].id, 0);
    EXPECT_EQ(view.records[1].classID, INTL_CLASS_GOODS) << "dog: not in the table";
    // The id stays the position in the side data: the dog keeps 2 although the car before it was
    // dropped.
    EXPECT_EQ(view.records[1].id, 2);
    // Results are ignored, as entries already in the table may fill it before the loop ends.
    // Afterwards it is full in any case, and one more new label must give the limit error.
    for (int i = 0; i < KXF_FFMPEG_MAX_LABELS; ++i) {
        kxf_ffmpeg_set_label(reader.get(), ("label" + std::to_string(i)).c_str(), INTL_CLASS_BODY);
    }
    EXPECT_EQ(kxf_ffmpeg_set_label(reader.get(), "one more", INTL_CLASS_BODY), KXF_ERR_LIMIT);
}

TEST(FeedFfmpeg, HostileSideDataGivesAnErrorAndNoBoxesOfIt) {
    // Each case damages the header or the first box. An offset of SIZE_MAX - 8 wraps round to a
    // small number once a box's size is added, so it catches a bounds check that merely sums.
    struct Case {
        const char* what;
        void (*spoil)(AVDetectionBBoxHeader*, AVDetectionBBox*);
        int status;
        size_t kept; // the good second box is not handed out either
    } cases[] = {
        {"count beyond the data", [](AVDetectionBBoxHeader* h, AVDetectionBBox*) { h->nb_bboxes = 1000000; },
         KXF_ERR_SCHEMA, 0},
        {"offset beyond the data", [](AVDetectionBBoxHeader* h, AVDetectionBBox*) { h->bboxes_offset = SIZE_MAX - 8; },
         KXF_ERR_SCHEMA, 0},
        {"box size too small", [](AVDetectionBBoxHeader* h, AVDetectionBBox*) { h->bbox_size = 4; },
         KXF_ERR_SCHEMA, 0},
        {"box far outside the frame", [](AVDetectionBBoxHeader*, AVDetectionBBox* b) { b->x = 2000000000; },
         KXF_ERR_RANGE, 0},
        {"negative size", [](AVDetectionBBoxHeader*, AVDetectionBBox* b) { b->w = -5; }, KXF_ERR_RANGE, 0},
        {"label without its zero byte, not UTF-8",
         [](AVDetectionBBoxHeader*, AVDetectionBBox* b) { std::memset(b->detect_label, 0xE9, sizeof b->detect_label); },
         KXF_ERR_TEXT, 0},
    };
    // The second box is intact in each case, so a count of 0 shows that one bad box empties the
    // whole result.
    for (const Case& c : cases) {
        FramePtr frame = frameWith({{0, 0, 64, 64, "cup", 50}, {64, 0, 64, 64, "face", 50}});
        AVFrameSideData* side = av_frame_get_side_data(frame.get(), AV_FRAME_DATA_DETECTION_BBOXES);
        auto* header = reinterpret_cast<AVDetectionBBoxHeader*>(side->data);
        // The box's address is worked out before spoil runs, hence from the undamaged header.
        // header points into the frame's own data, so the reader sees the damage.
        c.spoil(header, av_get_detection_bbox(header, 0));
        // A new reader and batch for each case, so that no state carries over from the one before.
        std::unique_ptr<kxf_ffmpeg_reader, ReaderDeleter> reader(kxf_ffmpeg_new());
        auto batch = newBatch();
        EXPECT_EQ(kxf_ffmpeg_read(reader.get(), frame.get(), batch.get()), c.status) << c.what;
        size_t count = 0;
        kxf_batch_objects(batch.get(), &count);
        EXPECT_EQ(count, c.kept) << c.what;
    }
}

}  // namespace
