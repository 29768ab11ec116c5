/*
 * Holds decoded pictures in main memory, puts them into the device on demand and keeps a
 * process-wide list of the textures that received one. Load and CreateFromPixels drop the device
 * copy, store the new image and register the texture; the next Bind uploads it. The two functions
 * that act on all textures walk that same list.
 */
#include "render/Texture.h"

#include "core/Log.h"
#include "render/TargaIO.h"

#include <algorithm>

namespace {

// Never destroyed: textures owned by process-wide objects leave it during exit, in whatever
// order those objects go.
std::vector<CTexture*>& Registry()
{
    static auto* s_Registry = new std::vector<CTexture*>;
    return *s_Registry;
}

} // namespace

CTexture::~CTexture()
{
    if (!m_Registered)
        return;
    std::vector<CTexture*>& registry = Registry();
    // Without this the registry loops would call through a dead pointer. It also means no texture
    // may be destroyed while such a loop runs.
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

void CTexture::Bind()
{
    if (!m_Resident)
        Upload();
    // Tested again because Upload may have failed.
    if (m_Resident)
        BindResident();
}

void CTexture::Register()
{
    if (m_Registered)
        return;
    m_Registered = true;
    Registry().push_back(this);
}

bool CTexture::ShouldWarnMipmapFailure()
{
    if (m_MipmapWarned)
        return false;
    m_MipmapWarned = true;
    return true;
}

bool CTexture::Load(float scale, const wchar_t* name, bool keepStoredOrder)
{
    // A copy left resident would make Bind skip the upload and go on showing the old picture.
    Release();
    m_Name.Clear();
    if (!name || !name[0])
        return false;
    CWideString path = CWideString(L"Textures/") + name;
    CImageIO_Targa reader;
    m_Image = reader.ReadImage(path.CStr(), keepStoredOrder);
    m_MipmapWarned = false;
    if (m_Image.IsNull()) {
        LogError(L"error loading tga file %ls", path.CStr());
        return false;
    }
    m_Mipmapped = true;
    m_Scale = scale;
    m_Name = path;
    Register();
    return true;
}

bool CTexture::CreateFromPixels(std::vector<uint8_t> pixels, int width, int height)
{
    Release();
    CSmartPtr<CImage> image = CImage::Create(PF_LA88, width, height, std::move(pixels));
    if (image.IsNull())
        return false;
    m_Image = image;
    m_MipmapWarned = false;
    m_Mipmapped = false;
    m_Scale = 1.0f;
    Register();
    return true;
}

void ReuploadResidentTextures()
{
    for (CTexture* texture : Registry())
        if (texture->IsResident())
            texture->Upload();
}

void ReleaseAllTextures()
{
    for (CTexture* texture : Registry())
        texture->Release();
}

const std::vector<CTexture*>& GetTextureRegistry() { return Registry(); }
