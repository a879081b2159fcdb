/*
 * Reads a clip in one pass over its packets: video packets go through a decoder to give frame
 * times, while audio packets are copied undecoded. Both kinds of time are converted to seconds
 * with their own stream's time base. The result starts as unread and is marked read only after the
 * decoder has been drained, so an early return tells the caller that the clip failed.
 */
#include "clip_streams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace {

// FFmpeg's free functions take the address of a pointer and null it; here that is the parameter, a
// copy.
struct Closer {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Takes frames until the decoder has none ready, since one packet may yield none or several. A
// timestamp of 50 in a time base of 1/25 becomes 2.0 seconds.
void takeFrames(AVCodecContext* decoder, AVFrame* frame, const AVStream* stream, ClipStreams& c) {
    while (avcodec_receive_frame(decoder, frame) == 0) {
        c.frameSeconds.push_back(static_cast<double>(frame->best_effort_timestamp) *
                                 av_q2d(stream->time_base));
        av_frame_unref(frame);
    }
}

}  // namespace

ClipStreams readClipStreams(const std::string& path) {
    ClipStreams c;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return c;
    std::unique_ptr<AVFormatContext, Closer> format(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0) return c;
    const AVCodec* codec = nullptr;
    const int video = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (video < 0) return c;
    // Without an audio stream this is negative, matches no packet's index, and the audio list
    // stays empty.
    const int audio = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    const AVStream* stream = opened->streams[video];
    std::unique_ptr<AVCodecContext, Closer> decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return c;
    c.width = decoder->width;
    c.height = decoder->height;
    c.videoCodec = avcodec_get_name(stream->codecpar->codec_id);
    c.fps = av_q2d(stream->avg_frame_rate);
    std::unique_ptr<AVFrame, Closer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, Closer> packet(av_packet_alloc());
    while (av_read_frame(opened, packet.get()) >= 0) {
        if (packet->stream_index == video) {
            avcodec_send_packet(decoder.get(), packet.get());
            takeFrames(decoder.get(), frame.get(), stream, c);
        } else if (packet->stream_index == audio) {
            const double seconds = static_cast<double>(packet->pts) *
                                   av_q2d(opened->streams[audio]->time_base);
            // Copies the bytes, because the packet's buffer is released at the end of the pass.
            c.audio.push_back({seconds, {packet->data, packet->data + packet->size}});
        }
        av_packet_unref(packet.get());
    }
    // A null packet starts draining: frames the decoder held back for reordering come out now, and
    // without it the last ones would be lost.
    avcodec_send_packet(decoder.get(), nullptr);
    takeFrames(decoder.get(), frame.get(), stream, c);
    c.read = true;
    return c;
}
