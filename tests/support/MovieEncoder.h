// Writes small movies of solid-colour frames with FFmpeg's encoders, for the tests of the video
// layer and the movie textures and the sample installation's movies: raw 24-bit frames in an AVI
// file (exact colours), MPEG-1 in an MPEG file or MPEG-4 in an AVI file (colours within the
// codec's error).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace testmovie {

// The kind settles container, codec and pixel format together: raw video keeps BGR24, so colours
// stay exact, while both MPEG kinds go through YUV 4:2:0.
enum class Kind { kRawAvi, kMpeg1, kMpeg4Avi };

// Each colour is 0xRRGGBB; one frame per colour at `fps`. True when the file was written.
inline bool Write(const std::string& path, Kind kind, int width, int height, const std::vector<uint32_t>& colours,
                  int fps = 10) {
    AVFormatContext* format = nullptr;
    const bool compressed = kind != Kind::kRawAvi;
    const char* container = kind == Kind::kMpeg1 ? "mpeg" : "avi";
    // Nothing has been allocated if this fails, so it can return at once. Later failures only
    // clear ok and run on to the shared clean-up at the end.
    if (avformat_alloc_output_context2(&format, nullptr, container, path.c_str()) < 0 || !format) return false;
    const AVCodecID id = kind == Kind::kRawAvi  ? AV_CODEC_ID_RAWVIDEO
                         : kind == Kind::kMpeg1 ? AV_CODEC_ID_MPEG1VIDEO
                                                : AV_CODEC_ID_MPEG4;
    const AVCodec* codec = avcodec_find_encoder(id);
    AVStream* stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = stream && encoder;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;
    if (ok) {
        encoder->width = width;
        encoder->height = height;
        // MPEG-1 knows only a short list of frame rates, with 25 among them but not the default
        // 10, so that kind runs at 25 whatever fps says.
        encoder->time_base = {1, kind == Kind::kMpeg1 ? 25 : fps};
        encoder->framerate = {kind == Kind::kMpeg1 ? 25 : fps, 1};
        encoder->pix_fmt = compressed ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGR24;
        // A group size of 1 makes each frame a key frame; MPEG-4 may go up to 12 frames between
        // key frames.
        encoder->gop_size = kind == Kind::kMpeg4Avi ? 12 : 1;
        encoder->max_b_frames = 0;
        if (compressed) encoder->bit_rate = kind == Kind::kMpeg1 ? 4000000 : 400000;
        // Some containers keep the codec's headers in the file header instead of in the packets.
        // The encoder must know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        // This is only a request: writing the header may replace the stream's time base, which is
        // why drain rescales each packet's times.
        stream->time_base = encoder->time_base;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    frame->format = encoder ? encoder->pix_fmt : 0;
    frame->width = width;
    frame->height = height;
    // The buffer's size comes from the format, width and height, so they have to be set first.
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    if (ok && compressed)
        scaler = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                nullptr, nullptr, nullptr);
    // A repeated frame keeps the MPEG-1 frame rate's timing close to the asked one.
    const int repeat = kind == Kind::kMpeg1 ? std::max(1, 25 / fps) : 1;
    // Counts frames sent, in the encoder's time base, and runs on across colours. For MPEG-1 at
    // fps 10, repeat is 25 / 10 = 2, so a colour lasts 2/25 = 0.08 s instead of 0.1 s.
    int64_t pts = 0;
    // One frame sent may yield no packet or several, so this reads until the encoder has no more
    // to give. The interleaved write takes over the packet's data and leaves it blank for the next
    // round.
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (size_t i = 0; ok && i < colours.size(); ++i) {
        for (size_t p = 0; p < bgr.size(); p += 3) {
            // Bytes go in blue, green, red order: 0x5AA0FF is stored as FF, A0, 5A.
            bgr[p] = colours[i] & 0xFF;
            bgr[p + 1] = (colours[i] >> 8) & 0xFF;
            bgr[p + 2] = (colours[i] >> 16) & 0xFF;
        }
        for (int r = 0; ok && r < repeat; ++r) {
            // The encoder may still hold a reference to the buffer of the frame sent before; this
            // gives the frame a buffer of its own in that case, so the new pixels can't alter the
            // old picture.
            ok = av_frame_make_writable(frame) >= 0;
            if (!compressed) {
                // Rows are copied one at a time because the frame's rows may be padded: linesize
                // can exceed width * 3.
                for (int y = 0; y < height; ++y)
                    std::memcpy(frame->data[0] + size_t(y) * frame->linesize[0], &bgr[size_t(y) * width * 3],
                                size_t(width) * 3);
            } else {
                const uint8_t* src[1] = {bgr.data()};
                const int stride[1] = {width * 3};
                sws_scale(scaler, src, stride, 0, height, frame->data, frame->linesize);
            }
            frame->pts = pts++;
            ok = ok && avcodec_send_frame(encoder, frame) >= 0;
            drain();
        }
    }
    if (ok) {
        // A null frame tells the encoder that the input has ended, so drain then collects the
        // packets it held back. The trailer has to come after the last of them.
        avcodec_send_frame(encoder, nullptr);
        drain();
        av_write_trailer(format);
    }
    // Success and failure both end here, and the FFmpeg free calls accept pointers that were never
    // filled. The file is closed before the format context goes, since freeing the context does
    // not close it.
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

// Reads a whole file in 4096-byte pieces; a file that can't be opened gives an empty result, just
// as an empty file does.
inline std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return out;
}

}  // namespace testmovie
