/*
 * Encodes a whole signal to Ogg Vorbis and puts it on disk through a temporary file.
 * WriteOggVorbis opens that file and EncodeInto drives a CEncoder in a fixed order: Start,
 * WriteHeaders, Encode block by block, Encode with no frames, Finish. Samples become Vorbis
 * packets, packets are gathered into Ogg pages, and pages go to the file. The first step to fail
 * stops the rest, and the temporary file is then removed.
 */
#include "OggWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vorbis/vorbisenc.h>

namespace {

constexpr int64_t kBlockFrames = 4096;

// The encoder's state, cleared in the reverse order of its making.
class CEncoder {
public:
    CEncoder()
    {
        vorbis_info_init(&m_Info);
        vorbis_comment_init(&m_Comment);
    }
    // The flags tell how far Start came, so a half-started encoder clears just what was set up.
    // The info and comment need no flag, since the constructor sets them up.
    ~CEncoder()
    {
        if (m_StreamReady)
            ogg_stream_clear(&m_Stream);
        if (m_BlockReady)
            vorbis_block_clear(&m_Block);
        if (m_DspReady)
            vorbis_dsp_clear(&m_Dsp);
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
    }
    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;

    bool Start(int channels, float quality, uint32_t serial)
    {
        if (vorbis_encode_init_vbr(&m_Info, channels, kSampleRate, quality) != 0)
            return false;
        // Each stage is tried only if the one before succeeded, so the last flag stands for all
        // three.
        m_DspReady = vorbis_analysis_init(&m_Dsp, &m_Info) == 0;
        m_BlockReady = m_DspReady && vorbis_block_init(&m_Dsp, &m_Block) == 0;
        m_StreamReady = m_BlockReady && ogg_stream_init(&m_Stream, static_cast<int>(serial)) == 0;
        return m_StreamReady;
    }

    bool WriteHeaders(FILE* file)
    {
        ogg_packet header, comments, codebooks;
        if (vorbis_analysis_headerout(&m_Dsp, &m_Comment, &header, &comments, &codebooks) != 0)
            return false;
        ogg_stream_packetin(&m_Stream, &header);
        ogg_stream_packetin(&m_Stream, &comments);
        ogg_stream_packetin(&m_Stream, &codebooks);
        // The audio starts on a page of its own.
        ogg_page page;
        // A flush forces out a page even if it isn't full, which pageout would not do.
        while (ogg_stream_flush(&m_Stream, &page) != 0)
            if (!WritePage(file, page))
                return false;
        return true;
    }

    // Hands `frames` frames to the encoder (0 ends the stream) and writes what is ready.
    bool Encode(const CSignal& signal, int64_t from, int64_t frames, FILE* file)
    {
        if (frames > 0) {
            float** buffer = vorbis_analysis_buffer(&m_Dsp, static_cast<int>(frames));
            for (int c = 0; c < signal.Channels(); ++c) {
                const float* in = signal.Channel(c) + from;
                // Mixed peaks may pass full scale; they are cut here before encoding.
                for (int64_t i = 0; i < frames; ++i)
                    buffer[c][i] = std::clamp(in[i], -1.0f, 1.0f);
            }
        }
        // A count of zero is libvorbis's mark for the end of the stream, so it must come once,
        // after the last samples.
        vorbis_analysis_wrote(&m_Dsp, static_cast<int>(frames));
        while (vorbis_analysis_blockout(&m_Dsp, &m_Block) == 1) {
            // With no packet given here, the block goes through the bitrate manager, and the
            // packets are collected from there.
            vorbis_analysis(&m_Block, nullptr);
            vorbis_bitrate_addblock(&m_Block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_Dsp, &packet) == 1) {
                ogg_stream_packetin(&m_Stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_Stream, &page) != 0)
                    if (!WritePage(file, page))
                        return false;
            }
        }
        return true;
    }

    bool Finish(FILE* file)
    {
        ogg_page page;
        while (ogg_stream_flush(&m_Stream, &page) != 0)
            if (!WritePage(file, page))
                return false;
        return true;
    }

private:
    static bool WritePage(FILE* file, const ogg_page& page)
    {
        return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
                   static_cast<size_t>(page.header_len) &&
               std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
                   static_cast<size_t>(page.body_len);
    }

    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp{};
    vorbis_block m_Block{};
    ogg_stream_state m_Stream{};
    bool m_DspReady = false;
    bool m_BlockReady = false;
    bool m_StreamReady = false;
};

bool EncodeInto(const CSignal& signal, float quality, uint32_t serial, FILE* file, std::string& error)
{
    CEncoder encoder;
    if (!encoder.Start(signal.Channels(), quality, serial)) {
        error = "the encoder refused its settings";
        return false;
    }
    bool ok = encoder.WriteHeaders(file);
    // The last block takes what is left: 10000 frames go in as 4096, 4096 and 1808.
    for (int64_t at = 0; ok && at < signal.Frames(); at += kBlockFrames)
        ok = encoder.Encode(signal, at, std::min(kBlockFrames, signal.Frames() - at), file);
    ok = ok && encoder.Encode(signal, 0, 0, file) && encoder.Finish(file);
    if (!ok)
        error = std::string("cannot write: ") + std::strerror(errno);
    return ok;
}

} // namespace

bool WriteOggVorbis(const CSignal& signal, float quality, uint32_t serial, const std::string& path, std::string& error)
{
    std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    bool ok = EncodeInto(signal, quality, serial, file, error);
    // The close comes first in the test, so it happens even after a failed encode. Buffered data
    // may reach the disk only now, so a full disk can show up here; an earlier error message is
    // kept.
    if (std::fclose(file) != 0 && ok) {
        error = std::string("cannot write: ") + std::strerror(errno);
        ok = false;
    }
    // The rename waits until the file is closed and whole, so a failed run leaves whatever stood
    // at `path` as it was.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}
