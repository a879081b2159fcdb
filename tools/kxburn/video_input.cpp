/*
 * Opens a clip, picks its video stream and gives back decoded frames mixed with the packets of the
 * other streams. next is the loop at the centre: it takes from the decoder first through receive,
 * and reads another packet only when the decoder has no frame ready. Frames leave receive with a
 * pts set, in the video stream's time base, and seconds and packetSeconds put both kinds of stamp
 * on one clock that starts at the file's start time.
 */
#include "video_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

VideoInput::VideoInput(const std::string& path) : path_(path) {
    AVFormatContext* opened = nullptr;
    if (const int e = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); e < 0)
        throw std::runtime_error("cannot read the video " + path + ": " + avError(e));
    format_.reset(opened);
    if (const int e = avformat_find_stream_info(opened, nullptr); e < 0)
        throw std::runtime_error("cannot read the streams of " + path + ": " + avError(e));
    const AVCodec* codec = nullptr;
    // Also returns the decoder found, and tells a missing decoder from a missing stream by its
    // error code.
    const int index = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index == AVERROR_DECODER_NOT_FOUND)
        throw std::runtime_error("no decoder for the video of " + path);
    if (index < 0) throw std::runtime_error(path + " holds no video stream");
    stream_ = opened->streams[index];
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), stream_->codecpar) < 0)
        throw std::runtime_error("cannot set up the video decoder of " + path);
    decoder_->thread_count = 0;  // as many as the machine has
    decoder_->pkt_timebase = stream_->time_base;
    if (const int e = avcodec_open2(decoder_.get(), codec, nullptr); e < 0)
        throw std::runtime_error("cannot open the video decoder of " + path + ": " + avError(e));
    if (decoder_->width <= 0 || decoder_->height <= 0)
        throw std::runtime_error("the video of " + path + " has no picture size");
    // receive inverts the rate to get a frame's length, so it has to be positive.
    if (fps() <= 0) throw std::runtime_error("the video of " + path + " has no frame rate");
    // The file's start is in microseconds: 1400000 becomes 126000 in a base of 1/90000. With no
    // start time it stays 0.
    if (opened->start_time != AV_NOPTS_VALUE)
        startPts_ = av_rescale_q(opened->start_time, AV_TIME_BASE_Q, stream_->time_base);
}

AVRational VideoInput::frameRate() const {
    if (stream_->avg_frame_rate.num > 0 && stream_->avg_frame_rate.den > 0)
        return stream_->avg_frame_rate;
    return stream_->r_frame_rate;
}

double VideoInput::fps() const {
    const AVRational r = frameRate();
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
}

int64_t VideoInput::frameEstimate() const {
    if (stream_->nb_frames > 0) return stream_->nb_frames;
    // The duration is in microseconds too: 10 seconds at 29.97 frames a second give 300.
    if (format_->duration > 0 && fps() > 0)
        return std::llround(static_cast<double>(format_->duration) / AV_TIME_BASE * fps());
    return -1;
}

double VideoInput::seconds(int64_t pts) const {
    return static_cast<double>(pts - startPts_) * av_q2d(stream_->time_base);
}

double VideoInput::packetSeconds(const AVPacket* packet) const {
    // The decoding stamp stands in for a missing presentation stamp. With neither, minus infinity
    // puts the packet before any time it is compared with.
    const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp == AV_NOPTS_VALUE) return -std::numeric_limits<double>::infinity();
    const AVStream* s = format_->streams[packet->stream_index];
    const double start = format_->start_time != AV_NOPTS_VALUE
                             ? static_cast<double>(format_->start_time) / AV_TIME_BASE
                             : 0;
    return static_cast<double>(stamp) * av_q2d(s->time_base) - start;
}

// False means no frame now, whether the decoder wants more input or has ended; next tells the two
// apart by flushed_.
bool VideoInput::receive(AVFrame* frame) {
    const int e = avcodec_receive_frame(decoder_.get(), frame);
    if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return false;
    if (e < 0) throw std::runtime_error("cannot decode the video of " + path_ + ": " + avError(e));
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) frame->pts = frame->best_effort_timestamp;
    // A frame with no stamp takes the place where the last one ended, or 0 when it is the first.
    if (frame->pts == AV_NOPTS_VALUE) frame->pts = nextPts_ != AV_NOPTS_VALUE ? nextPts_ : 0;
    const int64_t duration = frame->pkt_duration > 0
                                 ? frame->pkt_duration
                                 : av_rescale_q(1, av_inv_q(frameRate()), stream_->time_base);
    // With no duration given, one frame at 25 a second in 1/12800 is 512 ticks. At least 1 is
    // added, so a stamp made up from this always lies after the previous frame's.
    nextPts_ = frame->pts + std::max<int64_t>(duration, 1);
    return true;
}

// Once it has returned End, further calls return End again.
VideoInput::Item VideoInput::next(AVFrame* frame, AVPacket* packet) {
    for (;;) {
        if (receive(frame)) return Item::Frame;
        if (flushed_) return Item::End;
        // Drops the packet handed out or decoded last, so a caller must be done with it, or have
        // taken its reference, before the next call.
        av_packet_unref(packet);
        const int read = av_read_frame(format_.get(), packet);
        if (read == AVERROR_EOF) {
            // The null packet starts the draining: frames held back for reordering still come out
            // through receive on the next rounds, and End follows the last of them.
            avcodec_send_packet(decoder_.get(), nullptr);
            flushed_ = true;
            continue;
        }
        if (read < 0) throw std::runtime_error("cannot read " + path_ + ": " + avError(read));
        if (packet->stream_index != stream_->index) return Item::Packet;
        // A damaged packet costs its frame, as in ffmpeg; the frames after it still come.
        const int sent = avcodec_send_packet(decoder_.get(), packet);
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
            throw std::runtime_error("cannot decode the video of " + path_ + ": " + avError(sent));
    }
}
