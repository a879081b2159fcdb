#pragma once

// kxburn's command line: the players' overlay and label options, read as kxplay reads them, and
// the clip's own (the video in, the metadata beside it, the file out, the encoder).

#include "host_options.h"

#include <string>

struct BurnOptions {
    HostOptions common;      // the overlay's options; --frames: at most this many frames
    std::string video;       // the clip in
    std::string metadata;    // a sidecar file; empty: the street scene's analyser, as kxplay's
    std::string output;      // the clip out; its name tells the container
    std::string shapes;      // zones and tripwires drawn with the objects (ShapeFile); empty: none
    std::string codec;       // "h264" or "mpeg4"; empty: the first this libavcodec can encode
    bool audio = true;       // the audio streams copied as they are
};

// The encoders kxburn writes with, by --codec name: H.264 through libx264, else MPEG-4 part 2.
struct EncoderName {
    const char* option;   // --codec's word
    const char* library;  // libavcodec's encoder
    const char* says;     // for the help and the closing line
};
extern const EncoderName kEncoders[2];
// The encoder --codec names, or the first of kEncoders this libavcodec has; null when none.
const EncoderName* chosenEncoder(const std::string& codec);

// The players' options, described as the clip takes them, then the clip's own.
void addBurnOptions(OptionTable& table, BurnOptions& options);
// Why the command line cannot be burned: a window's option given, an option of the clip missing.
// Empty when it can.
std::string burnRefusal(const BurnOptions& options);
