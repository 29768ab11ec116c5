/*
 * Stands in for the real lower drawing calls by appending a line of text to a list, so a test can
 * compare what was asked for and in which order. Calls that set the bound texture, texturing,
 * blending or the interleaved array also keep that state, and DrawArrays reads it to copy out the
 * vertices it is given. InterleavedArrays therefore has to come before the DrawArrays it belongs
 * to. The upper drawing methods note their name if asked and then run the base class, whose own
 * calls land in the same list.
 */
#include "fakes/RecordingRenderer.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace tarvo_test {

// The %g form drops trailing zeros, so 1.0f gives "1" and 0.1f gives "0.1" without its float
// error. From a million up the text turns to an exponent: 1234567 gives "1.23457e+06".
std::string FormatNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return text;
}

namespace {

// Puts one space before each number, so "DrawLine" with 0, 0, 5, 2.5 becomes "DrawLine 0 0 5 2.5".
std::string Join(const std::string& name, std::initializer_list<float> values)
{
    std::string line = name;
    for (float v : values) {
        line += ' ';
        line += FormatNumber(v);
    }
    return line;
}

} // namespace

// Compares text, not words: "Bind a" also finds "Bind ab". An empty prefix returns the whole
// record.
std::vector<std::string> CRecordingRenderer::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& call : m_Calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            out.push_back(call);
    return out;
}

// The whole line has to match, numbers written as FormatNumber writes them.
int CRecordingRenderer::Count(const std::string& line) const
{
    int n = 0;
    for (const std::string& call : m_Calls)
        n += call == line;
    return n;
}

// Empties the record but keeps the bound texture, blending, texturing and array, so a draw after
// it still reports state set before it.
void CRecordingRenderer::ClearRecord()
{
    m_Calls.clear();
    m_Draws.clear();
    m_Strips.clear();
}

// Keeps the bare pointer, which later goes into the drawn batches; the texture stays the caller's.
void CRecordingRenderer::NoteBind(const CTexture* texture, const std::string& name)
{
    m_Bound = texture;
    Record("Bind " + name);
}

void CRecordingRenderer::Hook(const std::string& name)
{
    if (m_RecordHooks)
        Record("hook " + name);
}

void CRecordingRenderer::InitStars()
{
    // The line goes in before the base call, so it stands ahead of whatever the base drawing
    // records. The other hooks keep the same order.
    Hook("InitStars");
    IBlobRenderer::InitStars();
}

void CRecordingRenderer::ResetOrbits()
{
    Hook("ResetOrbits");
    IBlobRenderer::ResetOrbits();
}

void CRecordingRenderer::DrawOrbits()
{
    Hook("DrawOrbits");
    IBlobRenderer::DrawOrbits();
}

void CRecordingRenderer::DrawBlobs()
{
    Hook("DrawBlobs");
    IBlobRenderer::DrawBlobs();
}

void CRecordingRenderer::DrawLevelGeometry()
{
    Hook("DrawLevelGeometry");
    IBlobRenderer::DrawLevelGeometry();
}

void CRecordingRenderer::DrawStars()
{
    Hook("DrawStars");
    IBlobRenderer::DrawStars();
}

void CRecordingRenderer::DrawIntroScreen()
{
    Hook("DrawIntroScreen");
    IBlobRenderer::DrawIntroScreen();
}

void CRecordingRenderer::DrawParticles()
{
    Hook("DrawParticles");
    IBlobRenderer::DrawParticles();
}

void CRecordingRenderer::DrawHUD()
{
    Hook("DrawHUD");
    IBlobRenderer::DrawHUD();
}

void CRecordingRenderer::DrawTutorialCongrats()
{
    Hook("DrawTutorialCongrats");
    IBlobRenderer::DrawTutorialCongrats();
}

void CRecordingRenderer::DrawTutorialBonus()
{
    Hook("DrawTutorialBonus");
    IBlobRenderer::DrawTutorialBonus();
}

void CRecordingRenderer::DrawLogo(float alpha, bool large)
{
    // The flag is written as 1 or 0: an alpha of 0.5 with large set gives "hook DrawLogo 0.5 1".
    Hook(Join("DrawLogo", {alpha, large ? 1.0f : 0.0f}));
    IBlobRenderer::DrawLogo(alpha, large);
}

void CRecordingRenderer::DrawAimArrow(float x, float y, float size)
{
    Hook(Join("DrawAimArrow", {x, y, size}));
    IBlobRenderer::DrawAimArrow(x, y, size);
}

void CRecordingRenderer::SetColor(const float rgba[4])
{
    Record(Join("SetColor", {rgba[0], rgba[1], rgba[2], rgba[3]}));
}

// Writes the same line as SetColor, so a test need not care which form was called.
void CRecordingRenderer::SetColor4(float r, float g, float b, float a) { Record(Join("SetColor", {r, g, b, a})); }

void CRecordingRenderer::SetPointSize(float size) { Record(Join("SetPointSize", {size})); }

// Shares its line with the float form: both give "DrawPoint 3 4" for 3 and 4.
void CRecordingRenderer::DrawPointI(int x, int y)
{
    Record(Join("DrawPoint", {static_cast<float>(x), static_cast<float>(y)}));
}

void CRecordingRenderer::DrawPoint(float x, float y) { Record(Join("DrawPoint", {x, y})); }

void CRecordingRenderer::SetLineWidth(float width) { Record(Join("SetLineWidth", {width})); }

void CRecordingRenderer::DrawLine(float x1, float y1, float x2, float y2)
{
    // Comes first so that anything it records precedes the line's own entry.
    DisableTexturing();
    Record(Join("DrawLine", {x1, y1, x2, y2}));
}

