#pragma once
#include <cstdint>
#include <vector>

#include "core/RefCount.h"
#include "core/WideString.h"
#include "render/Image.h"

// A picture the device can draw with. It keeps its decoded image in main memory and puts it
// into the device lazily, on the first Bind, so that all textures can be dropped before a GL
// context goes away and come back by themselves in the next one.
//   empty (no image) --Load/CreateFromPixels--> loaded --Bind--> resident --Release--> loaded
// Every texture that received an image is in the process-wide registry until it is destroyed.
class CTexture {
public:
    CTexture() = default;
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;
    // Leaves the registry. The device's texture releases its own object in its destructor
    // (Release is virtual, so the base cannot do it).
    virtual ~CTexture();

    // Uploads first when not resident, then binds only a resident texture: a texture without
    // pixels, or whose upload failed, binds nothing.
    void Bind();
    // Puts the image into the device (dropping any previous copy). True when resident
    // afterwards; false without an image.
    virtual bool Upload() = 0;
    // Drops the device's copy, if any; the image stays.
    virtual void Release() = 0;

    // Reads "Textures/" + name with the TGA reader; mipmapped, drawn at the given scale. False
    // for an empty name (silently) or a file that does not load ("error loading tga file").
    bool Load(float scale, const wchar_t* name, bool keepStoredOrder);
    // Takes a luminance-alpha buffer (two bytes a pixel): not mipmapped, scale 1. The font's
    // glyphs are made this way. False when the buffer does not match the size.
    bool CreateFromPixels(std::vector<uint8_t> pixels, int width, int height);

    bool IsResident() const { return m_Resident; }
    bool IsMipmapped() const { return m_Mipmapped; }
    bool HasImage() const { return !m_Image.IsNull(); }
    // How much larger than the object it depicts the picture is drawn (a glow margin); 0 until
    // loaded.
    float GetScale() const { return m_Scale; }
    const CWideString& GetName() const { return m_Name; }
    const CSmartPtr<CImage>& GetImage() const { return m_Image; }

protected:
    // Binds the device's object; called only while resident.
    virtual void BindResident() = 0;
    // True the first time it is asked for this texture: a mipmap build that fails warns once,
    // not at every bind that tries again.
    bool ShouldWarnMipmapFailure();

    // The derived texture keeps this true exactly while the device holds the pixels.
    bool m_Resident = false;
    bool m_Mipmapped = false;
    float m_Scale = 0.0f;
    CWideString m_Name;
    CSmartPtr<CImage> m_Image;

private:
    void Register();

    bool m_Registered = false;
    bool m_MipmapWarned = false;
};

// Every registered texture that is resident uploads again.
void ReuploadResidentTextures();
// Every registered texture releases its device copy (before the context is destroyed).
void ReleaseAllTextures();
// The registered textures, in the order they received their images.
const std::vector<CTexture*>& GetTextureRegistry();
