/*
 * Runs the programs under test, and ffmpeg, through the shell and turns what they leave behind
 * into values for the tests. Output is read to its end before the exit status is collected, then
 * searched for the player's closing line. Decoded videos are kept for the life of the process, so
 * several checks of one clip pay for a single decode.
 */
#include "player_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sys/wait.h>

namespace {

// Inside single quotes the shell expands nothing. A single quote in the argument closes the
// quoting, is added escaped and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char ch : arg) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// Runs a shell command line and collects what it prints.
int capture(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    // A program ended by a signal has no exit status and gives -1, like a pipe that could not be
    // opened.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PlayResult runPlayerProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workDir) {
    // exec replaces the shell, so the status collected is the program's own, including death by a
    // signal. If the cd fails, the program is not started.
    std::string command = "cd " + quoted(workDir) + " && exec " + quoted(program);
    for (const std::string& a : args) command += " " + quoted(a);
    PlayResult r;
    // The pipe carries standard output only, so standard error is joined to it. Input from
    // /dev/null gives the program an immediate end of file instead of the terminal.
    r.exitCode = capture(command + " 2>&1 </dev/null", r.output);
    static const std::regex closing(R"([a-z]+: \d+ frames of \d+x\d+ in [0-9.]+ s, last frame (-?\d+), (.*))");
    std::smatch m;
    // "kxplay: 40 frames of 640x360 in 1.5 s, last frame 39, a.mp4" gives 39 and a.mp4. Without
    // such a line the defaults stay: -1 and no video.
    if (std::regex_search(r.output, m, closing)) {
        r.lastFrame = std::stoll(m[1]);
        r.video = m[2];
    }
    return r;
}

kxpng::Image loadPng(const std::string& path) {
    kxpng::Image image;
    std::string error;
    // A failed read fails the test without stopping it; the image is returned all the same.
    EXPECT_TRUE(kxpng::readPng(path, image, &error)) << error;
    return image;
}

std::string sequenceFile(const std::string& dir, int frame) {
    // The number is padded to six digits: frame 13 is frame-000013.png.
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return dir + name;
}

const std::vector<kxpng::Image>& decodedFrames(const std::string& video, int width, int height) {
    static std::map<std::string, std::vector<kxpng::Image>> decoded;
    auto known = decoded.find(video);
    if (known != decoded.end()) return known->second;
    // The entry is made before decoding, so a failure is remembered as an empty list and not tried
    // again. References handed out stay valid, because a map does not move its elements when
    // others are added.
    std::vector<kxpng::Image>& frames = decoded[video];
    std::string raw;
    const int status = capture("ffmpeg -v error -nostdin -i " + quoted(video) +
                                   " -f rawvideo -pix_fmt rgb24 -",
                               raw);
    const size_t size = static_cast<size_t>(width) * height * 3;
    // The raw stream has no headers, so its length must be a whole number of frames: at 640 by 360
    // each takes 691200 bytes.
    if (status != 0 || raw.empty() || raw.size() % size != 0) return frames;
    for (size_t at = 0; at < raw.size(); at += size) {
        kxpng::Image frame;
        frame.width = width;
        frame.height = height;
        frame.rgb.assign(raw.begin() + static_cast<long>(at),
                         raw.begin() + static_cast<long>(at + size));
        frames.push_back(std::move(frame));
    }
    return frames;
}
