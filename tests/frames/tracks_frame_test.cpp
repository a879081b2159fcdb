// Tracks as OpenGL receives them through the exported functions (fixed function, feedback mode):
// each drawn face's, vehicle's and body's path through its history's entries up to the drawn
// one, at the boxes' mapping, in the object's colour, the oldest point at a quarter of the
// opacity and the newest opaque, ending at the interpolated box when tracking interpolates;
// then the option's statuses.
#include "kestrix.h"
#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

constexpr int kPort = 320;
constexpr int kWidth = 1024, kHeight = 768;
constexpr uint32_t kFrame = 500;
constexpr int kCenterY = 3000, kHalfWidth = 300, kHalfHeight = 600;
constexpr uint32_t kColour = 0x0040C0FFu;  // red FF, green C0, blue 40

// An entry of an object's history: its stamp and its box's centre.
struct Entry {
    uint32_t pts;
    int cx, cy = kCenterY;
};

struct Payloads {
    RV_KX_OBJECT_FACE face{};
    RV_KX_OBJECT_TRAFFIC traffic{};
    RV_KX_OBJECT_BODY body{};
    RV_KX_OBJECT_GOODS goods{};
};

template <typename Record>
void place(Record& r, const Entry& e) {
    r.dwColor = kColour;
    r.nCenterX = static_cast<int16_t>(e.cx);
    r.nCenterY = static_cast<int16_t>(e.cy);
    r.nHalfWidth = static_cast<int16_t>(kHalfWidth);
    r.nHalfHeight = static_cast<int16_t>(kHalfHeight);
    r.byShowMask = 0x2;  // the box alone
}

// The objects of one input: each class's entry, sent in one buffer.
void input(int port, const std::vector<uint8_t>& classes, const Entry& e, uint32_t frameNo) {
    Payloads p;
    place(p.face, e);
    place(p.traffic, e);
    place(p.body, e);
    place(p.goods, e);
    std::vector<RV_KX_INTL_OBJECT> records;
    for (uint8_t classID : classes) {
        RV_KX_INTL_OBJECT r{};
        r.byClassID = classID;
        r.nObjectID = 1;
        r.nFrameNo = frameNo;
        r.nPTS = e.pts;
        r.pObject = classID == INTL_CLASS_FACE      ? static_cast<void*>(&p.face)
                    : classID == INTL_CLASS_TRAFFIC ? static_cast<void*>(&p.traffic)
                    : classID == INTL_CLASS_BODY    ? static_cast<void*>(&p.body)
                                                    : static_cast<void*>(&p.goods);
        records.push_back(r);
    }
    ASSERT_EQ(KX_InputCommonData(port, KX_DATATYPE_INTL, records.data(),
                                 static_cast<int>(records.size() * sizeof records[0]),
                                 static_cast<int>(frameNo)),
              0);
}

int setTracks(int port, uint32_t flags, uint32_t maxPoints = 0, uint32_t lineWidth = 0) {
    KX_TRACKS t{sizeof t, flags, maxPoints, lineWidth};
    return KX_Ioctl(port, KX_IOCTL_SET_TRACKS, &t, sizeof t);
}

struct LineEnd {
    float x, y, r, g, b, a;
};
struct Line {
    LineEnd a, b;
};

// Every line OpenGL was given, with its ends' alphas (GL_3D_COLOR: x, y, z, r, g, b, a).
std::vector<Line> drawnLines(GlWindow& gl, int port, uint32_t pts) {
    gl.makeCurrent();
    gl.setHostProjection();
    gl.clear();
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    EXPECT_EQ(KX_Draw_PTS(port, gl.display(), gl.handle(), pts, kFrame), 0);
    const GLint count = glRenderMode(GL_RENDER);
    EXPECT_GE(count, 0);
    std::vector<Line> lines;
    const auto end = [&](GLint i) {
        return LineEnd{buffer[i], buffer[i + 1], buffer[i + 3],
                       buffer[i + 4], buffer[i + 5], buffer[i + 6]};
    };
    for (GLint i = 0; i < count;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.push_back({end(i), end(i + 7)});
            i += 14;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 1 + 7 * static_cast<GLint>(buffer[i]);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            i += 7;
        }
    }
    return lines;
}

