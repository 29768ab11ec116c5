#include "render/gl/GLRenderDevice.h"

#include "core/Log.h"
#include "render/gl/GLSwapInterval.h"
#include "render/gl/GLTexture.h"

#include <GL/gl.h>

bool GLRenderDevice::Init(int /*width*/, int /*height*/, int /*colorDepth*/, bool /*reserved*/, bool vsync)
{
    LogPrint(L"Initializing GLRenderDevice...");
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    LogPrint(L"OpenGL version: %ls", NarrowToWideString(version ? version : "<unknown>", kConvertUtf8).CStr());
    // Rows of pictures and captures are tightly packed: GL's default of 4 would read past the
    // end of an RGB row whose byte width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ApplySwapInterval(vsync);
    return true;
}

std::unique_ptr<CTexture> GLRenderDevice::CreateTexture() { return std::make_unique<GLTexture>(); }

void GLRenderDevice::ApplySwapInterval(bool on) { SetCurrentSwapInterval(on); }
