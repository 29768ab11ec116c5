/*
 * Decodes Ogg Vorbis files to 16-bit PCM, either whole or in chunks for endless streams. Both ways
 * find the file through ResolveSoundPath and read through ReadPcm. A stream opens its file on the
 * first ReadChunk, wraps it in a CVorbisFileSource and leaves the looping to ReadLoopingChunk,
 * which knows just the IDecodeSource interface. Stream failures go through the stream's
 * CRepeatedLog, so one that comes back at every refill doesn't flood the log.
 */
#include "audio/SoundBuffer.h"

#include <vorbis/vorbisfile.h>

#include "core/File.h"
#include "core/Log.h"

namespace {

// Little-endian, 16-bit words, signed.
long ReadPcm(OggVorbis_File* file, char* buffer, int bytes)
{
    int section = 0;
    return ov_read(file, buffer, bytes, 0, 2, 1, &section);
}

// The file's full path, or false (logged) when it is in neither directory.
bool ResolveSoundPath(const CWideString& path, std::string& narrow, CRepeatedLog* log)
{
    CWideString full;
    if (!FindFile(path.CStr(), false, full)) {
        CWideString line;
        line.Format(L"can't load sound %ls", path.CStr());
        if (log)
            log->Report(CRepeatedLog::kPrint, line);
        else
            LogPrint(L"%ls", line.CStr());
        return false;
    }
    narrow = NativePath(full.CStr());
    return true;
}

const wchar_t* OpenErrorText(int result)
{
    switch (result) {
    case OV_EREAD: return L"A read from media returned an error";
    case OV_EFAULT: return L"Internal logic fault; indicates a bug or heap/stack corruption.";
    case OV_ENOTVORBIS: return L"Bitstream does not contain any Vorbis data.";
    case OV_EBADHEADER: return L"Invalid Vorbis bitstream header.";
    case OV_EVERSION: return L"Vorbis version mismatch.";
    default: return nullptr;
    }
}

class CVorbisFileSource : public IDecodeSource {
public:
    // Borrows the decoder: the stream keeps ownership, and this source lives for one ReadChunk
    // call.
    explicit CVorbisFileSource(OggVorbis_File* file) : m_File(file) {}
    long Read(char* buffer, int bytes) override { return ReadPcm(m_File, buffer, bytes); }
    void Rewind() override { ov_raw_seek(m_File, 0); }

private:
    OggVorbis_File* m_File;
};

} // namespace

