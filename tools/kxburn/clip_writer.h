#pragma once

// The clip written: the burned frames encoded at the video's size, frame rate and timestamps,
// the audio packets copied as they came, all into a file beside the one asked for that takes
// that name only once it is complete. Nothing of it is left when writing fails or stops early.

#include "av_handles.h"
#include "burn_options.h"
#include "video_input.h"

#include <string>
#include <vector>

class ClipWriter {
public:
    // Throws std::runtime_error when the container cannot be told from the name, cannot hold a
    // stream to be copied, or the file cannot be written.
    ClipWriter(const std::string& path, const EncoderName& encoder, const VideoInput& input,
               bool audio);
    ~ClipWriter();
    ClipWriter(const ClipWriter&) = delete;
    ClipWriter& operator=(const ClipWriter&) = delete;

    // The encoder's picture format and size, for the frames given to writeVideo.
    AVPixelFormat pixelFormat() const { return encoder_->pix_fmt; }
    // Encodes a frame whose pts is in the input video's time base.
    void writeVideo(AVFrame* frame);
    // Copies a packet of the input's other streams when it is one of those kept.
    void copyPacket(AVPacket* packet);
    // Drains the encoder, ends the file and gives it its name.
    void finish();

private:
    // The container being written under its temporary name; removed unless it was renamed.
    struct PartialFile {
        AVFormatContext* format = nullptr;
        std::string name;
        bool created = false;
        bool renamed = false;
        PartialFile() = default;
        PartialFile(const PartialFile&) = delete;
        PartialFile& operator=(const PartialFile&) = delete;
        ~PartialFile();
    };

    void addAudioStreams(const AVFormatContext* input);
    void openEncoder(const EncoderName& name, const VideoInput& input);
    void drainEncoder();
    void write(AVPacket* packet);

    std::string path_;
    PartialFile file_;
    AVFormatContext* output_ = nullptr;  // file_'s
    CodecContext encoder_;
    AVStream* video_ = nullptr;
    AVRational inputTimeBase_{};
    PacketPtr packet_;
    std::vector<AVStream*> copied_;  // by input stream index; null: not copied
    std::vector<AVRational> copiedTimeBase_;
};
