/*
 * Writes a frame's index as eight bits into a clip and a JSON lines sidecar, one stripe of the
 * width per bit, and reads both indices back from a saved picture. The clip's bits are grey levels
 * in the upper half, the sidecar's are boxes in the lower half, so neither disturbs the other.
 * Writers and readers share this geometry and must change together.
 */
#include "numbered_clip.h"

#include "player_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Eight bits hold 0 to 255, enough for 200 frames; 96 pixels give stripes 12 wide.
constexpr int kBits = 8;
constexpr int kStripe = kNumberedWidth / kBits;

double brightness(const kxpng::Image& p, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
    return (p.rgb[at] + p.rgb[at + 1] + p.rgb[at + 2]) / 3.0;
}

bool isBoxGreen(const kxpng::Image& p, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
    return p.rgb[at] < 90 && p.rgb[at + 1] > 180 && p.rgb[at + 2] < 90;
}

}  // namespace

std::string makeNumberedClip(const std::string& dir) {
    const std::string clip = dir + "/numbered.avi";
    // geq's N is the frame's index; mpeg4 in AVI at high quality keeps the stripes clear.
    const std::string stripes = "geq=lum='if(lt(Y,H/2),if(bitand(N,pow(2,floor(X/" +
                                std::to_string(kStripe) + "))),235,16),128)':cb=128:cr=128";
    const std::string command =
        "ffmpeg -v error -nostdin -y -f lavfi -i nullsrc=size=" + std::to_string(kNumberedWidth) +
        "x" + std::to_string(kNumberedHeight) + ":rate=2997/125 -vf \"" + stripes +
        "\" -frames:v " + std::to_string(kNumberedFrames) + " -c:v mpeg4 -q:v 2 '" + clip + "'";
    return std::system(command.c_str()) == 0 ? clip : "";
}

// Only the frame number is shifted by first; time and boxes follow i. With first 1, i 5 writes
// frame 6 with boxes 0 and 2, box 2 at x 26 to 33 inside its stripe's 24 to 35.
void writeNumberedSidecar(const std::string& path, double fps, int frames, int first) {
    std::ofstream out(path);
    for (int i = 0; i < frames; ++i) {
        out << "{\"frame\": " << first + i << ", \"time\": " << i / fps
            << ", \"units\": \"pixels\", \"frame_size\": [" << kNumberedWidth << ", "
            << kNumberedHeight << "], \"objects\": [";
        const char* comma = "";
        for (int k = 0; k < kBits; ++k) {
            if ((i >> k & 1) == 0) continue;
            out << comma << "{\"class\": \"face\", \"id\": " << k << ", \"box\": ["
                << k * kStripe + 2 << ", 38, " << kStripe - 4 << ", 20], \"show\": [\"box\"]}";
            comma = ", ";
        }
        out << "]}\n";
    }
}

int videoIndexOf(const kxpng::Image& p) {
    int index = 0;
    for (int k = 0; k < kBits; ++k) {
        double sum = 0;
        int n = 0;
        // Three pixels at each side and the rows near the edges are left out, so blurred borders
        // don't pull the mean into the unclear range.
        for (int y = 8; y < 24; ++y)
            for (int x = k * kStripe + 3; x < (k + 1) * kStripe - 3; ++x, ++n)
                sum += brightness(p, x, y);
        const double mean = sum / n;
        if (mean > 60 && mean < 190) return -1;
        if (mean >= 190) index |= 1 << k;
    }
    return index;
}

int overlayIndexOf(const kxpng::Image& p) {
    int index = 0;
    for (int k = 0; k < kBits; ++k) {
        int green = 0;
        for (int y = kNumberedHeight / 2 + 2; y < kNumberedHeight; ++y)
            for (int x = k * kStripe; x < (k + 1) * kStripe; ++x) green += isBoxGreen(p, x, y);
        // There is no unclear result here: a stripe with 20 green pixels or fewer is a clear bit,
        // so a picture without boxes reads as 0.
        if (green > 20) index |= 1 << k;
    }
    return index;
}

void expectEveryFrameUnderItsNumber(const std::string& dir, int frames) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().string());
    // The right count, together with every expected name existing below, rules out extra pictures.
    EXPECT_EQ(names.size(), static_cast<size_t>(frames)) << "pictures in " << dir;
    for (int n = 0; n < frames; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const std::string name = sequenceFile(dir, n);
        ASSERT_TRUE(std::filesystem::exists(name)) << name;
        const kxpng::Image picture = loadPng(name);
        ASSERT_EQ(picture.width, kNumberedWidth);
        ASSERT_EQ(picture.height, kNumberedHeight);
        EXPECT_EQ(videoIndexOf(picture), n);
        EXPECT_EQ(overlayIndexOf(picture), n);
    }
}
