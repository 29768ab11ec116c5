/*
 * Turns the renderer's drawing calls into OpenGL 1.x calls on whichever context is current. No
 * state is kept on this side: what one call sets in GL stays in force for the calls after it.
 * SetupDeviceState puts down the starting blend, texture and pixel-row state. Geometry then goes
 * out either as vertices between Begin and End, or as client arrays that are handed over by
 * pointer and drawn by DrawArrays. Codes for primitives, blend factors, data types, array formats
 * and matrix stacks pass through Lookup on their way to GL. ReadPixels goes the other way and
 * copies the frame back to memory.
 */
#include "render/gl/GLBlobRenderer.h"

#include "core/Log.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace {

// The lower face's codes in their order, as GL values.
constexpr GLenum kPrimitives[] = {GL_POINTS, GL_LINE_STRIP, GL_LINES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES};
constexpr GLenum kBlendFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE};
// The names give the memory layout of one vertex: GL_T2F_C4UB_V3F is two floats, four colour bytes
// and three floats, 24 bytes in all; GL_C4UB_V2F takes 12 bytes and GL_V2F takes 8.
constexpr GLenum kArrayFormats[] = {GL_T2F_C4UB_V3F, GL_C4UB_V2F, GL_V2F};
constexpr GLenum kDataTypes[] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
                                 GL_INT,  GL_UNSIGNED_INT,  GL_FLOAT, GL_DOUBLE};
constexpr GLenum kMatrixStacks[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};

// A code outside its table falls back to the table's first entry rather than reading past it.
template <size_t N>
GLenum Lookup(const GLenum (&table)[N], int code)
{
    // With the 11 blend factors, code 10 gives GL_SRC_ALPHA_SATURATE, while 11 and -1 both give
    // GL_ZERO. N comes from the array's type, so a table that grows widens its valid range by
    // itself.
    return code >= 0 && static_cast<size_t>(code) < N ? table[code] : table[0];
}

void SetCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Client arrays have their own pair of switches: glEnable does not accept these names, so this
// cannot be folded into SetCapability.
void SetClientState(GLenum array, bool on)
{
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

} // namespace

// Needs a current context, since the settings belong to it; a new context starts again from GL's
// defaults.
void GLBlobRenderer::SetupDeviceState()
{
    LogPrint(L"Initializing GLRenderer...");
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DITHER);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    // Only the factors are set here; they take effect through the GL_BLEND switch turned on next.
    SetBlend(kAlphaBlend.m_Src, kAlphaBlend.m_Dst);
    glEnable(GL_BLEND);
    // Modulate multiplies each texel by the current colour, so white draws a texture unchanged and
    // a colour with alpha 0.5 halves the texture's alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(kBackgroundColor[0], kBackgroundColor[1], kBackgroundColor[2], kBackgroundColor[3]);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void GLBlobRenderer::SetColor(const float rgba[4]) { glColor4fv(rgba); }
