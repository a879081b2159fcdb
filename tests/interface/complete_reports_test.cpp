// KX_TRACK_COMPLETE_REPORTS through the exported functions on real OpenGL: which objects a frame
// shows, and where, when each analyser report is complete for its frame and class. What was drawn
// is read back through the frame stats and KX_IOCTL_HIT_TEST.
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 330;
constexpr int kWidth = 640, kHeight = 480;
constexpr uint8_t kBoxOnly = 0x02;
constexpr float kTop = 100, kBoxWidth = 80, kBoxHeight = 120;
constexpr uint32_t kComplete = KX_TRACK_COMPLETE_REPORTS;
constexpr uint32_t kInterpolated = KX_TRACK_COMPLETE_REPORTS | KX_TRACK_INTERPOLATE;
// At 40 ticks a frame, neighbouring reports lie well within the 250 tick hold and seven frames lie
// beyond it.
constexpr uint32_t kTicksPerFrame = 40;

// Only the left edge varies between objects; top, width and height are the shared constants, so a
// drawn box is told apart by its column.
struct Placed {
    int32_t id;
    float left;  // window pixels
};

// One analysed frame: its faces and bodies, and the classes it is declared complete for with
// KX_IOCTL_REPORT_COMPLETE (0: only the objects' own entries make it a report).
struct Report {
    uint32_t frame;
    std::vector<Placed> faces;
    std::vector<Placed> bodies = {};
    uint32_t declared = 0;
};

// One expected hit. The vector of these in a case must be complete, because its size is also the
// expected object count.
struct Drawn {
    uint8_t classID;
    int32_t id;
    float left;
};

struct ReportCase {
    const char* name;
    uint32_t flags;
    uint32_t firstPts;  // the stamp of frame 10; 40 ticks a frame
    std::vector<Report> reports;
    uint32_t drawFrame;
    std::vector<Drawn> drawn;
    int ptsOffset = 0;  // added to the drawn frame's stamp
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Stamps wrap at 16 bits: with firstPts 65500, frame 11 gives 65540, which becomes 4. A frame
// before 10 works as well, since the unsigned difference wraps back: frame 9 from 1000 gives 960.
uint32_t stampOf(const ReportCase& c, uint32_t frame) {
    return (c.firstPts + kTicksPerFrame * (frame - 10)) & 0xFFFF;
}

template <typename Record>
std::vector<Record> placed(const GlWindow& gl, const std::vector<Placed>& objects) {
    std::vector<Record> records;
    for (const Placed& p : objects)
        records.push_back(portscene::objectAt<Record>(gl, p.left, kTop, kBoxWidth, kBoxHeight,
                                                      0x0000FF00, kBoxOnly));
    return records;
}

// Sends one object per call, each under its own id. An empty list sends nothing, so an empty
// report exists only through KX_IOCTL_REPORT_COMPLETE. A failed ASSERT here leaves this helper,
// not the test that called it.
template <typename Record>
void inputEach(const GlWindow& gl, uint8_t classID, const std::vector<Placed>& objects,
               uint32_t frame, uint32_t pts) {
    std::vector<Record> payloads = placed<Record>(gl, objects);
    for (size_t i = 0; i < objects.size(); ++i) {
        std::vector<Record> one = {payloads[i]};
        ASSERT_EQ(portscene::input(kPort, classID, one, frame, pts, objects[i].id), 0);
    }
}

class CompleteReports : public GlPortTestWithParam<ReportCase> {
protected:
    CompleteReports()
        : GlPortTestWithParam<ReportCase>(kPort, kWidth, kHeight, wholeObjectBoxes()) {}
};

// The option is set before any input, the reports go in by table order, and a single draw follows.
// The hit tests then ask about that draw.
TEST_P(CompleteReports, DrawExactlyTheReportInForce) {
    const ReportCase& c = GetParam();
    KX_TRACKING tracking = {sizeof tracking, c.flags, 0};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking), 0);
    for (const Report& r : c.reports) {
        const uint32_t pts = stampOf(c, r.frame);
        inputEach<RV_KX_OBJECT_FACE>(gl, INTL_CLASS_FACE, r.faces, r.frame, pts);
        inputEach<RV_KX_OBJECT_BODY>(gl, INTL_CLASS_BODY, r.bodies, r.frame, pts);
        // Declared after the frame's own entries, with the same frame number and stamp, so both
        // describe one report.
        if (r.declared != 0) {
            KX_REPORT report = {sizeof report, r.declared, r.frame, pts};
            ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_REPORT_COMPLETE, &report, sizeof report), 0);
        }
    }
    // A negative offset wraps in unsigned arithmetic and the mask brings it back: 1040 with -15
    // gives 1025.
    const uint32_t drawPts = (stampOf(c, c.drawFrame) + c.ptsOffset) & 0xFFFF;
    portscene::drawToPixels(gl, kPort, 0.2f, drawPts, c.drawFrame);

    // The count catches objects drawn in excess, which the loop below would miss because it probes
    // only the expected places.
    EXPECT_EQ(portscene::frameStats(kPort).objectsDrawn, c.drawn.size());
    for (const Drawn& d : c.drawn) {
        KX_HIT_TEST hit = {};
        hit.size = sizeof hit;
        // Probes the middle of the expected box: for a left edge of 60 that is x 100, y 160.
        hit.x = static_cast<int32_t>(d.left + kBoxWidth / 2);
        hit.y = static_cast<int32_t>(kTop + kBoxHeight / 2);
        ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, &hit, sizeof hit), 0);
        ASSERT_EQ(hit.found, 1u) << "object " << d.id << " at " << d.left;
        EXPECT_EQ(hit.classId, d.classID);
        EXPECT_EQ(hit.objectId, d.id);
        // A hit proves only that the box covers the probe; the left edge shows whether it was
        // interpolated to the right place. The margin leaves room for rounding to whole pixels.
        EXPECT_NEAR(static_cast<float>(hit.left), d.left, 1.5f) << "object " << d.id;
    }
}

