/*
 * Checks the TGA decoder and encoder on files assembled byte by byte in memory, then the reader
 * and writer on real files in a temporary home. The helpers build a file, decode it under a fixed
 * name, copy out the pixels and encode an image, so a test can compare whole byte vectors.
 * Refusals are checked twice, by the null image or false result and by the captured log text. The
 * last test covers the size check made when an image is created.
 */
#include "fakes/FileSizeLimit.h"
#include "render/TargaIO.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tarvo_test::CScopedLogCapture;
using tarvo_test::CTempHome;

using Bytes = std::vector<uint8_t>;

// A TGA file: header fields as given, then the id field and the pixel bytes.
Bytes Targa(uint8_t type, int width, int height, uint8_t depth, uint8_t descriptor, const Bytes& pixels,
            uint8_t idLength = 0, uint8_t colorMapType = 0)
{
    // The header bytes are all overwritten below, so 0xAB survives only in the id field. A decoder
    // that took id bytes for pixels would return 0xAB values.
    Bytes file(18 + idLength + pixels.size(), 0xAB);
    file[0] = idLength;
    file[1] = colorMapType;
    file[2] = type;
    // Sizes are stored low byte first in 16 bits: 100 becomes 64 00 in hex, and 65535, the largest
    // that fits, becomes FF FF.
    file[12] = static_cast<uint8_t>(width & 0xFF);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height & 0xFF);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = depth;
    file[17] = descriptor;
    for (size_t i = 3; i < 12; ++i)
        file[i] = 0;
    std::copy(pixels.begin(), pixels.end(), file.begin() + 18 + idLength);
    return file;
}

// The name given here is the one the refusal test expects to find in each log line.
CSmartPtr<CImage> Decode(const Bytes& file, bool keep = false)
{
    return DecodeTarga(file.data(), file.size(), keep, L"test.tga");
}

Bytes PixelsOf(const CImage& image) { return Bytes(image.GetPixels(), image.GetPixels() + image.GetByteSize()); }

Bytes Encode(const CImage& image)
{
    // EXPECT is used because ASSERT returns without a value, which a function returning Bytes
    // can't do. After a failed encode the caller still gets the vector.
    Bytes out;
    EXPECT_TRUE(EncodeTarga(image, out));
    return out;
}

TEST(Targa, ReadsEveryLayoutTheGameUsesAndWritesTheWritableOnesBack)
{
    // With 24 and 32 bits the file holds blue first, so bytes 0 and 2 of each pixel change places:
    // 1 2 3 4 becomes 3 2 1 4, alpha staying last. The 16-bit rows share type and depth; only the
    // alpha bit count in the descriptor, 1 or 4, tells their formats apart.
    struct Case {
        const char* what;
        uint8_t type, depth, descriptor;
        int32_t format;
        Bytes stored;   // 2 x 1 pixels as the file holds them
        Bytes expected; // as the image holds them
        bool writable;
    } cases[] = {
        {"RGB", 2, 24, 0, PF_RGB888, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, true},
        {"RGBA", 2, 32, 8, PF_RGBA8888, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 7, 6, 5, 8}, true},
        {"ARGB1555", 2, 16, 1, PF_ARGB1555, {1, 2, 3, 4}, {1, 2, 3, 4}, false},
        {"ARGB4444", 2, 16, 4, PF_ARGB4444, {1, 2, 3, 4}, {1, 2, 3, 4}, false},
        {"grey", 3, 8, 0, PF_L8, {9, 200}, {9, 200}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Targa(c.type, 2, 1, c.depth, c.descriptor, c.stored);
        CSmartPtr<CImage> image = Decode(file);
        ASSERT_FALSE(image.IsNull());
        EXPECT_EQ(image->GetFormat(), c.format);
        EXPECT_EQ(image->GetWidth(), 2);
        EXPECT_EQ(image->GetHeight(), 1);
        EXPECT_EQ(PixelsOf(*image), c.expected);
        // Keeping the stored order leaves the bytes as they are.
        EXPECT_EQ(PixelsOf(*Decode(file, true)), c.stored);
        // Starts empty, so a refused format also shows that the encoder left no partial output.
        Bytes written;
        EXPECT_EQ(EncodeTarga(*image, written), c.writable);
        if (c.writable)
            EXPECT_EQ(written, file); // the same header and the stored bytes again
        else
            EXPECT_TRUE(written.empty());
    }
}

