// TGA pictures, as a picture in the player's folder or a download could hold them: any bytes
// decode to an image or to nothing, in either channel order, and an image in the game's order
// that the writer can store reads back the same.
#include "FuzzSupport.h"

#include "render/Image.h"
#include "render/TargaIO.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvo_fuzz::DropLogLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool keepStoredOrder : {false, true}) {
        CSmartPtr<CImage> image = DecodeTarga(data, size, keepStoredOrder, L"fuzz.tga");
        if (image.IsNull())
            continue;
        TARVO_FUZZ_CHECK(image->GetWidth() > 0 && image->GetHeight() > 0);
        // The writer takes pictures in the game's channel order, as the reader gives them.
        std::vector<uint8_t> stored;
        if (keepStoredOrder || !EncodeTarga(*image, stored))
            continue;
        CSmartPtr<CImage> again = DecodeTarga(stored.data(), stored.size(), false, L"fuzz-again.tga");
        TARVO_FUZZ_CHECK(!again.IsNull());
        TARVO_FUZZ_CHECK(again->GetWidth() == image->GetWidth() && again->GetHeight() == image->GetHeight());
        TARVO_FUZZ_CHECK(again->GetFormat() == image->GetFormat());
        TARVO_FUZZ_CHECK(again->GetByteSize() == image->GetByteSize());
        TARVO_FUZZ_CHECK(std::memcmp(again->GetPixels(), image->GetPixels(), image->GetByteSize()) == 0);
    }
    return 0;
}