// A point of the analysis space in OpenGL window coordinates of an area of the size, as the
// boxes are placed: truncated to a whole pixel, then y turned up.
struct Expected {
    float x, y;
};
Expected placed(int x, int y, int width, int height, int originX = 0, int originY = 0) {
    const float px = std::trunc(static_cast<float>(x) * (static_cast<float>(width) / 8192));
    const float py = std::trunc(static_cast<float>(y) * (static_cast<float>(height) / 8192));
    return {px + static_cast<float>(originX), static_cast<float>(height) - py +
                                                   static_cast<float>(originY)};
}

// A place on the path: an entry's box (by its centre), or a box the frame interpolated.
struct PathPlace {
    int cx, cy = kCenterY;
};

struct TracksCase {
    const char* name;
    std::vector<Entry> entries;  // fed oldest first, one input each
    uint32_t drawnPts;
    uint32_t trackFlags, maxPoints;
    uint32_t trackingFlags;
    std::vector<PathPlace> path;  // the track's points, oldest first; empty: no track
};

void PrintTo(const TracksCase& c, std::ostream* os) { *os << c.name; }

const std::vector<Entry> kWalk = {{100, 1000}, {200, 1600, 3200}, {300, 2600}, {400, 3000}};

const TracksCase kTracksCases[] = {
    {"UpToTheDrawnEntry", kWalk, 300, KX_TRACKS_ON, 0, 0, {{1000}, {1600, 3200}, {2600}}},
    {"NewestEntryDrawn", kWalk, 420, KX_TRACKS_ON, 0, 0,
     {{1000}, {1600, 3200}, {2600}, {3000}}},
    {"EndsAtTheInterpolatedBox", kWalk, 250, KX_TRACKS_ON, 0, KX_TRACK_INTERPOLATE,
     {{1000}, {1600, 3200}, {2100, 3100}}},
    {"InterpolationOffEndsAtTheNearest", kWalk, 260, KX_TRACKS_ON, 0, 0,
     {{1000}, {1600, 3200}, {2600}}},
    {"AtMostMaxPoints", kWalk, 420, KX_TRACKS_ON, 2, 0, {{2600}, {3000}}},
    {"MaxPointsCountTheInterpolatedEnd", kWalk, 250, KX_TRACKS_ON, 2, KX_TRACK_INTERPOLATE,
     {{1600, 3200}, {2100, 3100}}},
    {"OneEntryNoTrack", {{100, 1000}}, 100, KX_TRACKS_ON, 0, 0, {}},
    {"OffNoTrack", kWalk, 300, 0, 0, KX_TRACK_INTERPOLATE, {}},
    {"CentreFlagWithoutOnNoTrack", kWalk, 300, KX_TRACKS_CENTRE, 0, 0, {}},
};

class TracksFrame : public GlPortTestWithParam<TracksCase> {
protected:
    TracksFrame() : GlPortTestWithParam<TracksCase>(kPort, kWidth, kHeight, look()) {}
    static PortLook look() {
        PortLook look = wholeObjectBoxes();
        look.objectLines = 0;
        return look;
    }
};

// The first lines are the track's (drawn before the objects), the four after them the box's.
void expectTrack(const std::vector<Line>& lines, const std::vector<Expected>& points) {
    const size_t segments = points.empty() ? 0 : points.size() - 1;
    ASSERT_EQ(lines.size(), segments + 4);
    for (size_t i = 0; i < segments; ++i) {
        SCOPED_TRACE(::testing::Message() << "segment " << i);
        const Line& line = lines[i];
        EXPECT_FLOAT_EQ(line.a.x, points[i].x);
        EXPECT_FLOAT_EQ(line.a.y, points[i].y);
        EXPECT_FLOAT_EQ(line.b.x, points[i + 1].x);
        EXPECT_FLOAT_EQ(line.b.y, points[i + 1].y);
        const float last = static_cast<float>(segments);
        EXPECT_NEAR(line.a.a, 0.25f + 0.75f * static_cast<float>(i) / last, 1e-5);
        EXPECT_NEAR(line.b.a, 0.25f + 0.75f * static_cast<float>(i + 1) / last, 1e-5);
        // The object's colour as the box has it (MakeColor divides by 256).
        EXPECT_FLOAT_EQ(line.a.r, 255.0f / 256);
        EXPECT_FLOAT_EQ(line.b.g, 192.0f / 256);
        EXPECT_FLOAT_EQ(line.a.b, 64.0f / 256);
    }
    for (size_t i = segments; i < lines.size(); ++i) EXPECT_EQ(lines[i].a.a, 1.0f);
}

