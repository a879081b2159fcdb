/*
 * Encodes burned frames and copies audio packets into one container, written under a temporary
 * name and renamed at the end. The constructor settles the container, opens the encoder, adds the
 * streams and writes the header, in that order, since the header describes the streams already
 * added. After that writeVideo and copyPacket may alternate; both end in write, where the muxer
 * interleaves them. Stamps go from the input's time base to the encoder's, then to the one the
 * muxer settled on. finish must come last: without it the destructor of the partial file removes
 * what was written.
 */
#include "clip_writer.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// CRF 18, the rate commonly taken as visually lossless, for a clip kept as evidence; veryfast,
// so that encoding keeps pace with the canvas.
constexpr const char* kX264Preset = "veryfast";
constexpr const char* kX264Crf = "18";
// MPEG-4 part 2 at its finest quantiser but one.
constexpr int kMpeg4Quantiser = 2;
// MPEG-4 part 2 counts time in 16 bits.
constexpr int kMpeg4MaxTimeBase = 65535;

// The input's time base where the encoder can count in it, so that every stamp stays as it was.
AVRational encoderTimeBase(const EncoderName& name, const VideoInput& input) {
    // MPEG-4 cannot count in 1/90000, as 90000 is over 65535, so at 25 frames a second it gets
    // 1/25 and stamps round to whole frames. A base of 1/12800 is kept.
    const AVRational base = input.videoStream()->time_base;
    if (std::string(name.library) != "mpeg4" || base.den <= kMpeg4MaxTimeBase) return base;
    return av_inv_q(input.frameRate());
}

}  // namespace

ClipWriter::ClipWriter(const std::string& path, const EncoderName& name, const VideoInput& input,
                       bool audio)
    : path_(path),
      inputTimeBase_(input.videoStream()->time_base),
      packet_(allocPacket()) {
    // Guessed from the name asked for, because the temporary name ends in the process number and
    // tells no container.
    const AVOutputFormat* format = av_guess_format(nullptr, path.c_str(), nullptr);
    if (format == nullptr)
        throw std::runtime_error("cannot tell a container from the name " + path +
                                 " (end it in .mp4, .mkv, .mov ...)");
    // In the same directory, so that the rename in finish stays within one file system. Process
    // 4242 writing clip.mp4 writes clip.mp4.part-4242.
    file_.name = path + ".part-" + std::to_string(getpid());
    if (avformat_alloc_output_context2(&file_.format, format, nullptr, file_.name.c_str()) < 0)
        throw std::runtime_error("cannot make a " + std::string(format->name) + " container");
    output_ = file_.format;
    // Before the audio, so the video is the output's stream 0 whatever its place in the input.
    openEncoder(name, input);
    copied_.assign(input.format()->nb_streams, nullptr);
    copiedTimeBase_.assign(input.format()->nb_streams, AVRational{0, 1});
    if (audio) addAudioStreams(input.format());
    if (const int e = avio_open(&output_->pb, file_.name.c_str(), AVIO_FLAG_WRITE); e < 0)
        throw std::runtime_error("cannot write " + path + ": " + avError(e));
    // Set only once the file is open, so a failed open removes nothing. From here a throw in this
    // constructor still cleans up, as file_ is a complete member by then.
    file_.created = true;
    if (const int e = avformat_write_header(output_, nullptr); e < 0)
        throw std::runtime_error("cannot start " + path + ": " + avError(e));
}

ClipWriter::~ClipWriter() = default;

// Closes the file before removing it. After a finish that succeeded, pb is already null and
// renamed is set, so only the context is freed; its streams, which video_ and copied_ point to, go
// with it.
ClipWriter::PartialFile::~PartialFile() {
    if (format == nullptr) return;
    if (format->pb != nullptr) avio_closep(&format->pb);
    if (created && !renamed) std::remove(name.c_str());
    avformat_free_context(format);
}

void ClipWriter::openEncoder(const EncoderName& name, const VideoInput& input) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.library);
    if (codec == nullptr) throw std::runtime_error(std::string("no encoder ") + name.library);
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!encoder_) throw std::bad_alloc();
    const AVCodecContext* decoder = input.decoder();
    AVCodecContext* e = encoder_.get();
    e->width = decoder->width;
    e->height = decoder->height;
    // The container's pixel shape wins over the codec's; a numerator of 0 means it states none.
    e->sample_aspect_ratio = input.videoStream()->sample_aspect_ratio.num > 0
                                 ? input.videoStream()->sample_aspect_ratio
                                 : decoder->sample_aspect_ratio;
    e->pix_fmt = AV_PIX_FMT_YUV420P;  // what every player plays
    e->time_base = encoderTimeBase(name, input);
    e->framerate = input.frameRate();
    e->color_range = AVCOL_RANGE_MPEG;
    e->colorspace = decoder->colorspace;
    e->color_primaries = decoder->color_primaries;
    e->color_trc = decoder->color_trc;
    e->thread_count = 0;
    // Preset and CRF are private options of the H.264 encoder. The other branch fixes the
    // quantiser instead, given in lambda units: 2 x 118 = 236.
    if (codec->id == AV_CODEC_ID_H264) {
        av_opt_set(e->priv_data, "preset", kX264Preset, 0);
        av_opt_set(e->priv_data, "crf", kX264Crf, 0);
    } else {
        e->flags |= AV_CODEC_FLAG_QSCALE;
        e->global_quality = FF_QP2LAMBDA * kMpeg4Quantiser;
    }
    // Such containers keep the codec's headers once, at the front, not in the packets. The flag
    // has to be set before avcodec_open2, which then puts the headers in extradata, and the
    // parameters are copied to the stream after that.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(e, codec, nullptr); r < 0)
        throw std::runtime_error(std::string("cannot open the encoder ") + name.library + ": " +
                                 avError(r));
    video_ = avformat_new_stream(output_, nullptr);
    if (video_ == nullptr || avcodec_parameters_from_context(video_->codecpar, e) < 0)
        throw std::runtime_error("cannot add the video stream to " + path_);
    // A wish only: avformat_write_header may replace it, which is why drainEncoder rescales to the
    // stream's own base.
    video_->time_base = e->time_base;
    video_->avg_frame_rate = e->framerate;
    video_->sample_aspect_ratio = e->sample_aspect_ratio;
}

