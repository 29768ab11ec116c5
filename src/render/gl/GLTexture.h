#pragma once
#include <cstdint>

#include "render/Texture.h"

class CUploadPixels;

// A texture held by the current GL context. Uploading builds the full mipmap chain for a
// mipmapped texture; a chain that cannot be built warns once for this texture and leaves it not
// resident (it draws nothing, and tries again at its next bind without warning again).
class GLTexture : public CTexture {
public:
    static constexpr uint32_t kNoName = 0xFFFFFFFFu;

    GLTexture() = default;
    ~GLTexture() override;
    bool Upload() override;
    void Release() override;
    uint32_t GetGLName() const { return m_GLName; }

protected:
    void BindResident() override;
    // Builds the chain into the bound texture; true on success.
    virtual bool BuildMipmaps(const CUploadPixels& pixels);

private:
    uint32_t m_GLName = kNoName;
};
