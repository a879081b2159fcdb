/*
 * Makes a test video on first request and reuses it afterwards, with the format spelled out in the
 * file name serving as the cache key. A missing clip is encoded by an ffmpeg child process into a
 * partial file, which takes the final name only after ffmpeg has succeeded.
 */
#include "test_clip.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace {

bool exists(const std::string& path) {
    // An empty file counts as absent, so it is made again instead of played.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// 640x360 at 25 fps for 250 frames gives /testsrc-640x360-25fps-250.mp4; the leading slash joins
// it to the folder.
std::string clipName(const ClipFormat& f) {
    char name[96];
    std::snprintf(name, sizeof name, "/testsrc-%dx%d-%dfps-%d.mp4", f.width, f.height, f.fps,
                  f.frames);
    return name;
}

// Returns ffmpeg's exit status, or -1 when it could not be spawned or did not exit normally. The
// arguments are taken by value because argv points into these strings, which must outlive the
// spawn.
int runFfmpeg(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

std::string ensureTestClip(const std::string& dir, const ClipFormat& f, std::string& error) {
    const std::string path = dir + clipName(f);
    if (exists(path)) return path;
    // Written under a name of its own and renamed when complete, so that players started side by
    // side never read a half-written clip.
    const std::string partial = path + "." + std::to_string(getpid()) + ".part.mp4";
    // H.264 in 4:2:0 wants even sizes; the player stretches the picture to the window anyway.
    const std::string source = "testsrc=size=" + std::to_string(f.width & ~1) + "x" +
                               std::to_string(f.height & ~1) + ":rate=" + std::to_string(f.fps);
    const int status = runFfmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                  "-y", "-f", "lavfi", "-i", source, "-frames:v",
                                  std::to_string(f.frames), "-c:v", "libx264", "-preset",
                                  "ultrafast", "-pix_fmt", "yuv420p", partial});
    // The order matters: the rename runs only after a zero status and a non-empty result.
    if (status != 0 || !exists(partial) || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        error = status < 0 ? "cannot run ffmpeg to make the test clip (is it installed?)"
                           : "ffmpeg could not make the test clip " + path;
        return {};
    }
    return path;
}

std::string videoToPlay(const PlayOptions& o, std::string& error) {
    if (!o.video.empty()) return o.video;
    const HostOptions& c = o.common;
    return ensureTestClip(KXPLAY_CLIP_DIR, {c.width, c.height, c.fps, c.frames}, error);
}
