/*
 * Checks a saved picture against two independent sources: ffmpeg's decoding for the video and a
 * freshly built scene for the overlay. Each check works in both directions, since a picture must
 * match its own frame and must not match the neighbouring ones. The measuring is left to the
 * picture checks; the limits that decide pass or fail are set here.
 */
#include "player_expectations.h"

#include "picture_checks.h"
#include "player_process.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Neighbouring frames whose boxes are looked for, and not found, where objects have moved.
constexpr int kNeighbour = 3;

// An object is recognised by class and id together. The pointer refers into `objects` and is valid
// only as long as that vector is.
const OverlayObject* sameObject(const std::vector<OverlayObject>& objects, const OverlayObject& o) {
    for (const OverlayObject& candidate : objects)
        if (candidate.classId == o.classId && candidate.objectId == o.objectId) return &candidate;
    return nullptr;
}

// Whether both side edges of the object lie far enough from where they are in `now` for the
// edge test to tell the two apart (lines 3 wide, looked for 2 either side).
bool movedAway(const OverlayObject& o, const std::vector<OverlayObject>& now) {
    // An object missing from `now` gives false and is not looked for. Both edges must have moved,
    // because one edge still in place could alone bring the score to about 0.5.
    const OverlayObject* same = sameObject(now, o);
    return same != nullptr && std::abs(same->left - o.left) >= 6 &&
           std::abs(same->right - o.right) >= 6;
}

std::string describe(const OverlayObject& o) {
    return "class " + std::to_string(o.classId) + " box " + std::to_string(int(o.left)) + "," +
           std::to_string(int(o.top)) + " " + std::to_string(int(o.right)) + "," +
           std::to_string(int(o.bottom));
}

}  // namespace

const std::vector<kxpng::Image>& clipFrames(const std::string& video) {
    return decodedFrames(video, kClipWidth, kClipHeight);
}

void expectVideoFrame(const kxpng::Image& shown, const std::string& video, int frame) {
    const std::vector<kxpng::Image>& decoded = clipFrames(video);
    // A failed decode leaves the list empty, and stopping here keeps the indexing below in range.
    // The assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(decoded.size(), static_cast<size_t>(kClipFrames))
        << "ffmpeg could not decode " << video;
    EXPECT_EQ(closestFrame(shown, decoded, frame - 3, frame + 3), frame);
    // The nearest frame is found even for a picture without any video, so the distance itself
    // needs a limit too.
    EXPECT_LE(movingBandDistance(shown, decoded[static_cast<size_t>(frame)]), 8)
        << "the video is not there";
}

void expectOverlayOf(const kxpng::Image& shown, const kxpng::Image& video, uint32_t rate,
                     int frame) {
    const kxscene::Scene scene(1, 25, rate);
    const std::vector<OverlayObject> objects = overlayAt(scene, frame, kClipWidth, kClipHeight);
    // Without objects the loops below would pass without checking anything.
    ASSERT_FALSE(objects.empty());
    for (const OverlayObject& o : objects) {
        EXPECT_GE(sideEdgeScore(shown, o), 0.9) << describe(o);
        // Boxes are checked for every object, but labels only where they are not cut off and their
        // text can be told from the video.
        if (wholeInside(shown, o) && labelContrasts(video, o)) {
            EXPECT_GE(labelPixels(shown, video, o), 4) << describe(o);
        }
    }
    for (int other : {frame - kNeighbour, frame + kNeighbour})
        for (const OverlayObject& o : overlayAt(scene, other, kClipWidth, kClipHeight))
            if (movedAway(o, objects) && wholeInside(shown, o)) {
                // A few points may match by chance where another object's line of the same colour
                // crosses the old edge, hence a limit above 0.
                EXPECT_LE(sideEdgeScore(shown, o), 0.2) << "frame " << other << " " << describe(o);
            }
}

// Looks at the side edges only, not at the labels.
void expectNoOverlay(const kxpng::Image& shown, int frame) {
    const kxscene::Scene scene(1, 25, 1000);
    for (const OverlayObject& o : overlayAt(scene, frame, kClipWidth, kClipHeight))
        EXPECT_LE(sideEdgeScore(shown, o), 0.2) << describe(o);
}

