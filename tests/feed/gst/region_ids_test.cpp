// The ids kestrixoverlay gives regions that come without their own, as a table of buffers in
// and ids out.

#include "gst/region_ids.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t kFace = INTL_CLASS_FACE, kBody = INTL_CLASS_BODY, kCar = INTL_CLASS_TRAFFIC;

// A region as the source hands it over. In the table an id of 0 stands for no id, and the fixed
// box size lets x and y alone decide how far two boxes overlap.
struct In {
    uint8_t classID;
    int32_t id;
    double x, y;  // a 10 x 10 box
};

// One call of the assigner: the regions that go in and the ids that must come out at the same
// positions.
struct Buffer {
    std::vector<In> regions;
    std::vector<int32_t> ids;      // expected, in the same order
    std::vector<int> ownIds = {};  // expected ownId flags, when the case checks them
    // Set where the stream jumps before this buffer, so that the state is told to forget first.
    bool forgetBefore = false;
};

struct Case {
    const char* what;
    std::vector<Buffer> buffers;
};

// The buffers of a case share one state, so the ids of a later buffer rest on the earlier ones.
// Under "the best overlap wins", ids 1 and 2 sit at x 0 and 20. The next boxes stand at 5 and 1:
// the one at 1 covers more of the box at 0 and takes id 1, although it comes second, and the one
// at 5 gets the new id 3.
const Case kCases[] = {
    {"distinct ids of a buffer are kept",
     {{{{kFace, 7, 0, 0}, {kFace, 9, 50, 0}}, {7, 9}, {1, 1}}}},
    {"regions without ids get ids of their own",
     {{{{kFace, 0, 0, 0}, {kFace, 0, 50, 0}, {kFace, 0, 100, 0}}, {1, 2, 3}, {0, 0, 0}}}},
    {"an id given twice in a buffer is no id",
     {{{{kFace, 5, 0, 0}, {kFace, 5, 50, 0}}, {1, 2}, {0, 0}}}},
    {"the same id in two classes is no repeat",
     {{{{kFace, 5, 0, 0}, {kCar, 5, 0, 0}}, {5, 5}, {1, 1}}}},
    {"ids follow their boxes, whatever the order",
     {{{{kFace, 0, 0, 0}, {kFace, 0, 100, 0}}, {1, 2}},
      {{{kFace, 0, 102, 1}, {kFace, 0, 2, 1}}, {2, 1}}}},
    {"a region that stays keeps its id, a new one gets the next",
     {{{{kFace, 0, 0, 0}, {kFace, 0, 100, 0}}, {1, 2}},
      {{{kFace, 0, 101, 0}}, {2}},
      {{{kFace, 0, 300, 0}, {kFace, 0, 102, 0}}, {3, 2}}}},
    {"without overlap a box continues within its size, not beyond",
     {{{{kFace, 0, 0, 0}, {kFace, 0, 100, 0}}, {1, 2}},
      {{{kFace, 0, 10, 0}, {kFace, 0, 111, 0}}, {1, 3}}}},
    {"the best overlap wins, not the first region",
     {{{{kFace, 0, 0, 0}, {kFace, 0, 20, 0}}, {1, 2}},
      {{{kFace, 0, 5, 0}, {kFace, 0, 1, 0}}, {3, 1}}}},
    {"a box continues only a region of its class",
     {{{{kFace, 0, 0, 0}}, {1}}, {{{kBody, 0, 0, 0}}, {2}}}},
    {"an id the buffer gives its own region is not continued",
     {{{{kFace, 0, 0, 0}}, {1}}, {{{kFace, 1, 200, 0}, {kFace, 0, 0, 0}}, {1, 2}, {1, 0}}}},
    {"a new id passes over ids the buffer's regions hold",
     {{{{kFace, 0, 0, 0}}, {1}}, {{{kFace, 0, 300, 0}, {kFace, 2, 200, 0}}, {3, 2}}}},
    {"after a seek no region continues",
     {{{{kFace, 0, 0, 0}}, {1}}, {{{kFace, 0, 0, 0}}, {2}, {}, true}}},
    {"a buffer without regions ends every region",
     {{{{kFace, 0, 0, 0}}, {1}}, {{}, {}}, {{{kFace, 0, 0, 0}}, {2}}}},
};

TEST(FeedGstreamerRegionIds, TableOfBuffers) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        kx_region_ids ids;
        kx_region_ids_init(&ids);
        int n = 0;
        for (const Buffer& buffer : c.buffers) {
            SCOPED_TRACE("buffer " + std::to_string(++n));
            if (buffer.forgetBefore) kx_region_ids_forget(&ids);
            std::vector<kx_region> regions;
            // The flag goes in as -1, neither of the values the table expects, so a flag that the
            // call leaves unwritten shows up as a mismatch.
            for (const In& in : buffer.regions)
                regions.push_back({in.classID, in.id, -1, in.x, in.y, 10, 10});
            // The ids and flags are written into the array itself, which is why the results are
            // read back from the regions below.
            ASSERT_EQ(kx_region_ids_assign(&ids, regions.data(), regions.size()), 0);
            std::vector<int32_t> got;
            std::vector<int> own;
            for (const kx_region& r : regions) {
                got.push_back(r.id);
                own.push_back(r.ownId);
            }
            EXPECT_EQ(got, buffer.ids);
            // An empty list means the case says nothing about the flags, not that it expects none.
            if (!buffer.ownIds.empty()) {
                EXPECT_EQ(own, buffer.ownIds);
            }
        }
        kx_region_ids_free(&ids);
    }
}

}  // namespace
