/*
 * Encodes interleaved 16-bit PCM into an Ogg Vorbis file in one pass. The three Vorbis header
 * packets are flushed onto pages of their own. Audio is then fed to the analyser in chunks, each
 * ready block goes through bitrate management into packets, and full pages are written as they
 * fill. A shared ok flag stops every loop after the first failed write, and encoder state is
 * released before the file is closed.
 */
#include "OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace SoundGen
{
    namespace
    {
        // With no slash in the path, find_last_of gives npos and npos + 1 wraps to 0, so the whole
        // path is hashed.
        uint32_t SerialFor(const std::string& path)
        {
            // FNV-1a of the file name only, so the output does not depend on where it is written.
            std::string name = path.substr(path.find_last_of('/') + 1);
            uint32_t hash = 2166136261u;
            for (unsigned char c : name)
                hash = (hash ^ c) * 16777619u;
            // Clearing the top bit keeps the serial non-negative once it is cast to int for
            // ogg_stream_init.
            return hash & 0x7fffffffu;
        }

        // True only when header and body are both written in full; a short header write skips the
        // body.
        bool WritePage(std::FILE* file, const ogg_page& page)
        {
            return std::fwrite(page.header, 1, page.header_len, file) == static_cast<size_t>(page.header_len) &&
                   std::fwrite(page.body, 1, page.body_len, file) == static_cast<size_t>(page.body_len);
        }
    }

    bool WriteOggVorbis(const std::string& path, const std::vector<int16_t>& pcm, int channels, int sampleRate,
                        float quality)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
        {
            std::fprintf(stderr, "SoundGen: cannot write %s\n", path.c_str());
            return false;
        }

        vorbis_info info;
        vorbis_info_init(&info);
        if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0)
        {
            std::fprintf(stderr, "SoundGen: the Vorbis encoder refused %d channels at %d Hz\n", channels, sampleRate);
            vorbis_info_clear(&info);
            std::fclose(file);
            return false;
        }

        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_comment_add_tag(&comment, "ENCODER", "Zorvigil SoundGen");

        vorbis_dsp_state dsp;
        vorbis_block block;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);

        ogg_stream_state stream;
        ogg_stream_init(&stream, static_cast<int>(SerialFor(path)));

        bool ok = true;
        ogg_page page;
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // The audio must begin on a fresh page.
        while (ok && ogg_stream_flush(&stream, &page) != 0)
            ok = WritePage(file, page);

        // Integer division ignores a trailing partial frame in pcm.
        const size_t frames = pcm.size() / channels;
        const size_t chunk = 4096;
        size_t written = 0;
        bool ended = false;
        while (ok && !ended)
        {
            if (written < frames)
            {
                // At most 4096 frames per pass: 10000 frames go in as 4096, 4096 and 1808, and the
                // next pass signals end of stream; empty pcm signals it on the first pass.
                size_t count = frames - written < chunk ? frames - written : chunk;
                float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
                for (size_t i = 0; i < count; ++i)
                    for (int c = 0; c < channels; ++c)
                        buffer[c][i] = pcm[(written + i) * channels + c] / 32768.0f;
                vorbis_analysis_wrote(&dsp, static_cast<int>(count));
                written += count;
            }
            else
            {
                vorbis_analysis_wrote(&dsp, 0); // end of stream
                ended = true;
            }

            while (ok && vorbis_analysis_blockout(&dsp, &block) == 1)
            {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet packet;
                while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
                {
                    ogg_stream_packetin(&stream, &packet);
                    // pageout emits only full pages; the remainder waits for the flush after the
                    // loop.
                    while (ok && ogg_stream_pageout(&stream, &page) != 0)
                        ok = WritePage(file, page);
                }
            }
        }
        while (ok && ogg_stream_flush(&stream, &page) != 0)
            ok = WritePage(file, page);

        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        // A failing close can mean buffered bytes never reached the file, so it also counts as
        // failure.
        if (std::fclose(file) != 0)
            ok = false;
        if (!ok)
            std::fprintf(stderr, "SoundGen: writing %s failed\n", path.c_str());
        return ok;
    }
}
