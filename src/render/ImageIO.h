#pragma once
#include "core/RefCount.h"
#include "render/Image.h"

// Reads and writes pictures in one file format. Paths are relative: reading looks in the
// user's directory first and then in the installation directory, writing goes to the user's
// directory (as every file of the game does).
class IImageIO {
public:
    virtual ~IImageIO() = default;
    // Empty on failure. Keeping the stored channel order leaves true-colour pixels as the file
    // holds them (blue, green, red), which shows red and blue exchanged.
    virtual CSmartPtr<CImage> ReadImage(const wchar_t* path, bool keepStoredOrder) = 0;
    // False, with a log line, when the image cannot be stored in the format or any write (or
    // the close) fails; a file that was there stays as it was then.
    virtual bool WriteImage(const wchar_t* path, const CImage& image) = 0;
};
