// A hostile analyser through the public interface: every frame 100,000 objects never seen before,
// named with characters that run through the whole CJK range, at a label size that changes from
// frame to frame, drawn into a real window. Once every size has been met, the library's memory
// stays where it got to: the object limit holds the store, the font cache the glyph bitmaps.
#include "allocation_counter.h"
#include "text/glyph_atlas.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "kestrix.h"
#include "support/gl_port.h"
#include "support/gl_window.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 94;
constexpr int kObjectsPerFrame = 100000;
// The label sizes cycle with this period; warm-up is two cycles.
constexpr uint32_t kSizes = 4;
constexpr uint32_t kWarmUp = 2 * kSizes;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint32_t kDefaultFrames = 4 * kSizes;  // instrumented builds run several times slower
#else
constexpr uint32_t kDefaultFrames = 6 * kSizes;
#endif
constexpr uint32_t kFirstCjk = 0x4E00;
constexpr uint32_t kCjkCount = 0x9FA5 - 0x4E00 + 1;
constexpr size_t kNameCharacters = sizeof(RV_KX_OBJECT_FACE::szName) / 3;
constexpr size_t kSlack = 1 << 20;

// The process's peak resident set so far, in bytes (VmHWM).
size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        size_t kilobytes = 0;
        if (key == "VmHWM:" && status >> kilobytes) return kilobytes * 1024;
        status.ignore(256, '\n');
    }
    return 0;
}

// KESTRIX_SOAK_FRAMES=N runs longer, for the figures in BENCHMARKS.md.
uint32_t frameCount() {
    const char* frames = std::getenv("KESTRIX_SOAK_FRAMES");
    const long count = frames != nullptr ? std::strtol(frames, nullptr, 10) : 0;
    return count > static_cast<long>(kWarmUp) ? static_cast<uint32_t>(count) : kDefaultFrames;
}

size_t atlasBytes() {
    ZR_Guard guard(&textLock());
    return glyphAtlas().bytes();
}

// One frame's records, made once and restamped, so that the host's own memory does not move.
class Analyser {
public:
    Analyser() : envelopes_(kObjectsPerFrame), faces_(kObjectsPerFrame) {
        for (int i = 0; i < kObjectsPerFrame; ++i) {
            RV_KX_OBJECT_FACE& face = faces_[i];
            face.dwColor = 0x00FFFF;
            // Boxes over the whole picture; only the box and the name band are drawn.
            face.nCenterX = static_cast<int16_t>(64 + (i % 64) * 128);
            face.nCenterY = static_cast<int16_t>(64 + (i / 64 % 64) * 128);
            face.nHalfWidth = 1200;
            face.byShowMask = 0x02;
            face.byShowMaskEx = 0x01;
            RV_KX_INTL_OBJECT& envelope = envelopes_[i];
            envelope.byClassID = INTL_CLASS_FACE;
            envelope.pObject = &face;
        }
    }

    // Fresh ids, names from where the last frame's left off, and a box height whose labels take
    // the frame's size: line heights of 20, 25, 30 and 36 pixels in a window 768 pixels high.
    void frame(uint32_t frameNo) {
        static const int16_t kHalfHeights[kSizes] = {640, 800, 960, 1152};
        for (int i = 0; i < kObjectsPerFrame; ++i) {
            RV_KX_INTL_OBJECT& envelope = envelopes_[i];
            envelope.nObjectID = static_cast<int32_t>(frameNo * kObjectsPerFrame + i);
            envelope.nFrameNo = frameNo;
            envelope.nPTS = frameNo * 40 & 0xFFFF;
            RV_KX_OBJECT_FACE& face = faces_[i];
            face.nHalfHeight = kHalfHeights[frameNo % kSizes];
            for (size_t c = 0; c < kNameCharacters; ++c) {
                const uint32_t code = kFirstCjk + next_;
                next_ = (next_ + 1) % kCjkCount;
                face.szName[3 * c] = static_cast<char>(0xE0 | code >> 12);
                face.szName[3 * c + 1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
                face.szName[3 * c + 2] = static_cast<char>(0x80 | (code & 0x3F));
            }
        }
    }

    int input(int port, uint32_t frameNo) const {
        return KX_InputCommonData(port, KX_DATATYPE_INTL, envelopes_.data(),
                                  static_cast<int>(envelopes_.size() * sizeof envelopes_[0]),
                                  static_cast<int>(frameNo));
    }

private:
    std::vector<RV_KX_INTL_OBJECT> envelopes_;
    std::vector<RV_KX_OBJECT_FACE> faces_;
    uint32_t next_ = 0;
};

TEST(TextMemorySoak, FreshObjectsWithCjkNamesAtChangingSizesStayFlatAfterWarmUp) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    GlWindow gl(1024, 768);
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.setHostProjection();
    Analyser analyser;
    const size_t host = allocation_counter::liveBytes();
    OpenPort port(kPort);
    ASSERT_TRUE(port.ok());

    const uint32_t frames = frameCount();
    size_t warmUpPeak = 0, peak = 0, warmUpResident = 0, atlasPeak = 0;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        if (frame == kWarmUp) warmUpResident = peakResidentBytes();
        analyser.frame(frame);
        size_t& level = frame < kWarmUp ? warmUpPeak : peak;
        ASSERT_EQ(analyser.input(kPort, frame), 0);
        level = std::max(level, allocation_counter::liveBytes());
        gl.clear();
        ASSERT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), frame * 40 & 0xFFFF, frame), 0);
        glFinish();
        level = std::max(level, allocation_counter::liveBytes());
        atlasPeak = std::max(atlasPeak, atlasBytes());
    }
    const size_t resident = peakResidentBytes();
    port.close();

    EXPECT_LE(peak, warmUpPeak + kSlack) << "grew by " << (peak - warmUpPeak) << " bytes";
    // One frame's names at one size take less than the bound, so it holds after every frame.
    EXPECT_LE(atlasPeak, CKXTextFontCache::kMaxGlyphBytes);
    // The library's share: what the host's own buffers take is left out.
    std::printf("%u frames; library's live bytes: warm-up peak %zu, peak after %zu; glyph "
                "bitmaps peak %zu; process peak resident: end of warm-up %zu, end %zu\n",
                frames, warmUpPeak - host, peak - host, atlasPeak, warmUpResident, resident);
    RecordProperty("warm_up_peak_bytes", std::to_string(warmUpPeak - host));
    RecordProperty("peak_bytes", std::to_string(peak - host));
    RecordProperty("warm_up_peak_resident_bytes", std::to_string(warmUpResident));
    RecordProperty("peak_resident_bytes", std::to_string(resident));
}

}  // namespace
