#pragma once

// The clip read: its container demuxed, its video decoded frame after frame in the order the
// decoder gives them (the players' numbering counts them so, from 0), every other stream's
// packets handed out as read.

#include "av_handles.h"

#include <cstdint>
#include <string>

class VideoInput {
public:
    // Throws std::runtime_error naming the file when it cannot be read, holds no video stream,
    // or its video has no decoder.
    explicit VideoInput(const std::string& path);

    AVFormatContext* format() const { return format_.get(); }
    const AVStream* videoStream() const { return stream_; }
    const AVCodecContext* decoder() const { return decoder_.get(); }
    // The frame rate as players read it from the container: the average, else the base rate.
    double fps() const;
    AVRational frameRate() const;
    // Frames the container says it holds, else the duration at fps() gives; -1 when neither.
    int64_t frameEstimate() const;
    // A video timestamp as a player's position: seconds from the file's start time.
    double seconds(int64_t pts) const;
    // Another stream's packet's time the same way; -infinity for a packet with no stamp.
    double packetSeconds(const AVPacket* packet) const;

    enum class Item { Frame, Packet, End };
    // The next decoded video frame (Frame, in `frame`, its pts set when the stream has none) or
    // packet of another stream (Packet, in `packet`); End once the decoder is drained. Throws
    // std::runtime_error when reading fails before the end.
    Item next(AVFrame* frame, AVPacket* packet);

private:
    bool receive(AVFrame* frame);

    std::string path_;
    InputFormat format_;
    AVStream* stream_ = nullptr;
    CodecContext decoder_;
    int64_t startPts_ = 0;
    int64_t nextPts_ = AV_NOPTS_VALUE;  // for frames without a timestamp of their own
    bool flushed_ = false;
};
