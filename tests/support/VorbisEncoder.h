// Encodes 16-bit PCM into an Ogg Vorbis file in memory, so that tests, benchmarks and the sample
// data's generator make their Ogg files themselves. Links libvorbisenc.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorbis_encoder {

// Interleaved samples of the given channels and rate; empty when the encoder refuses the shape.
// The serial number tells the logical streams of a chained file apart.
inline std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int channels, long rate,
                                   float quality = 0.3f, int serial = 1) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_page page;
    auto append = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page)) append(page);

    const long frames = long(samples.size()) / channels;
    long done = 0;
    for (bool last = false; !last;) {
        const long count = std::min(1024L, frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(samples[size_t((done + i) * channels + c)]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
            last = true;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) append(page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page)) append(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A sine tone, the same on every channel, at amplitude (0 to 1) of full scale.
inline std::vector<int16_t> Tone(double hertz, double seconds, int channels, long rate,
                                 double amplitude = 0.5) {
    const auto frames = size_t(seconds * double(rate));
    std::vector<int16_t> samples(frames * size_t(channels));
    const double step = 2.0 * 3.14159265358979323846 * hertz / double(rate);
    for (size_t i = 0; i < frames; ++i) {
        const auto value = int16_t(std::lround(std::sin(step * double(i)) * amplitude * 32767.0));
        for (int c = 0; c < channels; ++c) samples[i * size_t(channels) + size_t(c)] = value;
    }
    return samples;
}

}  // namespace vorbis_encoder