void ClipWriter::addAudioStreams(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* in = input->streams[i];
        if (in->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        // Only 1 means the container takes the codec; 0 is a refusal and a negative value means it
        // cannot tell, and both are refused here, before anything is written.
        if (avformat_query_codec(output_->oformat, in->codecpar->codec_id,
                                 FF_COMPLIANCE_NORMAL) != 1)
            throw std::runtime_error(std::string("a ") + output_->oformat->name +
                                     " file cannot hold the video's " +
                                     avcodec_get_name(in->codecpar->codec_id) +
                                     " audio as it is: name the output .mkv, or --no-audio");
        AVStream* out = avformat_new_stream(output_, nullptr);
        if (out == nullptr || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
            throw std::runtime_error("cannot add an audio stream to " + path_);
        out->codecpar->codec_tag = 0;  // the tag is the input container's
        out->time_base = in->time_base;
        av_dict_copy(&out->metadata, in->metadata, 0);
        out->disposition = in->disposition;
        copied_[i] = out;
        // The input's base is kept apart, since the header may change the output stream's.
        copiedTimeBase_[i] = in->time_base;
    }
}

// The muxer takes over the packet's reference and may hold the data until the other streams catch
// up, so the packet comes back blank, ready for reuse.
void ClipWriter::write(AVPacket* packet) {
    if (const int e = av_interleaved_write_frame(output_, packet); e < 0)
        throw std::runtime_error("cannot write " + path_ + ": " + avError(e));
}

// One frame sent may yield no packet or several, as the encoder looks ahead and reorders. EAGAIN
// means it wants more frames; EOF comes only after finish has sent the null frame.
void ClipWriter::drainEncoder() {
    for (;;) {
        const int e = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return;
        if (e < 0) throw std::runtime_error("cannot encode the video: " + avError(e));
        // With an encoder base of 1/25 and a stream base of 1/12800, stamp 2 becomes 1024.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, video_->time_base);
        packet_->stream_index = video_->index;
        write(packet_.get());
    }
}

void ClipWriter::writeVideo(AVFrame* frame) {
    // Changed in the caller's frame: 7200 in 1/90000 becomes 2 in 1/25.
    frame->pts = av_rescale_q(frame->pts, inputTimeBase_, encoder_->time_base);
    // The decoder left its own picture type here, and the encoder would take it as an order to
    // code the frame as that type.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (const int e = avcodec_send_frame(encoder_.get(), frame); e < 0)
        throw std::runtime_error("cannot encode the video: " + avError(e));
    drainEncoder();
}

// Consumes the packet when its stream is kept and leaves it untouched otherwise. A negative index
// turns into a huge one and fails the same range check.
void ClipWriter::copyPacket(AVPacket* packet) {
    const auto index = static_cast<size_t>(packet->stream_index);
    if (index >= copied_.size() || copied_[index] == nullptr) return;
    av_packet_rescale_ts(packet, copiedTimeBase_[index], copied_[index]->time_base);
    packet->stream_index = copied_[index]->index;
    // The byte position was the input file's and means nothing in the output.
    packet->pos = -1;
    write(packet);
}

// The order matters: the null frame makes the encoder give up the frames it holds, the trailer
// follows the last packet, and the close flushes buffered bytes, so a full disk can still show
// there. Only then does the file take its name, replacing one already there.
void ClipWriter::finish() {
    if (const int e = avcodec_send_frame(encoder_.get(), nullptr); e < 0)
        throw std::runtime_error("cannot end the video: " + avError(e));
    drainEncoder();
    if (const int e = av_write_trailer(output_); e < 0)
        throw std::runtime_error("cannot end " + path_ + ": " + avError(e));
    if (const int e = avio_closep(&output_->pb); e < 0)
        throw std::runtime_error("cannot write " + path_ + ": " + avError(e));
    if (std::rename(file_.name.c_str(), path_.c_str()) != 0)
        throw std::runtime_error("cannot name the clip " + path_ + ": " + std::strerror(errno));
    file_.renamed = true;
}
