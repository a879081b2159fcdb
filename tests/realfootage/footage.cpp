/*
 * Finds the sample videos, has the analyser report on them and decodes their first frames with
 * ffmpeg. Reports are shared between test processes through files guarded by a lock, while decoded
 * frames stay in the memory of the process that read them. Both getters keep their results in
 * function-local maps and return references into them, which later insertions leave valid.
 */
#include "footage.h"

#include "player_process.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

const Footage kStreet{"vtest.avi", 768, 576, 10.0};
// 2997 / 125 is 23.976 frames a second. Width and height must be the video's own, since
// firstFrames cuts the raw byte stream by them.
const Footage kFace{"Megamind.avi", 720, 528, 2997.0 / 125};

namespace {

constexpr const char* kExampleData = "/usr/share/doc/opencv-doc/examples/data/";

// Inside single quotes the shell expands nothing, so only a quote needs care: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char ch : arg) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

}  // namespace

std::string footagePath(const Footage& footage) {
    const std::string path = std::string(kExampleData) + footage.file;
    return std::filesystem::exists(path) ? path : std::string();
}

namespace {

// Whether the file was written after the analyser was built.
bool upToDate(const std::string& file) {
    // With error codes a missing file gives false instead of an exception.
    std::error_code noFile, noAnalyser;
    const auto written = std::filesystem::last_write_time(file, noFile);
    const auto built = std::filesystem::last_write_time(OPENCV_ANALYSER_FILE, noAnalyser);
    return !noFile && !noAnalyser && written >= built;
}

// Each test runs in a process of its own, several at once: the first to come analyses, under a
// lock, and the others read its files.
AnalysedFootage analyseOnce(const Footage& footage, int frames, const std::string& dir) {
    AnalysedFootage a;
    std::filesystem::create_directories(dir);
    const std::string stem = dir + "/" + std::filesystem::path(footage.file).stem().string() + "-" +
                             std::to_string(frames);
    const int lock = open((dir + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        a.error = "cannot lock " + dir + "/lock";
        if (lock >= 0) close(lock);
        return a;
    }
    // Checked once the lock is held, so a process that waited finds the finished files and skips
    // the run.
    if (!upToDate(stem + ".jsonl") || !upToDate(stem + ".xml")) {
        const PlayResult r =
            runPlayerProgram(OPENCV_ANALYSER_FILE,
                             {footagePath(footage), "--json", stem + ".part.jsonl", "--onvif",
                              stem + ".part.xml", "--max-frames", std::to_string(frames)},
                             dir);
        // The final names are given only after exit code 0, so a failed run's partial output never
        // passes for a finished report.
        if (r.exitCode == 0) {
            std::filesystem::rename(stem + ".part.jsonl", stem + ".jsonl");
            std::filesystem::rename(stem + ".part.xml", stem + ".xml");
        } else {
            a.error = "the analyser failed: " + r.output;
        }
    }
    close(lock);
    if (a.error.empty()) {
        a.jsonLines = stem + ".jsonl";
        a.onvif = stem + ".xml";
    }
    return a;
}

}  // namespace

const AnalysedFootage& analysedFootage(const Footage& footage, int frames, const std::string& dir) {
    static std::map<std::string, AnalysedFootage> analysed;
    const std::string key = std::string(footage.file) + "/" + std::to_string(frames);
    auto known = analysed.find(key);
    if (known == analysed.end())
        known = analysed.emplace(key, analyseOnce(footage, frames, dir)).first;
    // A failure is kept too: the same video and count return the same error for the rest of the
    // process.
    return known->second;
}

const std::vector<kxpng::Image>& firstFrames(const Footage& footage, int frames) {
    static std::map<std::string, std::vector<kxpng::Image>> decoded;
    auto known = decoded.find(footage.file);
    if (known != decoded.end() && known->second.size() >= static_cast<size_t>(frames))
        return known->second;
    std::vector<kxpng::Image>& out = decoded[footage.file];
    // A longer request decodes again from the first frame into the same vector, so references to
    // single images from an earlier call end here.
    out.clear();
    // Every decoded frame once, none repeated or dropped to a frame rate.
    const std::string command = "ffmpeg -v error -nostdin -i " + quoted(footagePath(footage)) +
                                " -fps_mode passthrough -frames:v " + std::to_string(frames) +
                                " -f rawvideo -pix_fmt rgb24 -";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    const size_t size = static_cast<size_t>(footage.width) * footage.height * 3;
    for (;;) {
        kxpng::Image frame;
        frame.width = footage.width;
        frame.height = footage.height;
        frame.rgb.resize(size);
        // A short read ends the stream; a 768 x 576 frame is 1,327,104 bytes.
        if (std::fread(frame.rgb.data(), 1, size, pipe) != size) break;
        out.push_back(std::move(frame));
    }
    const int status = pclose(pipe);
    // When ffmpeg fails, the frames read before that are dropped and the caller gets an empty
    // list.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    return out;
}
