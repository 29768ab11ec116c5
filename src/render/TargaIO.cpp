/*
 * Converts between .tga bytes and CImage objects, in memory and on disk. DecodeTarga parses the
 * header, settles the pixel format, checks that the announced pixels are really there and only
 * then copies them out; EncodeTarga builds the same 18-byte header and appends the pixels. The
 * stored blue-green-red order is swapped on the way in and on the way out by the same helper. The
 * CImageIO_Targa methods wrap the two with file access, and failures come back as an empty pointer
 * or false.
 */
#include "render/TargaIO.h"

#include "core/File.h"
#include "core/Log.h"

#include <utility>

namespace {

// The uncompressed image types; run-length encoded files carry other numbers and end in the
// unsupported branch of DecodeTarga.
constexpr uint8_t kTypeTrueColor = 2;
constexpr uint8_t kTypeGreyscale = 3;

struct TargaHeader {
    uint8_t m_IdLength;
    uint8_t m_ColorMapType;
    uint8_t m_ImageType;
    int m_Width;
    int m_Height;
    int m_Depth;     // bits per pixel
    int m_AlphaBits; // low four bits of the descriptor
};

// Reads h[0] to h[17], so the caller must have checked for 18 bytes.
TargaHeader ParseHeader(const uint8_t* h)
{
    TargaHeader header{};
    header.m_IdLength = h[0];
    header.m_ColorMapType = h[1];
    header.m_ImageType = h[2];
    // Low byte first: 0x20, 0x03 gives 800. The bytes widen to int before the shift, so the result
    // stays within 0 to 65535.
    header.m_Width = h[12] | h[13] << 8;
    header.m_Height = h[14] | h[15] << 8;
    header.m_Depth = h[16];
    header.m_AlphaBits = h[17] & 0x0F;
    return header;
}

// The pixel format of a depth and alpha layout, or -1 when the game cannot use it.
int32_t TrueColorFormat(int depth, int alphaBits)
{
    static constexpr struct {
        int m_Depth, m_AlphaBits;
        EPixelFormat m_Format;
    } kLayouts[] = {
        {24, 0, PF_RGB888},
        {32, 8, PF_RGBA8888},
        {16, 1, PF_ARGB1555},
        {16, 4, PF_ARGB4444},
    };
    // Depth and alpha bits must both match: 32 bits with 0 alpha bits is refused, although the
    // depth is known.
    for (const auto& layout : kLayouts)
        if (layout.m_Depth == depth && layout.m_AlphaBits == alphaBits)
            return layout.m_Format;
    return -1;
}

// Turns blue-green-red(-alpha) into red-green-blue(-alpha) and back.
void SwapRedAndBlue(uint8_t* pixels, size_t byteCount, int bytesPerPixel)
{
    // Sixteen-bit pixels pack their colours across byte borders and grey ones have a single
    // channel, so neither can be swapped bytewise.
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        return;
    for (size_t i = 0; i + 2 < byteCount; i += static_cast<size_t>(bytesPerPixel))
        std::swap(pixels[i], pixels[i + 2]);
}

} // namespace

CSmartPtr<CImage> DecodeTarga(const uint8_t* data, size_t size, bool keepStoredOrder, const wchar_t* name)
{
    if (!name)
        name = L"";
    if (!data || size < static_cast<size_t>(kTargaHeaderSize)) {
        LogError(L"ReadImage : %ls is too short for a .tga header (%llu bytes)", name,
                 static_cast<unsigned long long>(size));
        return CSmartPtr<CImage>();
    }
    const TargaHeader header = ParseHeader(data);
    // The optional id field sits between header and pixels and may push the offset past the end of
    // the data; that is checked further down, before the offset is used.
    size_t offset = static_cast<size_t>(kTargaHeaderSize) + header.m_IdLength;

    // A true-colour file that carries a colour map would be misread as pixels.
    if (header.m_ColorMapType != 0) {
        LogError(L"CImageIO_Targa::ReadImage : colour-mapped .tga files are not supported (%ls)", name);
        return CSmartPtr<CImage>();
    }

    int32_t format = -1;
    const wchar_t* reader = L"ReadRGB";
    if (header.m_ImageType == kTypeTrueColor) {
        format = TrueColorFormat(header.m_Depth, header.m_AlphaBits);
        if (format < 0) {
            LogError(L"ReadRGB : unsupported .tga format: (%i bpp, %i alphaBits) in %ls", header.m_Depth,
                     header.m_AlphaBits, name);
            return CSmartPtr<CImage>();
        }
    } else if (header.m_ImageType == kTypeGreyscale) {
        reader = L"ReadGreyscale";
        if (header.m_Depth != 8 || header.m_AlphaBits != 0) {
            LogError(L"ReadGreyscale : unsupported .tga format: (%i bpp, %i alphaBits) in %ls", header.m_Depth,
                     header.m_AlphaBits, name);
            return CSmartPtr<CImage>();
        }
        // EncodeTarga writes alpha images as greyscale too, so a PF_A8 image comes back as PF_L8.
        format = PF_L8;
    } else {
        LogError(L"CImageIO_Targa::ReadImage : unsupported .tga format (%i) in %ls", header.m_ImageType, name);
        return CSmartPtr<CImage>();
    }

    if (header.m_Width == 0 || header.m_Height == 0) {
        LogError(L"%ls : %ls has no pixels (%d x %d)", reader, name, header.m_Width, header.m_Height);
        return CSmartPtr<CImage>();
    }
    // At most 65535 x 65535 x 4 bytes: 64 bits hold it, and the file must hold it too.
    const int bytesPerPixel = header.m_Depth / 8;
    const uint64_t pixelBytes = static_cast<uint64_t>(header.m_Width) * static_cast<uint64_t>(header.m_Height) *
                                static_cast<uint64_t>(bytesPerPixel);
    // Subtracting only when the offset fits keeps the unsigned difference from wrapping: 20 bytes
    // with an id of 5 put the offset at 23, and left becomes 0. Bytes after the pixels are
    // ignored.
    const uint64_t left = offset <= size ? static_cast<uint64_t>(size - offset) : 0;
    if (offset > size || pixelBytes > left) {
        LogError(L"%ls : error reading targa. %ls announces %d x %d pixels (%llu bytes) but holds %llu", reader, name,
                 header.m_Width, header.m_Height, static_cast<unsigned long long>(pixelBytes),
                 static_cast<unsigned long long>(left));
        return CSmartPtr<CImage>();
    }

    std::vector<uint8_t> pixels(data + offset, data + offset + pixelBytes);
    // With keepStoredOrder the bytes stay blue first although the format still says RGB; the
    // caller has to know.
    if (header.m_ImageType == kTypeTrueColor && !keepStoredOrder)
        SwapRedAndBlue(pixels.data(), pixels.size(), bytesPerPixel);
    return CImage::Create(format, header.m_Width, header.m_Height, std::move(pixels));
}

