/*
 * Puts a texture's image into a GL texture object and takes it out again. Upload drops the old
 * object, makes and binds a new one, sets its filters and sends the pixels, either as one level or
 * as a mipmap chain. The name and m_Resident change together, and Release relies on that flag to
 * delete an object once only.
 */
#include "render/gl/GLTexture.h"

#include "core/Log.h"
#include "render/TextureUpload.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

namespace {

GLenum PixelFormatOf(EUploadLayout layout)
{
    switch (layout) {
    case kUploadRGB:
        return GL_RGB;
    case kUploadAlpha:
        return GL_ALPHA;
    case kUploadLuminance:
        return GL_LUMINANCE;
    case kUploadLuminanceAlpha:
        return GL_LUMINANCE_ALPHA;
    case kUploadRGBA:
        break;
    }
    return GL_RGBA;
}

// Textures live in a context: with none current there is nothing to upload to or delete from
// (the names of a context that went are gone with it).
bool HaveContext() { return glXGetCurrentContext() != nullptr; }

} // namespace

GLTexture::~GLTexture() { Release(); }

void GLTexture::BindResident() { glBindTexture(GL_TEXTURE_2D, m_GLName); }

bool GLTexture::Upload()
{
    // The old object goes before the checks, so a failed upload leaves the texture not resident.
    Release();
    if (!HasImage() || !HaveContext())
        return false;
    const CUploadPixels pixels(*m_Image);
    GLuint name = 0;
    glGenTextures(1, &name);
    m_GLName = name;
    // Set before the pixels are sent, because the Release after a failed chain does nothing unless
    // the texture counts as resident.
    m_Resident = true;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLfloat border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (m_Mipmapped) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (!BuildMipmaps(pixels)) {
            if (ShouldWarnMipmapFailure())
                LogWarning(L"error building mip maps for %ls", m_Name.CStr());
            Release();
        }
    } else {
        // GL's default minifying filter wants mipmaps; with a single level the texture would be
        // incomplete and draw as if texturing were off.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.GetWidth(), pixels.GetHeight(), 0,
                     PixelFormatOf(pixels.GetLayout()), GL_UNSIGNED_BYTE, pixels.GetData());
    }
    return m_Resident;
}

bool GLTexture::BuildMipmaps(const CUploadPixels& pixels)
{
    // GLU returns 0 for success and scales sizes that are not powers of two by itself.
    return gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, pixels.GetWidth(), pixels.GetHeight(),
                             PixelFormatOf(pixels.GetLayout()), GL_UNSIGNED_BYTE, pixels.GetData()) == 0;
}

void GLTexture::Release()
{
    if (!m_Resident)
        return;
    if (HaveContext()) {
        const GLuint name = m_GLName;
        glDeleteTextures(1, &name);
    }
    // Forgotten even without a context, so a stale name cannot be deleted later from a different
    // one.
    m_GLName = kNoName;
    m_Resident = false;
}
