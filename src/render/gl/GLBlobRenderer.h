/*
 * Declares the OpenGL form of the renderer interface, one override for each operation, with no
 * data members of its own. Everything it sets lives in the current GL context, so two objects used
 * on one context would share and overwrite the same state. Callers reach it through IBlobRenderer;
 * the protected SetTexturing and ReadPixels are left for the base class to call.
 */
#pragma once
#include "render/BlobRenderer.h"

// The renderer's lower face on OpenGL 1.x: fixed-function state, immediate mode, client vertex
// arrays and the matrix stacks of the current context.
class GLBlobRenderer : public IBlobRenderer {
public:
    // Call it once the context is current and before drawing that relies on its blend and texture
    // modes.
    void SetupDeviceState() override;
    void SetColor(const float rgba[4]) override;
    void SetColor4(float r, float g, float b, float a) override;
    void SetPointSize(float size) override;
    void EnablePointSmooth() override;
    void DisablePointSmooth() override;
    void DrawPointI(int x, int y) override;
    void DrawPoint(float x, float y) override;
    void SetLineWidth(float width) override;
    void EnableLineSmooth() override;
    void DisableLineSmooth() override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void DrawRectOutline(float x, float y, float width, float height) override;
    void Vertex(const float point[3]) override;
    // Between this and End, GL accepts vertex data such as Vertex and the colour calls, but not
    // the calls that change matrices, blending or switches.
    void Begin(RenderPrimitive primitive) override;
    void End() override;
    void EnablePolygonSmooth() override;
    void DisablePolygonSmooth() override;
    void EnableColorArray() override;
    void DisableColorArray() override;
    void EnableTexCoordArray() override;
    void DisableTexCoordArray() override;
    void EnableVertexArray() override;
    void DisableVertexArray() override;
    void ColorPointer(int components, DataType type, int stride, const void* data) override;
    void TexCoordPointer(int components, DataType type, int stride, const void* data) override;
    void VertexPointer(int components, DataType type, int stride, const void* data) override;
    void DrawArrays(RenderPrimitive primitive, int first, int count) override;
    // The result is 0 whatever happens, so it tells nothing about success.
    int InterleavedArrays(ArrayFormat format, int stride, const void* data) override;
    void SetBlend(BlendFactor source, BlendFactor destination) override;
    void ClearColorBuffer(const float rgba[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetMatrixStack(MatrixStack stack) override;
    void LoadIdentity() override;
    void LoadMatrix(const float m[16]) override;
    void MultMatrix(const float m[16]) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translate(float x, float y, float z) override;
    void Rotate(float x, float y, float z, float degrees) override;
    // Turns counterclockwise by `degrees` when looking from the tip of the axis towards the
    // origin; the axis need not have unit length.
    void Scale(float factor) override;
    void SetRasterPos(float x, float y) override;
    void GetRasterPos(float& x, float& y) override;
    void EnableColorWrites() override;
    void DisableColorWrites() override;
    void EnableDepthWrites() override;
    void DisableDepthWrites() override;
    void EnableDepthTest() override;
    void DisableDepthTest() override;

protected:
    void SetTexturing(bool on) override;
    // `out` needs width * height * components bytes, and is filled from the bottom row up. False
    // for an unsupported component count, for no current context and for a GL error.
    bool ReadPixels(int components, int width, int height, uint8_t* out) override;
};
