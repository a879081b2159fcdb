#include "bench_world.h"
#include "bench_ports.h"

#include "list_only_drawer.h"
#include "same_primitives.h"

#include <GL/gl.h>

#include <cstdio>
#include <set>

namespace {

constexpr int kFacesPerCall = 100;

// The pattern may hold one or two %zu and nothing else; with one, the second argument is ignored.
// Text beyond 199 characters is cut off, so longer notes are joined from several calls.
std::string countText(const char* pattern, size_t a, size_t b = 0) {
    char text[200];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

// check() only records a failure, so each return on !ok() guards the steps below it, which use
// what was just made.
BenchWorld::BenchWorld() : window_(kWindowWidth, kWindowHeight) {
    check(window_.ok(), window_.error());
    if (!ok()) return;
    const HeavyScene& heavy = scene(1);
    check(heavy.faces.size() == kHeavyFaces && heavy.vehicles.size() == kHeavyVehicles &&
              heavy.bodies.size() == kHeavyBodies,
          "the street scene shows too few objects for the heavy frame");
    const OverlayPort& one = port(1);
    check(one.ok(), "KX_Open refused the frame port");
    if (!ok()) return;
    one.draw(window_);  // fonts of the frame built
    record_ = recordFrame(one, window_);
    check(!record_.lines.empty() && !record_.texts.empty(), "the heavy frame drew nothing");
    // The floor is laid out from this record, so a frame with stacked text is refused here rather
    // than compared wrongly later.
    check(record_.stackedTexts == 0, "the heavy frame stacks text, which the floor cannot lay out");
    floor_ = std::make_unique<GlFloor>(record_);
    check(floor_->ok(), "no FTGL texture font for the floor");
    drawList_ = recordDrawList(one, window_);
    check(drawList_.lineCount() == record_.lines.size(),
          "the draw list does not hold the lines the frame draws");
    listFloor_ = std::make_unique<DrawListFloor>(drawList_);
    check(listFloor_->ok(), "draw-list floor: " + listFloor_->error());
    // The peer keeps a reference to record_, not a copy. record_ is declared before peer_ and so
    // is destroyed after it.
    peer_ = std::make_unique<CairoPeer>(record_, kWindowWidth, kWindowHeight);
    check(peer_->ok(), "cairo could not be set up with the font");
    if (!ok()) return;
    // Comes last because it draws through floor_ and listFloor_, which are null until the steps
    // above have run.
    noteFrame();
}

// The first failure is kept and later ones are dropped, since they may only follow from it.
void BenchWorld::check(bool condition, const std::string& error) {
    if (!condition && error_.empty()) error_ = error;
}

// A difference found here becomes a note and not an error: the benchmarks still run, and the
// reader of the table judges the floor by the notes.
void BenchWorld::noteFrame() {
    std::set<int32_t> sizes;
    for (const RecordedText& text : record_.texts) sizes.insert(text.pixelSize);
    notes_.push_back(countText("The 1× frame draws %zu lines and %zu texts", record_.lines.size(),
                               record_.texts.size()) +
                     countText(" at %zu pixel sizes.", sizes.size()));
    floor_->draw();  // the floor's glyphs made before it is looked at
    const PrimitiveComparison same =
        comparePrimitives([&] { port(1).draw(window_); }, [&] { floor_->draw(); });
    if (same.same)
        notes_.push_back(countText("The floor sends OpenGL the same %zu lines and %zu glyph "
                                   "triangles as the frame (feedback mode, which reports a glyph "
                                   "quad as two triangles; any order).",
                                   same.lines, same.polygons));
    else
        notes_.push_back("The floor does NOT send what the frame sends: " + same.difference + ".");
    const int differing =
        differingPixels(window_, [&] { port(1).draw(window_); }, [&] { floor_->draw(); });
    notes_.push_back(countText("Pixels where the floor's picture differs from the frame's: %zu of "
                               "%zu (where texts and lines overlap, drawn in another order).",
                               static_cast<size_t>(differing),
                               static_cast<size_t>(kWindowWidth) * kWindowHeight));
    noteListFloor();
}

void BenchWorld::noteListFloor() {
    // A blank glyph's quad has no area: feedback mode does not report it.
    size_t blank = 0;
    const auto& glyphs = drawList_.glyphVertices();
    // Vertices come four to a glyph, and 0 and 2 are taken as opposite corners: (10, 20) and (10,
    // 32) share x, so that quad has no width and counts as blank. The bound i + 3 keeps an
    // incomplete last group from being read past the end.
    for (size_t i = 0; i + 3 < glyphs.size(); i += 4)
        if (glyphs[i].x == glyphs[i + 2].x || glyphs[i].y == glyphs[i + 2].y) ++blank;
    notes_.push_back(countText("The frame's draw list: %zu lines, %zu glyph quads",
                               drawList_.lineCount(), drawList_.glyphCount()) +
                     countText(" (%zu of them blank), in %zu runs", blank, drawList_.runs().size()) +
                     countText("; its glyphs sample %zu pages of the atlas.", listFloor_->pages()));
    const PrimitiveComparison same =
        comparePrimitives([&] { port(1).draw(window_); }, [&] { listFloor_->draw(); });
    if (same.same)
        notes_.push_back(countText("The new floor sends OpenGL the same %zu lines and %zu glyph "
                                   "triangles as the frame (feedback mode, any order).",
                                   same.lines, same.polygons));
    else
        notes_.push_back("The new floor does NOT send what the frame sends: " + same.difference +
                         ".");
    const int differing =
        differingPixels(window_, [&] { port(1).draw(window_); }, [&] { listFloor_->draw(); });
    notes_.push_back(countText("Pixels where the new floor's picture differs from the frame's: %zu "
                               "of %zu.",
                               static_cast<size_t>(differing),
                               static_cast<size_t>(kWindowWidth) * kWindowHeight));
}

// The map slot starts as a null pointer and is filled on the first request. The returned reference
// stays good as other multiples are added, but no lock guards the map.
const HeavyScene& BenchWorld::scene(int multiple) {
    auto& scene = scenes_[multiple];
    if (!scene) scene = makeHeavyScene(multiple);
    return *scene;
}

// Multiple 1 gets port 1 and multiple 16 gets port 16; a multiple of 200 or more would run into
// the numbers set aside for input ports.
const OverlayPort& BenchWorld::port(int multiple) {
    auto& port = ports_[multiple];
    if (!port)
        port = std::make_unique<OverlayPort>(benchports::kFrame + multiple - 1, scene(multiple));
    return *port;
}

// The first call runs the whole setup on the calling thread. A setup that failed is not tried
// again, so callers must look at ok().
BenchWorld& benchWorld() {
    static BenchWorld world;
    return world;
}

// Members are initialised in the order the struct declares them; the loads must stay ahead of the
// port and the floor built from them.
InputRig::InputRig(int perCall, int portNumber)
    : portLoad(perCall), floorLoad(perCall), port(portNumber, portLoad), floor(floorLoad) {}

InputRig& inputRig(int multiple) {
    static std::map<int, std::unique_ptr<InputRig>> rigs;
    auto& rig = rigs[multiple];
    // Multiple 4 gives loads of 400 records per call.
    if (!rig) rig = std::make_unique<InputRig>(kFacesPerCall * multiple, multiple);
    return *rig;
}