TEST(Targa, WritesAlphaAsGreyscaleAndRgbaWithItsAlphaBits)
{
    // The header written is the one the grey case above decodes as PF_L8, so the alpha format does
    // not survive a round trip.
    CSmartPtr<CImage> alpha = CImage::Create(PF_A8, 1, 1, {7});
    const Bytes a = Encode(*alpha);
    EXPECT_EQ(a[2], 3);  // greyscale
    EXPECT_EQ(a[16], 8); // depth
    EXPECT_EQ(a[17], 0);
    CSmartPtr<CImage> rgba = CImage::Create(PF_RGBA8888, 1, 1, {1, 2, 3, 4});
    EXPECT_EQ(Encode(*rgba)[17], 8);
}

TEST(Targa, SkipsTheIdentificationField)
{
    // With a 20-byte id the pixels start at byte 38 instead of 18.
    CSmartPtr<CImage> image = Decode(Targa(2, 2, 1, 24, 0, {1, 2, 3, 4, 5, 6}, 20));
    ASSERT_FALSE(image.IsNull());
    EXPECT_EQ(PixelsOf(*image), (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST(Targa, RefusesWhatItCannotReadWithALogLineAndGoesOn)
{
    const Bytes header = Targa(2, 2, 1, 24, 0, {});
    // Each file breaks one rule. The truncated picture needs 40000 bytes and has 1000. The
    // 200-byte id is present in full, but the file ends right after it, without the 3 bytes of its
    // pixel. The files without width or height do carry 15 bytes, so it is the zero size that gets
    // them refused.
    struct Case {
        const char* what;
        Bytes file;
        std::wstring message;
    } cases[] = {
        {"short header", Bytes(header.begin(), header.begin() + 10), L"too short for a .tga header"},
        {"truncated pixels", Targa(2, 100, 100, 32, 8, Bytes(1000, 1)), L"ReadRGB : error reading targa."},
        {"truncated grey", Targa(3, 4, 4, 8, 0, Bytes(3, 1)), L"ReadGreyscale : error reading targa."},
        // 65535 x 65535 x 4 bytes do not fit in 32 bits; the file holds almost nothing.
        {"oversized", Targa(2, 65535, 65535, 32, 8, Bytes(64, 1)), L"65535 x 65535 pixels (17179344900 bytes)"},
        {"id field past the end", Targa(2, 1, 1, 24, 0, {}, 200), L"error reading targa."},
        {"no width", Targa(2, 0, 5, 24, 0, Bytes(15, 1)), L"has no pixels (0 x 5)"},
        {"no height", Targa(2, 5, 0, 24, 0, Bytes(15, 1)), L"has no pixels (5 x 0)"},
        {"colour-mapped type", Targa(1, 1, 1, 8, 0, {0}), L"unsupported .tga format (1)"},
        {"true colour with a colour map", Targa(2, 1, 1, 24, 0, {1, 2, 3}, 0, 1), L"colour-mapped .tga files"},
        {"run-length encoded", Targa(10, 1, 1, 24, 0, {1, 2, 3}),
         L"CImageIO_Targa::ReadImage : unsupported .tga format (10)"},
        {"32 bits without alpha", Targa(2, 1, 1, 32, 0, {1, 2, 3, 4}),
         L"ReadRGB : unsupported .tga format: (32 bpp, 0 alphaBits)"},
        {"unknown depth", Targa(2, 1, 1, 15, 0, {1, 2}), L"ReadRGB : unsupported .tga format: (15 bpp, 0 alphaBits)"},
        {"16-bit grey", Targa(3, 1, 1, 16, 0, {1, 2}),
         L"ReadGreyscale : unsupported .tga format: (16 bpp, 0 alphaBits)"},
        {"grey with alpha bits", Targa(3, 1, 1, 8, 8, {1}),
         L"ReadGreyscale : unsupported .tga format: (8 bpp, 8 alphaBits)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One capture per case, so a message from an earlier case can't satisfy a later one.
        CScopedLogCapture log;
        EXPECT_TRUE(Decode(c.file).IsNull());
        EXPECT_TRUE(log.Contains(c.message)) << std::string(log.Text().begin(), log.Text().end());
        EXPECT_TRUE(log.Contains(L"test.tga"));
    }
}

TEST(Targa, FilesRoundTripThroughTheUsersDirectory)
{
    CTempHome home;
    CImageIO_Targa io;
    // All 24 bytes differ, so a channel swap made on only one side would show.
    CSmartPtr<CImage> image = CImage::Create(
        PF_RGBA8888, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
    ASSERT_TRUE(io.WriteImage(L"pic.tga", *image));
    CSmartPtr<CImage> back = io.ReadImage(L"pic.tga", false);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(back->GetFormat(), PF_RGBA8888);
    EXPECT_EQ(PixelsOf(*back), PixelsOf(*image));

    CScopedLogCapture log;
    EXPECT_TRUE(io.ReadImage(L"missing.tga", false).IsNull());
    CSmartPtr<CImage> sixteen = CImage::Create(PF_ARGB1555, 1, 1, {1, 2});
    // A format the encoder refuses must not leave an empty file behind.
    EXPECT_FALSE(io.WriteImage(L"sixteen.tga", *sixteen));
    EXPECT_FALSE(tarvo_test::PathExists(home.UserDir() + "sixteen.tga"));
    EXPECT_FALSE(io.WriteImage(L"", *image));
    // Missing folders are not created; the write fails.
    EXPECT_FALSE(io.WriteImage(L"no/such/folder/pic.tga", *image));
    EXPECT_TRUE(log.Contains(L"couldn't open no/such/folder/pic.tga"));
}

// A disk that fills up while the picture is written: the write fails, says so, and the
// picture already there stays whole.
TEST(Targa, AWriteThatRunsOutOfSpaceFailsAndKeepsTheOldFile)
{
    CTempHome home;
    CImageIO_Targa io;
    // Takes 22 bytes on disk, 18 of header and 4 of pixels, well under the limit set later.
    CSmartPtr<CImage> small = CImage::Create(PF_L8, 2, 2, {1, 2, 3, 4});
    ASSERT_TRUE(io.WriteImage(L"shot.tga", *small));
    const std::string before = tarvo_test::ReadFileBytes(home.UserDir() + "shot.tga");

    // Needs 65554 bytes with its header, far over the limit of 1024, so the write must break off
    // partway.
    CSmartPtr<CImage> large = CImage::Create(PF_RGBA8888, 128, 128, std::vector<uint8_t>(128 * 128 * 4, 9));
    CScopedLogCapture log;
    // Starts true, so only the result of the write can make the check below pass.
    bool written = true;
    {
        // The limit lasts for the inner block only and is gone before the files are examined.
        tarvo_test::CScopedFileSizeLimit full(1024);
        ASSERT_TRUE(full.IsActive());
        written = io.WriteImage(L"shot.tga", *large);
    }

    EXPECT_FALSE(written);
    EXPECT_TRUE(log.Contains(L"WriteImage : couldn't write shot.tga"));
    EXPECT_EQ(tarvo_test::ReadFileBytes(home.UserDir() + "shot.tga"), before);
    // The partly written temporary file must be removed as well.
    EXPECT_FALSE(tarvo_test::PathExists(home.UserDir() + "shot.tga.tmp"));
}

TEST(Image, RefusesABufferThatDoesNotMatchItsSize)
{
    CScopedLogCapture log;
    // 2 x 2 pixels of 3 bytes need 12, so 11 is one short.
    EXPECT_TRUE(CImage::Create(PF_RGB888, 2, 2, Bytes(11)).IsNull());
    // An empty buffer matches a zero-width picture exactly, yet the size itself is refused.
    EXPECT_TRUE(CImage::Create(PF_RGB888, 0, 2, Bytes()).IsNull());
    EXPECT_TRUE(CImage::Create(99, 1, 1, Bytes(1)).IsNull());
    // The accepted counterpart: 4 pixels of 2 bytes fill 8 exactly.
    EXPECT_FALSE(CImage::Create(PF_LA88, 2, 2, Bytes(8)).IsNull());
}

} // namespace