void CRecordingRenderer::DrawRectOutline(float x, float y, float width, float height)
{
    DisableTexturing();
    Record(Join("DrawRectOutline", {x, y, width, height}));
}

void CRecordingRenderer::Vertex(const float point[3]) { Record(Join("Vertex", {point[0], point[1], point[2]})); }

void CRecordingRenderer::Begin(RenderPrimitive primitive) { Record("Begin " + std::to_string(primitive)); }

// The data address is left out of the line, as it would differ between runs.
void CRecordingRenderer::ColorPointer(int components, DataType type, int stride, const void*)
{
    Record("ColorPointer " + std::to_string(components) + " " + std::to_string(type) + " " + std::to_string(stride));
}

void CRecordingRenderer::TexCoordPointer(int components, DataType type, int stride, const void*)
{
    Record("TexCoordPointer " + std::to_string(components) + " " + std::to_string(type) + " " + std::to_string(stride));
}

void CRecordingRenderer::VertexPointer(int components, DataType type, int stride, const void*)
{
    Record("VertexPointer " + std::to_string(components) + " " + std::to_string(type) + " " + std::to_string(stride));
}

void CRecordingRenderer::DrawArrays(RenderPrimitive primitive, int first, int count)
{
    Record("DrawArrays " + std::to_string(primitive) + " " + std::to_string(first) + " " + std::to_string(count));
    // Null until an array in one of the two copied formats is set; the call is then recorded
    // without vertices.
    if (!m_Interleaved)
        return;
    if (primitive == PRIM_TRIANGLE_STRIP && m_InterleavedFormat == ARRAY_C4UB_V2F && count > 0) {
        DrawnStrip strip;
        strip.textured = m_Texturing;
        strip.src = m_Src;
        strip.dst = m_Dst;
        const auto* vertices = static_cast<const StripVertex*>(m_Interleaved);
        // Copies, because the caller may refill its array after the draw. With first 4 and count 6
        // it takes vertices 4 to 9, stepping by the struct's size and not by the recorded stride.
        strip.vertices.assign(vertices + first, vertices + first + count);
        m_Strips.push_back(std::move(strip));
        return;
    }
    // An empty strip also ends here and leaves no entry, while an empty triangle draw adds a batch
    // with no vertices.
    if (primitive != PRIM_TRIANGLES || m_InterleavedFormat != ARRAY_T2F_C4UB_V3F)
        return;
    DrawnBatch batch;
    // A texture may still be bound while texturing is off; the batch then reports null.
    batch.texture = m_Texturing ? m_Bound : nullptr;
    batch.textured = m_Texturing;
    batch.src = m_Src;
    batch.dst = m_Dst;
    const auto* vertices = static_cast<const BatchVertex*>(m_Interleaved);
    batch.vertices.assign(vertices + first, vertices + first + count);
    m_Draws.push_back(std::move(batch));
}

int CRecordingRenderer::InterleavedArrays(ArrayFormat format, int stride, const void* data)
{
    Record("InterleavedArrays " + std::to_string(format) + " " + std::to_string(stride));
    // Borrows the pointer, so the array must outlive the DrawArrays calls that read it. Another
    // format clears it, which stops an older array from being copied.
    m_Interleaved = format == ARRAY_T2F_C4UB_V3F || format == ARRAY_C4UB_V2F ? data : nullptr;
    m_InterleavedFormat = format;
    return 0;
}

void CRecordingRenderer::SetBlend(BlendFactor source, BlendFactor destination)
{
    m_Src = source;
    m_Dst = destination;
    Record("SetBlend " + std::to_string(source) + " " + std::to_string(destination));
}

void CRecordingRenderer::ClearColorBuffer(const float rgba[4])
{
    Record(Join("Clear", {rgba[0], rgba[1], rgba[2], rgba[3]}));
}

void CRecordingRenderer::SetViewport(int x, int y, int width, int height)
{
    Record("Viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
           std::to_string(height));
}

void CRecordingRenderer::SetMatrixStack(MatrixStack stack)
{
    m_Stack = stack;
    Record("MatrixStack " + std::to_string(stack));
}

void CRecordingRenderer::LoadMatrix(const float m[16])
{
    // Keeps a copy per stack. The other matrix calls leave it alone, so this is the last matrix
    // loaded, not the current product.
    std::memcpy(m_LoadedMatrix[m_Stack], m, sizeof(float) * 16);
    Record("LoadMatrix");
}

void CRecordingRenderer::MultMatrix(const float*) { Record("MultMatrix"); }

void CRecordingRenderer::Translate(float x, float y, float z) { Record(Join("Translate", {x, y, z})); }

void CRecordingRenderer::Rotate(float x, float y, float z, float degrees)
{
    Record(Join("Rotate", {x, y, z, degrees}));
}

void CRecordingRenderer::Scale(float factor) { Record(Join("Scale", {factor})); }

void CRecordingRenderer::SetRasterPos(float x, float y) { Record(Join("SetRasterPos", {x, y})); }

void CRecordingRenderer::GetRasterPos(float& x, float& y)
{
    x = y = 0.0f;
    Record("GetRasterPos");
}

void CRecordingRenderer::SetTexturing(bool on)
{
    m_Texturing = on;
    Record(on ? "Texturing 1" : "Texturing 0");
}

// The call is recorded even when set to fail, and the output is then left untouched.
bool CRecordingRenderer::ReadPixels(int components, int width, int height, uint8_t* out)
{
    Record("ReadPixels " + std::to_string(components) + " " + std::to_string(width) + " " + std::to_string(height));
    if (!m_ReadSucceeds)
        return false;
    // Widened before multiplying, so the product is not computed in int.
    const size_t n = static_cast<size_t>(components) * static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(i & 0xFF);
    return true;
}

} // namespace tarvo_test