constexpr uint8_t F = INTL_CLASS_FACE;
constexpr uint8_t B = INTL_CLASS_BODY;

// Interpolation goes by the share of the gap: frame 12 lies two fifths of the way from 10 to 15,
// so 100 to 200 gives 140, while face 2, absent from frame 15, stays at 400. Across the wrap the
// stamps are 65500, 4 and 44, and frame 11 is halfway, at 150. With an offset of 260 the drawn
// stamp is 1260, too far from the report's 1000.
const ReportCase kCases[] = {
    // Without the option an object left out of the newest report is held for 250 ticks.
    {"HeldWithoutTheOption", 0, 1000, {{10, {{1, 60}, {2, 260}}}, {11, {{1, 60}}}}, 11,
     {{F, 1, 60}, {F, 2, 260}}},
    {"AbsentFromTheNewestReport", kComplete, 1000, {{10, {{1, 60}, {2, 260}}}, {11, {{1, 60}}}},
     11, {{F, 1, 60}}},
    {"EmptyReportDeclared", kComplete, 1000,
     {{10, {{1, 60}, {2, 260}}, {{3, 460}}}, {11, {}, {}, KX_REPORT_ALL}}, 11, {}},
    {"EmptyReportOfOneClass", kComplete, 1000,
     {{10, {{1, 60}}, {{3, 460}}}, {11, {}, {}, KX_REPORT_FACE}}, 11, {{B, 3, 460}}},
    {"StaysBetweenSparseReports", kComplete, 1000, {{10, {{1, 60}, {2, 260}}}, {15, {{1, 60}}}},
     13, {{F, 1, 60}, {F, 2, 260}}},
    {"EndsAtTheNextSparseReport", kComplete, 1000, {{10, {{1, 60}, {2, 260}}}, {15, {{1, 60}}}},
     15, {{F, 1, 60}}},
    {"NotBeforeItsReport", kComplete, 1000, {{10, {{1, 60}}}, {11, {{1, 60}, {2, 260}}}}, 10,
     {{F, 1, 60}}},
    {"NoReportAtOrBeforeTheFrame", kComplete, 1000, {{10, {{1, 60}}}}, 9, {}},
    {"ReportBeyondTheTolerance", kComplete, 1000, {{10, {{1, 60}}}}, 10, {}, 260},
    {"AnalyserStampAFewTicksLate", kComplete, 1000, {{10, {{1, 60}}}, {11, {{2, 260}}}}, 11,
     {{F, 2, 260}}, -15},
    {"InterpolatedToTheNextReport", kInterpolated, 1000,
     {{10, {{1, 100}, {2, 400}}}, {15, {{1, 200}}}}, 12, {{F, 1, 140}, {F, 2, 400}}},
    {"NotInterpolatedAcrossAnAbsence", kInterpolated, 1000,
     {{10, {{1, 100}}}, {15, {}, {}, KX_REPORT_ALL}, {20, {{1, 300}}}}, 17, {}},
    {"AbsentAcrossThePtsWrap", kComplete, 65500, {{10, {{1, 60}, {2, 260}}}, {11, {{1, 60}}}},
     11, {{F, 1, 60}}},
    {"InterpolatedAcrossThePtsWrap", kInterpolated, 65500, {{10, {{1, 100}}}, {12, {{1, 200}}}},
     11, {{F, 1, 150}}},
};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, CompleteReports, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The record's own rules, and a reset forgetting the reports with the objects.
TEST(CompleteReportRecord, StatusesAndReset) {
    KX_REPORT report = {sizeof report, KX_REPORT_ALL, 10, 1000};
    // Closes the port first, so that the -1 below is the answer of a port that is not open
    // whatever ran before.
    KX_Close(kPort);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_REPORT_COMPLETE, &report, sizeof report), -1);
    ASSERT_EQ(KX_Open(kPort), 1);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_REPORT_COMPLETE, nullptr, sizeof report), -2);
    // A length shorter than the size the record declares is refused; the next step tries the
    // reverse, a short declared size in a full length.
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_REPORT_COMPLETE, &report, 12), -2);
    report.size = 12;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_REPORT_COMPLETE, &report, sizeof report), -2);
    report.size = sizeof report;
    report.classes = 0xFFFFFFFFu;  // unknown bits ignored
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_REPORT_COMPLETE, &report, sizeof report), 0);
    KX_Close(kPort);
}