bool EncodeTarga(const CImage& image, std::vector<uint8_t>& out)
{
    const int bytesPerPixel = GetBytesPerPixel(image.GetFormat());
    uint8_t type = 0, descriptor = 0;
    if (bytesPerPixel == 4) {
        type = kTypeTrueColor;
        descriptor = static_cast<uint8_t>(GetAlphaBits(image.GetFormat()));
    } else if (bytesPerPixel == 3) {
        type = kTypeTrueColor;
    } else if (bytesPerPixel == 1) {
        type = kTypeGreyscale; // luminance and alpha images alike
    } else {
        return false;
    }
    // The header has 16 bits for each side. This is the last refusal, and out is still untouched
    // here.
    if (image.GetWidth() > 0xFFFF || image.GetHeight() > 0xFFFF)
        return false;

    uint8_t header[kTargaHeaderSize] = {};
    header[2] = type;
    header[12] = static_cast<uint8_t>(image.GetWidth() & 0xFF);
    header[13] = static_cast<uint8_t>(image.GetWidth() >> 8);
    header[14] = static_cast<uint8_t>(image.GetHeight() & 0xFF);
    header[15] = static_cast<uint8_t>(image.GetHeight() >> 8);
    header[16] = static_cast<uint8_t>(bytesPerPixel * 8);
    header[17] = descriptor;

    // out may already hold bytes, so the swap starts after them and after the new header. It works
    // on the copy because the image is const.
    const size_t start = out.size();
    out.insert(out.end(), header, header + kTargaHeaderSize);
    out.insert(out.end(), image.GetPixels(), image.GetPixels() + image.GetByteSize());
    SwapRedAndBlue(out.data() + start + kTargaHeaderSize, image.GetByteSize(), bytesPerPixel);
    return true;
}

CSmartPtr<CImage> CImageIO_Targa::ReadImage(const wchar_t* path, bool keepStoredOrder)
{
    if (!path || !path[0])
        return CSmartPtr<CImage>();
    CFile file;
    if (!file.OpenRead(path))
        return CSmartPtr<CImage>(); // the caller says what it was looking for
    // DecodeTarga copies the pixels, so the image does not depend on the file object, which goes
    // away on return.
    return DecodeTarga(file.GetData(), static_cast<size_t>(file.GetSize()), keepStoredOrder, path);
}

bool CImageIO_Targa::WriteImage(const wchar_t* path, const CImage& image)
{
    if (!path || !path[0])
        return false;
    std::vector<uint8_t> bytes;
    if (!EncodeTarga(image, bytes)) {
        LogError(L"WriteImage : images of format %d and %d x %d pixels cannot be written as .tga (%ls)",
                 image.GetFormat(), image.GetWidth(), image.GetHeight(), path);
        return false;
    }
    // Write is given its length as an int, so a larger count would not survive the cast.
    if (bytes.size() > 0x7FFFFFFFu) {
        LogError(L"WriteImage : %ls would be too large", path);
        return false;
    }
    // The bytes go to a temporary file that replaces the name only when every write and the
    // close succeeded.
    CFile file;
    if (!file.OpenWriteSafe(path, false)) {
        LogError(L"WriteImage : couldn't open %ls for writing", path);
        return false;
    }
    if (!file.Write(bytes.data(), static_cast<int>(bytes.size())) || !file.Commit()) {
        LogError(L"WriteImage : couldn't write %ls", path);
        return false;
    }
    return true;
}
