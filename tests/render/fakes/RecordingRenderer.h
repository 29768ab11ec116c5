#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/BlobRenderer.h"

class CTexture;

namespace tarvo_test {

// One DrawArrays of triangles from an interleaved batcher array, with the state it drew in.
struct DrawnBatch {
    const CTexture* texture = nullptr; // the last texture bound before it (null: untextured)
    bool textured = true;
    int src = 0, dst = 0;
    std::vector<BatchVertex> vertices;
};

// One vertex of a colour-and-position array (ARRAY_C4UB_V2F): colour bytes, then x and y.
struct StripVertex {
    uint8_t color[4];
    float x, y;
};
static_assert(sizeof(StripVertex) == 12, "the interleaved C4UB_V2F layout is 12 bytes");

// One DrawArrays of a triangle strip from a colour-and-position array (the particles' ribbons),
// with the state it drew in.
struct DrawnStrip {
    bool textured = true;
    int src = 0, dst = 0;
    std::vector<StripVertex> vertices;
};

// The lower face of the renderer, recording every call as one short line ("SetBlend 6 7",
// "MatrixStack 1", "Bind name") in order, and every batch it draws with its vertices. The hooks
// of the upper face can be recorded too (m_RecordHooks), to check the frame's order; each still
// runs the renderer's own drawing.
class CRecordingRenderer : public IBlobRenderer {
public:
    // The calls whose line starts with the prefix, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    int Count(const std::string& line) const;
    void ClearRecord();
    // Called by the fake textures when they are bound.
    void NoteBind(const CTexture* texture, const std::string& name);

    std::vector<std::string> m_Calls;
    std::vector<DrawnBatch> m_Draws;
    std::vector<DrawnStrip> m_Strips;
    // The hooks write a line ("hook DrawBlobs") when set.
    bool m_RecordHooks = false;
    // What ReadPixels reports; the pixels are byte i = i & 0xFF.
    bool m_ReadSucceeds = true;

    // ---- hooks ----
    void InitStars() override;
    void ResetOrbits() override;
    void DrawOrbits() override;
    void DrawBlobs() override;
    void DrawLevelGeometry() override;
    void DrawStars() override;
    void DrawIntroScreen() override;
    void DrawParticles() override;
    void DrawHUD() override;
    void DrawLogo(float alpha, bool large) override;
    void DrawTutorialCongrats() override;
    void DrawTutorialBonus() override;
    void DrawAimArrow(float x, float y, float size) override;

    // ---- lower face ----
    void SetupDeviceState() override { Record("SetupDeviceState"); }
    void SetColor(const float rgba[4]) override;
    void SetColor4(float r, float g, float b, float a) override;
    void SetPointSize(float size) override;
    void EnablePointSmooth() override { Record("EnablePointSmooth"); }
    void DisablePointSmooth() override { Record("DisablePointSmooth"); }
    void DrawPointI(int x, int y) override;
    void DrawPoint(float x, float y) override;
    void SetLineWidth(float width) override;
    void EnableLineSmooth() override { Record("EnableLineSmooth"); }
    void DisableLineSmooth() override { Record("DisableLineSmooth"); }
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void DrawRectOutline(float x, float y, float width, float height) override;
    void Vertex(const float point[3]) override;
    void Begin(RenderPrimitive primitive) override;
    void End() override { Record("End"); }
    void EnablePolygonSmooth() override { Record("EnablePolygonSmooth"); }
    void DisablePolygonSmooth() override { Record("DisablePolygonSmooth"); }
    void EnableColorArray() override { Record("EnableColorArray"); }
    void DisableColorArray() override { Record("DisableColorArray"); }
    void EnableTexCoordArray() override { Record("EnableTexCoordArray"); }
    void DisableTexCoordArray() override { Record("DisableTexCoordArray"); }
    void EnableVertexArray() override { Record("EnableVertexArray"); }
    void DisableVertexArray() override { Record("DisableVertexArray"); }
    void ColorPointer(int components, DataType type, int stride, const void* data) override;
    void TexCoordPointer(int components, DataType type, int stride, const void* data) override;
    void VertexPointer(int components, DataType type, int stride, const void* data) override;
    void DrawArrays(RenderPrimitive primitive, int first, int count) override;
    int InterleavedArrays(ArrayFormat format, int stride, const void* data) override;
    void SetBlend(BlendFactor source, BlendFactor destination) override;
    void ClearColorBuffer(const float rgba[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void EndFrame() override { Record("EndFrame"); }
    void SetMatrixStack(MatrixStack stack) override;
    void LoadIdentity() override { Record("LoadIdentity"); }
    void LoadMatrix(const float m[16]) override;
    void MultMatrix(const float m[16]) override;
    void PushMatrix() override { Record("PushMatrix"); }
    void PopMatrix() override { Record("PopMatrix"); }
    void Translate(float x, float y, float z) override;
    void Rotate(float x, float y, float z, float degrees) override;
    void Scale(float factor) override;
    void SetRasterPos(float x, float y) override;
    void GetRasterPos(float& x, float& y) override;
    void EnableColorWrites() override { Record("EnableColorWrites"); }
    void DisableColorWrites() override { Record("DisableColorWrites"); }
    void EnableDepthWrites() override { Record("EnableDepthWrites"); }
    void DisableDepthWrites() override { Record("DisableDepthWrites"); }
    void EnableDepthTest() override { Record("EnableDepthTest"); }
    void DisableDepthTest() override { Record("DisableDepthTest"); }

    // The last matrix loaded into each stack (column-major), and the current stack.
    float m_LoadedMatrix[3][16] = {};
    MatrixStack m_Stack = MATRIX_MODELVIEW;

protected:
    void SetTexturing(bool on) override;
    bool ReadPixels(int components, int width, int height, uint8_t* out) override;

private:
    void Record(const std::string& line) { m_Calls.push_back(line); }
    void Hook(const std::string& name);

    const CTexture* m_Bound = nullptr;
    bool m_Texturing = true;
    int m_Src = BLEND_SRC_ALPHA, m_Dst = BLEND_ONE_MINUS_SRC_ALPHA;
    const void* m_Interleaved = nullptr;
    ArrayFormat m_InterleavedFormat = ARRAY_T2F_C4UB_V3F;
};

// Numbers in the record: integers as they are, others with up to six significant digits.
std::string FormatNumber(float value);

} // namespace tarvo_test