void GLBlobRenderer::SetColor4(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void GLBlobRenderer::SetPointSize(float size) { glPointSize(size); }
void GLBlobRenderer::EnablePointSmooth() { glEnable(GL_POINT_SMOOTH); }
void GLBlobRenderer::DisablePointSmooth() { glDisable(GL_POINT_SMOOTH); }

void GLBlobRenderer::DrawPointI(int x, int y)
{
    glBegin(GL_POINTS);
    glVertex2i(x, y);
    glEnd();
}

void GLBlobRenderer::DrawPoint(float x, float y)
{
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
}

void GLBlobRenderer::SetLineWidth(float width) { glLineWidth(width); }
void GLBlobRenderer::EnableLineSmooth() { glEnable(GL_LINE_SMOOTH); }
void GLBlobRenderer::DisableLineSmooth() { glDisable(GL_LINE_SMOOTH); }

void GLBlobRenderer::DrawLine(float x1, float y1, float x2, float y2)
{
    // Has to come before glBegin, because GL refuses state changes such as glDisable between
    // glBegin and glEnd. With texturing left on, the line would take its colour from the bound
    // texture too.
    DisableTexturing();
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void GLBlobRenderer::DrawRectOutline(float x, float y, float width, float height)
{
    DisableTexturing();
    // The loop joins the last vertex back to the first, so four vertices give four sides. The
    // corners run from (x, y + height) round to (x, y).
    glBegin(GL_LINE_LOOP);
    glVertex2f(x, y + height);
    glVertex2f(x + width, y + height);
    glVertex2f(x + width, y);
    glVertex2f(x, y);
    glEnd();
}

void GLBlobRenderer::Vertex(const float point[3]) { glVertex3fv(point); }
// Starts a run of vertices that End must close. Vertex belongs between the two; pairs cannot be
// nested.
void GLBlobRenderer::Begin(RenderPrimitive primitive) { glBegin(Lookup(kPrimitives, primitive)); }
void GLBlobRenderer::End() { glEnd(); }
void GLBlobRenderer::EnablePolygonSmooth() { glEnable(GL_POLYGON_SMOOTH); }
void GLBlobRenderer::DisablePolygonSmooth() { glDisable(GL_POLYGON_SMOOTH); }
void GLBlobRenderer::EnableColorArray() { SetClientState(GL_COLOR_ARRAY, true); }
void GLBlobRenderer::DisableColorArray() { SetClientState(GL_COLOR_ARRAY, false); }
void GLBlobRenderer::EnableTexCoordArray() { SetClientState(GL_TEXTURE_COORD_ARRAY, true); }
void GLBlobRenderer::DisableTexCoordArray() { SetClientState(GL_TEXTURE_COORD_ARRAY, false); }
void GLBlobRenderer::EnableVertexArray() { SetClientState(GL_VERTEX_ARRAY, true); }
void GLBlobRenderer::DisableVertexArray() { SetClientState(GL_VERTEX_ARRAY, false); }

// GL keeps the pointer and not the data: for client memory, the array must stay alive and in place
// until the draws that use it are done. A stride of 0 means tightly packed elements. The same
// holds for the two pointer calls below.
void GLBlobRenderer::ColorPointer(int components, DataType type, int stride, const void* data)
{
    glColorPointer(components, Lookup(kDataTypes, type), stride, data);
}

void GLBlobRenderer::TexCoordPointer(int components, DataType type, int stride, const void* data)
{
    glTexCoordPointer(components, Lookup(kDataTypes, type), stride, data);
}

void GLBlobRenderer::VertexPointer(int components, DataType type, int stride, const void* data)
{
    // GL takes positions as short, int, float or double only, and the same four for texture
    // coordinates; other types raise a GL error and leave the previous pointer in place. Colours
    // accept the byte and unsigned types as well.
    glVertexPointer(components, Lookup(kDataTypes, type), stride, data);
}

void GLBlobRenderer::DrawArrays(RenderPrimitive primitive, int first, int count)
{
    // Reads the elements first to first + count - 1 from the arrays enabled at this moment;
    // nothing is drawn while the vertex array is off.
    glDrawArrays(Lookup(kPrimitives, primitive), first, count);
}

int GLBlobRenderer::InterleavedArrays(ArrayFormat format, int stride, const void* data)
{
    // Besides setting the pointers, this switches the client arrays to suit the format: GL_V2F,
    // for instance, turns the colour and texture coordinate arrays off. Enables made earlier do
    // not survive it.
    glInterleavedArrays(Lookup(kArrayFormats, format), stride, data);
    return 0;
}

void GLBlobRenderer::SetBlend(BlendFactor source, BlendFactor destination)
{
    glBlendFunc(Lookup(kBlendFactors, source), Lookup(kBlendFactors, destination));
}

void GLBlobRenderer::ClearColorBuffer(const float rgba[4])
{
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    // Clears colour only, not depth. The colour mask applies to clears as well, so nothing changes
    // while colour writes are disabled. The clear colour set above remains for later clears.
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLBlobRenderer::SetViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }
// Chooses the stack that the loads, multiplications, pushes and pops below work on, until the next
// choice. Each push has to be popped with the same stack selected.
void GLBlobRenderer::SetMatrixStack(MatrixStack stack) { glMatrixMode(Lookup(kMatrixStacks, stack)); }
void GLBlobRenderer::LoadIdentity() { glLoadIdentity(); }
void GLBlobRenderer::LoadMatrix(const float m[16]) { glLoadMatrixf(m); }
// The new matrix is applied to vertices before those already on the stack: Translate followed by
// Scale scales a point first and then moves it. Matrices are in column-major order, so the
// translation sits in m[12] to m[14].
void GLBlobRenderer::MultMatrix(const float m[16]) { glMultMatrixf(m); }
void GLBlobRenderer::PushMatrix() { glPushMatrix(); }
void GLBlobRenderer::PopMatrix() { glPopMatrix(); }
void GLBlobRenderer::Translate(float x, float y, float z) { glTranslatef(x, y, z); }
// The axis comes first and the angle last here, whereas GL wants the angle first.
void GLBlobRenderer::Rotate(float x, float y, float z, float degrees) { glRotatef(degrees, x, y, z); }
void GLBlobRenderer::Scale(float factor) { glScalef(factor, factor, factor); }
void GLBlobRenderer::SetRasterPos(float x, float y) { glRasterPos2f(x, y); }

void GLBlobRenderer::GetRasterPos(float& x, float& y)
{
    GLfloat position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // GL stores the position after transformation, in window coordinates: what comes back equals
    // what SetRasterPos was given only when the matrices and viewport map units straight to
    // pixels.
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    x = position[0];
    y = position[1];
}

void GLBlobRenderer::EnableColorWrites() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }
void GLBlobRenderer::DisableColorWrites() { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); }
// Depth is written only while the depth test is enabled too, so this switch alone has no effect
// with the test off.
void GLBlobRenderer::EnableDepthWrites() { glDepthMask(GL_TRUE); }
void GLBlobRenderer::DisableDepthWrites() { glDepthMask(GL_FALSE); }
void GLBlobRenderer::EnableDepthTest() { glEnable(GL_DEPTH_TEST); }
void GLBlobRenderer::DisableDepthTest() { glDisable(GL_DEPTH_TEST); }