bool DecodeWholeFile(CSoundBuffer& out, const CWideString& path)
{
    out.m_Data.clear();
    if (path.IsEmpty())
        return false;
    std::string narrow;
    if (!ResolveSoundPath(path, narrow, nullptr))
        return false;
    OggVorbis_File file{};
    if (ov_fopen(narrow.c_str(), &file) != 0) {
        LogPrint(L"Error opening ogg %ls", path.CStr());
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    out.m_Channels = info ? info->channels : 0;
    out.m_Rate = info ? static_cast<int>(info->rate) : 0;
    std::vector<char> area(kDecodeBytes);
    int holes = 0;
    for (;;) {
        const long n = ReadPcm(&file, area.data(), kDecodeBytes);
        if (n > 0) {
            out.m_Data.insert(out.m_Data.end(), area.data(), area.data() + n);
            holes = 0;
            continue;
        }
        if (n == OV_HOLE) {
            LogWarning(L"ov_read returned OV_HOLE for %ls!\n", path.CStr());
            // Seven holes in a row are skipped and the eighth ends the loop; data read up to then
            // is kept. Other errors and the end of the file reach the break at once.
            if (++holes < kMaxEmptyReads)
                continue;
        } else if (n == OV_EBADLINK) {
            LogWarning(L"ov_read returned OV_EBADLINK for %ls!\n", path.CStr());
        } else if (n == OV_EINVAL) {
            LogWarning(L"ov_read returned OV_EINVAL for %ls!\n", path.CStr());
        }
        break;
    }
    ov_clear(&file);
    return !out.m_Data.empty();
}

int ReadLoopingChunk(IDecodeSource& source, std::vector<uint8_t>& out, const CWideString& path, CRepeatedLog& log)
{
    out.clear();
    char area[kDecodeBytes];
    int total = 0;
    int empty = 0; // results in a row that gave nothing
    bool rewound = false;
    CWideString line;
    // The size is tested before a read, so a chunk can pass kChunkBytes by nearly one read: 65535
    // + 32768 = 98303 bytes at most. If a file decodes to 40000 bytes and reads come back as full
    // as they can, they give 32768, 7232, then 0; after the rewind another 32768 makes 72768 and
    // the loop ends.
    while (total < kChunkBytes && empty < kMaxEmptyReads) {
        long n = source.Read(area, kDecodeBytes);
        if (n == 0) {
            // The end of the file: wrap round within the chunk, so the stream never ends. A
            // second end straight after the rewind is an empty stream.
            if (rewound)
                break;
            source.Rewind();
            rewound = true;
            n = source.Read(area, kDecodeBytes);
        }
        if (n > 0) {
            out.insert(out.end(), area, area + n);
            total += static_cast<int>(n);
            empty = 0;
            // Samples since the rewind allow another one, so a file shorter than a chunk can wrap
            // several times within it.
            rewound = false;
            continue;
        }
        // An end straight after the rewind also comes here, with n at 0, and leaves by the break
        // below.
        ++empty;
        if (n == OV_HOLE) {
            line.Format(L"ov_read returned OV_HOLE for %ls!", path.CStr());
            log.Report(CRepeatedLog::kWarning, line);
            continue;
        }
        if (n == OV_EBADLINK || n == OV_EINVAL) {
            line.Format(L"ov_read returned %ls for %ls!", n == OV_EBADLINK ? L"OV_EBADLINK" : L"OV_EINVAL", path.CStr());
            log.Report(CRepeatedLog::kWarning, line);
        }
        break;
    }
    return total;
}

CStreamingSoundBuffer::CStreamingSoundBuffer(const CWideString& path) : m_Path(path) {}

CStreamingSoundBuffer::~CStreamingSoundBuffer()
{
    // ov_clear is for a decoder that opened; the struct itself is deleted in both cases. m_Log is
    // destroyed after this body and logs a pending count.
    if (m_File) {
        if (!m_OpenFailed)
            ov_clear(m_File);
        delete m_File;
    }
}

bool CStreamingSoundBuffer::Open()
{
    std::string narrow;
    // m_File stays null here, which is what makes the next ReadChunk look for the file again.
    if (!ResolveSoundPath(m_Path, narrow, &m_Log))
        return false;
    m_File = new OggVorbis_File{};
    const int result = ov_fopen(narrow.c_str(), m_File);
    if (result != 0) {
        // The failed decoder stays: later reads fail at once and the file is not opened again.
        m_OpenFailed = true;
        if (const wchar_t* text = OpenErrorText(result)) {
            CWideString line;
            line.Format(L"Error loading %ls -- %ls", m_Path.CStr(), text);
            m_Log.Report(CRepeatedLog::kPrint, line);
        }
        return false;
    }
    const vorbis_info* info = ov_info(m_File, -1);
    m_Channels = info ? info->channels : 0;
    m_Rate = info ? static_cast<int>(info->rate) : 0;
    return true;
}

int CStreamingSoundBuffer::ReadChunk(std::vector<uint8_t>& out)
{
    out.clear();
    if (!m_File && !Open())
        return 0;
    // Reached from the second read on, as the failed open itself returned 0 above.
    if (m_OpenFailed) {
        CWideString line;
        line.Format(L"ov_read returned OV_EINVAL for %ls!", m_Path.CStr());
        m_Log.Report(CRepeatedLog::kWarning, line);
        return 0;
    }
    CVorbisFileSource source(m_File);
    const int total = ReadLoopingChunk(source, out, m_Path, m_Log);
    // Sound came through, so a run of failures is over: its count is logged now, and the same line
    // would be logged in full next time.
    if (total > 0)
        m_Log.Flush();
    return total;
}

void CStreamingSoundBuffer::Rewind()
{
    if (m_File && !m_OpenFailed)
        ov_raw_seek(m_File, 0);
}
