#include "gtk_options.h"

#include <cstring>
#include <vector>

ParseOutcome parseGtkOptions(int argc, char** argv, GtkOptions& options, std::string& message) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--gles") == 0)
            options.gles = true;
        else
            rest.push_back(argv[i]);
    }
    const int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    return parsePlayOptions(count, rest.data(), options.play, message);
}

std::string gtkUsage(const char* program) {
    return std::string("Usage: ") + program + " [options]\n" +
           R"(Plays a video file through libmpv in a GTK 4 GL area and draws the street scene's
analytics overlay over it through libkestrix, frame by frame, keyed by mpv's frame number and the
frame's presentation time.

  --gles                  an OpenGL ES context for the area (default: GTK's desktop OpenGL)
  --video FILE            the video (default: an ffmpeg test clip made once in the build folder
                          at the area's size, --fps and --frames)
  --width N, --height N   size of the GL area in pixels (default 1280 x 720); the picture fills it
  --frames N              frames to play (default 300; fewer when the file ends first)
  --fps N                 frame rate of the generated clip (default 25)
  --pts-rate HZ           ticks per second of the 16-bit PTS passed with each frame (default 1000)
  --metadata-lag N        the analyser runs N frames behind the picture instead of ahead of it
  --pause-at F            hold the picture at frame F ...
  --pause-draws N         ... and draw it N more times before going on (default 0)
  --seed N                scene seed (default 1)
  --fast                  step frames at every frame of the toolkit's clock, not at the frame rate
  --no-faces, --no-vehicles, --no-bodies, --no-goods, --no-motion
                          switch a class of overlay off
  --line-type N           boxes: 0 whole, 1 corner marks (default), other none; motion
                          cells: 1 corner marks, other whole (default)
  --line-width N          line width of both (defaults 3 and 2)
  --png FILE              write the last frame drawn to FILE
  --png-every N DIR       write every Nth frame to DIR/frame-NNNNNN.png
  --log N                 library log option: 1 on, 2 console, 4 ./kestrix.log (e.g. 3)
  --help                  this text

Escape or q closes the window early.
)";
}