TEST_P(TracksFrame, FollowTheHistoryToTheDrawnBox) {
    const TracksCase& c = GetParam();
    KX_TRACKING tracking{sizeof tracking, c.trackingFlags, 0};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking), 0);
    ASSERT_EQ(setTracks(kPort, c.trackFlags, c.maxPoints), 0);
    for (size_t i = 0; i < c.entries.size(); ++i)
        input(kPort, {INTL_CLASS_FACE}, c.entries[i], kFrame + static_cast<uint32_t>(i));
    std::vector<Expected> points;
    for (const PathPlace& p : c.path)
        points.push_back(placed(p.cx, p.cy + kHalfHeight, kWidth, kHeight));
    expectTrack(drawnLines(gl, kPort, c.drawnPts), points);
}

INSTANTIATE_TEST_SUITE_P(Table, TracksFrame, ::testing::ValuesIn(kTracksCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Place {
    const char* name;
    uint32_t flags;
    int x, y, width, height;  // the video rectangle, 0 x 0 for the whole window
    bool centre;
};

// The box's mapping: the window's size or the video rectangle's, moved to the rectangle,
// clipped or not; the centre with KX_TRACKS_CENTRE.
class TracksWhere : public GlPortTestWithParam<Place> {
protected:
    TracksWhere() : GlPortTestWithParam<Place>(kPort, kWidth, kHeight, look()) {}
    static PortLook look() {
        PortLook look = wholeObjectBoxes();
        look.objectLines = 0;
        return look;
    }
};

TEST_P(TracksWhere, TrackPointsAreTheBoxesMapping) {
    const Place& p = GetParam();
    KX_VIDEO_RECT rect{sizeof rect, p.flags, p.x, p.y, p.width, p.height};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
    ASSERT_EQ(setTracks(kPort, KX_TRACKS_ON | (p.centre ? KX_TRACKS_CENTRE : 0u), 0, 5), 0);
    for (size_t i = 0; i < kWalk.size(); ++i)
        input(kPort, {INTL_CLASS_FACE}, kWalk[i], kFrame + static_cast<uint32_t>(i));
    const bool whole = p.width == 0;
    const int width = whole ? kWidth : p.width, height = whole ? kHeight : p.height;
    const int lowerY = whole ? 0 : kHeight - p.y - p.height;
    std::vector<Expected> points;
    for (const Entry& e : kWalk)
        points.push_back(placed(e.cx, p.centre ? e.cy : e.cy + kHalfHeight, width, height,
                                whole ? 0 : p.x, lowerY));
    expectTrack(drawnLines(gl, kPort, 420), points);
}

const Place kPlaces[] = {
    {"WholeWindow", 0, 0, 0, 0, 0, false},
    {"WholeWindowCentre", 0, 0, 0, 0, 0, true},
    {"Rectangle", 0, 100, 50, 512, 384, false},
    {"ClippedRectangle", KX_VIDEO_CLIP, 37, 21, 800, 450, true},
};

INSTANTIATE_TEST_SUITE_P(Table, TracksWhere, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// Faces, vehicles and bodies have tracks; goods kept in a history and a class switched off
// have none. Each of the three draws two segments behind its box.
TEST(TracksClasses, OnlyDrawnFacesVehiclesAndBodies) {
    GlPort port(kPort + 1, kWidth, kHeight, wholeObjectBoxes());
    SKIP_WITHOUT_GL_PORT(port);
    ASSERT_EQ(setTracks(port.id(), KX_TRACKS_ON), 0);
    const std::vector<uint8_t> classes = {INTL_CLASS_FACE, INTL_CLASS_GOODS, INTL_CLASS_TRAFFIC,
                                          INTL_CLASS_BODY};
    for (size_t i = 0; i < 3; ++i)
        input(port.id(), classes, kWalk[i], kFrame + static_cast<uint32_t>(i));
    const auto translucent = [](const std::vector<Line>& lines) {
        size_t count = 0;
        for (const Line& line : lines) count += line.a.a < 1.0f;
        return count;
    };
    EXPECT_EQ(translucent(drawnLines(port.gl(), port.id(), 300)), 6u);
    ASSERT_EQ(KX_SetEnableEx(port.id(), KX_DATATYPE_INTL, INTL_CLASS_TRAFFIC, 0), 0);
    EXPECT_EQ(translucent(drawnLines(port.gl(), port.id(), 300)), 4u);
    ASSERT_EQ(KX_SetEnable(port.id(), KX_DATATYPE_INTL, 0), 0);
    EXPECT_TRUE(drawnLines(port.gl(), port.id(), 300).empty());
}

TEST(TracksOption, StatusesAndWhatGetReadsBack) {
    OpenPort port(kPort + 2);
    ASSERT_TRUE(port.ok());
    KX_TRACKS got{};
    const auto get = [&](int port) {
        got = KX_TRACKS{sizeof got, 0xAA, 0xAA, 0xAA};
        return KX_Ioctl(port, KX_IOCTL_GET_TRACKS, &got, sizeof got);
    };
    ASSERT_EQ(get(port.id()), 0);
    EXPECT_EQ(got.size, sizeof got);
    EXPECT_EQ(got.flags, 0u) << "a port opens with tracks off";
    EXPECT_EQ(got.maxPoints, 0u);
    EXPECT_EQ(got.lineWidth, 0u);

    struct Set {
        uint32_t flags, maxPoints, lineWidth;
        int status;
    };
    const Set sets[] = {{KX_TRACKS_ON | KX_TRACKS_CENTRE | 0xF0u, 20, 16, 0},
                        {KX_TRACKS_ON, 21, 3, KX_ERROR_BOUNDS},
                        {KX_TRACKS_ON, 5, 17, KX_ERROR_BOUNDS},
                        {KX_TRACKS_ON, 0xFFFFFFFFu, 0, KX_ERROR_BOUNDS}};
    for (const Set& s : sets) {
        SCOPED_TRACE(::testing::Message() << s.maxPoints << " points, width " << s.lineWidth);
        EXPECT_EQ(setTracks(port.id(), s.flags, s.maxPoints, s.lineWidth), s.status);
        ASSERT_EQ(get(port.id()), 0);
        // Beyond a bound nothing is stored: the first record stays.
        EXPECT_EQ(got.flags, KX_TRACKS_ON | KX_TRACKS_CENTRE);
        EXPECT_EQ(got.maxPoints, 20u);
        EXPECT_EQ(got.lineWidth, 16u);
    }

    // Records too short, a longer one read in part, a short GET buffer, a closed port.
    KX_TRACKS small{KX_TRACKS_SIZE_V1 - 1, KX_TRACKS_ON, 0, 0};
    EXPECT_EQ(KX_Ioctl(port.id(), KX_IOCTL_SET_TRACKS, &small, sizeof small), -2);
    EXPECT_EQ(KX_Ioctl(port.id(), KX_IOCTL_SET_TRACKS, nullptr, 16), -2);
    struct Longer {
        KX_TRACKS tracks;
        uint32_t more;
    } longer{{sizeof(Longer), KX_TRACKS_ON, 7, 4}, 0xFFFFFFFFu};
    EXPECT_EQ(KX_Ioctl(port.id(), KX_IOCTL_SET_TRACKS, &longer, sizeof longer), 0);
    longer = Longer{{sizeof(Longer), 0, 0, 0}, 0x12345678u};
    EXPECT_EQ(KX_Ioctl(port.id(), KX_IOCTL_GET_TRACKS, &longer, sizeof longer), 0);
    EXPECT_EQ(longer.tracks.size, KX_TRACKS_SIZE_V1);
    EXPECT_EQ(longer.tracks.maxPoints, 7u);
    EXPECT_EQ(longer.tracks.lineWidth, 4u);
    EXPECT_EQ(longer.more, 0x12345678u) << "GET writes no more than it knows";
    EXPECT_EQ(KX_Ioctl(port.id(), KX_IOCTL_SET_TRACKS, &longer, 8), -2)
        << "a buffer shorter than its size field says";
    port.close();
    EXPECT_EQ(setTracks(kPort + 2, KX_TRACKS_ON), -1);
    EXPECT_EQ(get(kPort + 2), -1);
}

}  // namespace
