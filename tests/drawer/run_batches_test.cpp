// Runs gathered into batches: which runs join which, as a table of small lists. A run moves back
// to an earlier batch of its kind and state only past runs none of whose primitives come within
// a pixel (and half a line's width) of its own.
#include "drawlist/run_batches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr __KX_COLOR kWhite = {1.0f, 1.0f, 1.0f};

// One run of a list: lines (each x1, y1, x2, y2) of a width, or glyph quads (each left, bottom,
// right, top) of a page.
struct RunSpec {
    bool lines;
    float widthOrPage;
    std::vector<std::vector<float>> shapes;
};

RunSpec lines(float width, std::vector<std::vector<float>> ends) { return {true, width, ends}; }
RunSpec glyphs(uint32_t page, std::vector<std::vector<float>> boxes) {
    return {false, static_cast<float>(page), boxes};
}

CKXDrawList listOf(const std::vector<RunSpec>& runs) {
    CKXDrawList list;
    for (const RunSpec& run : runs)
        for (const std::vector<float>& s : run.shapes) {
            if (run.lines) {
                list.addLine(s[0], s[1], s[2], s[3], kWhite, run.widthOrPage);
                continue;
            }
            // Upright, y up: the box's top is the larger y.
            const CKXDrawList::GlyphBox box = {s[0], s[3], s[2], s[1], 0.1f, 0.1f, 0.2f, 0.2f};
            const auto page = static_cast<uint32_t>(run.widthOrPage);
            list.addGlyphBox(box, CKXDrawList::GlyphPlacement{}, page);
        }
    return list;
}

// Each batch as its runs, "0 2 | 1".
std::string batchesOf(const CKXDrawList& list) {
    CKXRunBatches batches;
    batches.gather(list);
    std::string text;
    for (const CKXRunBatches::Batch& batch : batches.batches()) {
        if (!text.empty()) text += " | ";
        for (uint32_t r = batch.firstRun; r != CKXRunBatches::kNone; r = batches.next(r))
            text += std::to_string(r) + (batches.next(r) == CKXRunBatches::kNone ? "" : " ");
    }
    return text;
}

struct BatchCase {
    const char* name;
    std::vector<RunSpec> runs;
    const char* expected;
};

TEST(RunBatches, JoinEarlierBatchesOnlyPastRunsTheyDoNotMeet) {
    const std::vector<BatchCase> cases = {
        {"lines apart from the label between join",
         {lines(3, {{0, 0, 50, 0}}), glyphs(5, {{0, 100, 20, 120}}), lines(3, {{0, 10, 50, 10}})},
         "0 2 | 1"},
        {"lines over the label between stay after it",
         {lines(3, {{0, 0, 50, 0}}), glyphs(5, {{0, 100, 20, 120}}), lines(3, {{0, 110, 50, 110}})},
         "0 | 1 | 2"},
        {"half the width and a pixel each side: 3.6 from a quad is clear, 3.4 is not",
         {lines(3, {{0, 0, 50, 0}}), glyphs(5, {{0, 100, 20, 120}}),
          lines(3, {{0, 96.4f, 50, 96.4f}}), glyphs(6, {{200, 0, 220, 20}}),
          lines(3, {{0, 96.6f, 50, 96.6f}})},
         "0 2 | 1 | 3 | 4"},
        {"other widths and other pages never join",
         {lines(3, {{0, 0, 50, 0}}), glyphs(5, {{0, 100, 20, 120}}), lines(1, {{0, 10, 50, 10}}),
          glyphs(6, {{100, 100, 120, 120}})},
         "0 | 1 | 2 | 3"},
        {"a label's glyphs join past lines clear of them, though inside their box",
         {glyphs(5, {{10, 10, 20, 20}}),
          lines(3, {{0, 0, 100, 0}, {100, 0, 100, 100}, {100, 100, 0, 100}, {0, 100, 0, 0}}),
          glyphs(5, {{40, 40, 60, 60}})},
         "0 2 | 1"},
        {"a run stops at the first batch it meets, though one further back would suit",
         {glyphs(5, {{0, 0, 20, 20}}), lines(3, {{0, 50, 50, 50}}), glyphs(6, {{0, 40, 20, 60}}),
          glyphs(5, {{0, 45, 20, 55}})},
         "0 | 1 | 2 | 3"},
        {"labels over their own lines: the lines in one draw, the labels in another",
         {lines(3, {{0, 0, 50, 0}}), glyphs(5, {{0, -5, 20, 5}}), lines(3, {{60, 0, 110, 0}}),
          glyphs(5, {{60, -5, 80, 5}})},
         "0 2 | 1 3"},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(batchesOf(listOf(c.runs)), c.expected);
    }
}

// A line far from every label, after labels of other pages: it joins the first line only while
// that line's batch is among the last kLookBack.
TEST(RunBatches, LookBackIsBounded) {
    // Labels the first line's batch may be behind.
    const size_t reach = CKXRunBatches::kLookBack - 1;
    for (const size_t labels : {reach, reach + 1}) {
        SCOPED_TRACE(labels);
        std::vector<RunSpec> runs = {lines(3, {{0, 0, 10, 0}})};
        for (size_t i = 0; i < labels; ++i) {
            const float y = 100.0f + 30.0f * static_cast<float>(i);
            runs.push_back(glyphs(static_cast<uint32_t>(10 + i), {{0, y, 20, y + 20}}));
        }
        runs.push_back(lines(3, {{0, 10, 10, 10}}));
        std::string expected = labels == reach ? "0 " + std::to_string(labels + 1) : "0";
        for (size_t i = 1; i <= labels; ++i) expected += " | " + std::to_string(i);
        if (labels != reach) expected += " | " + std::to_string(labels + 1);
        EXPECT_EQ(batchesOf(listOf(runs)), expected);
    }
}

}  // namespace
