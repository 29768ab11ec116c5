#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/ImageIO.h"

// Uncompressed TGA files: true colour of 24 bits, 32 bits with 8 alpha bits, 16 bits with 1 or
// 4 alpha bits, and 8-bit greyscale, rows bottom-up. Everything else (colour maps, run-length
// encoding, other depths or alpha layouts, files shorter than their header announces) is
// refused with a log line; reading never ends the process.
class CImageIO_Targa : public IImageIO {
public:
    CSmartPtr<CImage> ReadImage(const wchar_t* path, bool keepStoredOrder) override;
    // Greyscale (PF_L8, PF_A8), RGB and RGBA images; 16-bit formats are refused before any file
    // is made.
    bool WriteImage(const wchar_t* path, const CImage& image) override;
};

inline constexpr int kTargaHeaderSize = 18;

// The codec itself, on bytes in memory. The name only goes into log lines.
CSmartPtr<CImage> DecodeTarga(const uint8_t* data, size_t size, bool keepStoredOrder, const wchar_t* name);
// The file's bytes for an image; false (nothing appended) when the format cannot be written.
bool EncodeTarga(const CImage& image, std::vector<uint8_t>& out);