void GLBlobRenderer::SetTexturing(bool on) { SetCapability(GL_TEXTURE_2D, on); }

bool GLBlobRenderer::ReadPixels(int components, int width, int height, uint8_t* out)
{
    // Three components keep GL_RGB; any count other than 1, 3 or 4 is refused before GL is
    // touched.
    GLenum format = GL_RGB;
    if (components == 1)
        format = GL_LUMINANCE;
    else if (components == 4)
        format = GL_RGBA;
    else if (components != 3)
        return false;
    if (!glXGetCurrentContext())
        return false;
    // A row must take exactly width * components bytes in the output: 5 RGB pixels are 15 bytes,
    // which an alignment of 4 would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const bool grey = components == 1;
    // The weights add up to 1, so white stays 255; (200, 100, 50) gives 59.8 + 58.7 + 5.7, about
    // 124. Left at 1, the scales would make most bright pixels saturate.
    if (grey) {
        // Luminance as the eye weighs the channels: the read sums the scaled channels.
        glPixelTransferf(GL_RED_SCALE, 0.299f);
        glPixelTransferf(GL_GREEN_SCALE, 0.587f);
        glPixelTransferf(GL_BLUE_SCALE, 0.114f);
    }
    // Errors of earlier calls are not this read's (GL keeps one flag per kind, so few remain).
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, out);
    // Taken before the scales are put back, so that it tells of the read alone.
    const bool ok = glGetError() == GL_NO_ERROR;
    // Done for failed reads too: the scales are context state and would darken later pixel
    // transfers, texture uploads included. They return to GL's default of 1.
    if (grey) {
        glPixelTransferf(GL_RED_SCALE, 1.0f);
        glPixelTransferf(GL_GREEN_SCALE, 1.0f);
        glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    }
    return ok;
}
