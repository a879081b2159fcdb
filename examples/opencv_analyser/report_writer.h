#pragma once

// The analyser's reports written as a feed reads them: JSON lines (docs/feed-json.md), boxes in
// the frame's pixels, or an ONVIF metadata stream, boxes in ONVIF's -1..1 with y up, each frame
// timed by UtcTime from a fixed origin plus its time in the video.

#include "frame_report.h"

#include <fstream>
#include <memory>
#include <string>

class ReportWriter {
public:
    virtual ~ReportWriter() = default;
    virtual void write(const FrameReport& report) = 0;
    // False, with `error`, when the file could not be written whole.
    virtual bool close(std::string& error) = 0;
};

// Null, with `error`, when the file cannot be opened.
std::unique_ptr<ReportWriter> jsonLinesWriter(const std::string& path, std::string& error);
std::unique_ptr<ReportWriter> onvifWriter(const std::string& path, std::string& error);

// One frame as its JSON line, without the line's end.
std::string jsonLine(const FrameReport& report);
// One frame as a tt:Frame element.
std::string onvifFrame(const FrameReport& report);