// Draws the same frame and stamp before and after the reset, so the different count can come only
// from what the reset forgot.
TEST(CompleteReportRecord, ResetForgetsTheReports) {
    GlPort port(kPort, kWidth, kHeight);
    SKIP_WITHOUT_GL_PORT(port);
    GlWindow& gl = port.gl();
    KX_TRACKING tracking = {sizeof tracking, kComplete, 0};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking), 0);
    // An empty report of frame 11 hides the object of frame 10, until a reset forgets both;
    // the object input again for frame 10 is then in the report in force.
    inputEach<RV_KX_OBJECT_FACE>(gl, INTL_CLASS_FACE, {{1, 60}}, 10, 1000);
    KX_REPORT empty = {sizeof empty, KX_REPORT_ALL, 11, 1040};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_REPORT_COMPLETE, &empty, sizeof empty), 0);
    portscene::drawToPixels(gl, kPort, 0.2f, 1040, 11);
    EXPECT_EQ(portscene::frameStats(kPort).objectsDrawn, 0u);
    EXPECT_EQ(KX_Reset(kPort, KX_DATATYPE_INTL), 1);
    // Repeats the first input exactly. Had the empty report of frame 11 outlived the reset, it
    // would still be in force and the count would stay 0.
    inputEach<RV_KX_OBJECT_FACE>(gl, INTL_CLASS_FACE, {{1, 60}}, 10, 1000);
    portscene::drawToPixels(gl, kPort, 0.2f, 1040, 11);
    EXPECT_EQ(portscene::frameStats(kPort).objectsDrawn, 1u);
}

}  // namespace
