#pragma once
#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "core/Random.h"
#include "core/RefCount.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/AlphaCells.h"
#include "render/RenderTypes.h"

class CBatcher;
class CBlob;
class CDavodavuva;
class COrbitPredictor;
class CParticleSystemBase;
class CStarField;
class CTexture;
class ILevelGeom;
class ScriptElement;
class CGameView;
class CParticleRendererSet;
class CTTFont;
class CWorldParticles;
class FrameGraph;
class IFrameParts;

// The one drawing interface of the game, with two faces.
//
// The upper face is the game's: a whole frame in its fixed order, text in several coordinate
// systems, the two sprite batchers, 2-D mode, the screen capture. It is implemented here once,
// on top of the lower face. The parts a frame draws that belong to the world drawing, the
// heads-up display, the orbits and the particles are hooks (virtual, doing nothing here) that
// those parts fill.
//
// The lower face is a small immediate-mode vocabulary (colours, blending, matrices, vertex
// arrays, points and lines) that the menus, the score graphs and the particle renderers use
// instead of calling the graphics library. The GL renderer implements it; tests record it.
//
// The zoom, the world rectangle of the frame and the pointer are the game's (CGameView): the
// game has eased and placed them before it asks for a frame.
class IBlobRenderer {
public:
    IBlobRenderer();
    virtual ~IBlobRenderer();
    IBlobRenderer(const IBlobRenderer&) = delete;
    IBlobRenderer& operator=(const IBlobRenderer&) = delete;

    // ================================ upper face ================================

    // ---- life ----
    // In every new GL context: the device state. The batchers and the frame graph live as long
    // as the renderer, so a second Init keeps them (and every group they hold). True.
    bool Init();
    // Not owned; null draws no world.
    void SetWorld(CDavodavuva* world) { m_World = world; }
    CDavodavuva* GetWorld() const { return m_World; }
    // The world's particles, for the particle drawing; not owned. They wear the renderer's
    // looks for their hazes once the particle renderers exist.
    void SetParticles(CWorldParticles* particles);
    CWorldParticles* GetParticles() const { return m_Particles; }
    // Once, after the textures are loaded: the six particle renderers, which become the
    // systems' renderers, and the hazes' looks lent to the world's particles. Later calls do
    // nothing. Until then no particle system is drawn.
    void CreateParticleRenderers();
    // Null until made.
    const CParticleRendererSet* GetParticleRenderers() const { return m_ParticleRenderers.get(); }
    // Not owned; null gives back the parts that draw nothing.
    void SetFrameParts(IFrameParts* parts);
    IFrameParts& GetFrameParts() const { return *m_Parts; }
    // Advances the animation and star clocks and runs the orbit predictor. A step of 0 or less
    // (or not a number) moves nothing.
    void Update(float dt);
    // One complete frame of the game's current view.
    void Render(const CGameView& view);
    // At teardown and when the device cannot render.
    virtual void ReleaseDeviceResources() {}
    // A level (or the menu's world) has just been built: the clocks start over, the orbits and
    // the stars are made again.
    void ResetForLevel();
    void ToggleStats() { m_ShowStats = !m_ShowStats; }
    // For measuring what the fill rate allows (the timedemo's "fill"): frames draw only their
    // full-screen layers (the clear, the arena's background and the vignettes).
    void SetFullScreenLayersOnly(bool on) { m_FullScreenLayersOnly = on; }
    bool IsShowingStats() const { return m_ShowStats; }
    float GetAnimTime() const { return m_AnimTime; }
    float GetStarClock() const { return m_StarClock; }

    // ---- view and coordinates ----
    // The view of the frame being drawn (the last one given to Render), or null.
    const CGameView* GetView() const { return m_View; }
    // The render device's view size; 0 x 0 without a device (logged once until one appears).
    void GetViewSize(int& width, int& height);
    // A camera sized to the view.
    CSmartPtr<CCamera> CreateCamera();
    // An orthographic projection, a full-view viewport and an identity model-view; the
    // model-view stack is selected afterwards.
    void SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
    // Pixel coordinates, origin at the bottom left: pushes the projection and sets one for the
    // view. End2D pops it and selects the model-view stack again.
    void Begin2D();
    void End2D();
    // Clears to opaque black around a round arena with the level vignette, otherwise to the
    // background colour.
    void Clear();
    // The indigo disc under a round arena with the level vignette (drawn at once).
    void DrawArenaBackground();
    // The frame as an image of the view size rounded up to multiples of 4: mode 1 grey
    // (PF_L8), 3 RGB, 4 RGBA; any other mode gives an empty handle.
    CSmartPtr<CImage> CaptureScreen(int mode);

    // ---- text ----
    // All text goes to the screen batcher, with a black drop shadow one pixel right and down
    // while "dropShadowAlpha" is above 0. Texts are drawn as they are: a text from the language
    // files goes through DrawText (or as the argument of "%ls"), never as a format.
    // At (x x view width, (1 - y) x view height): x and y are fractions of the view, y from the
    // top. At most `length` characters (-1: all).
    void DrawText(const CTTFont& font, int alignment, float x, float y, const wchar_t* text, int length = -1);
    // Formatted into at most 4095 characters (a longer or malformed result draws nothing).
    // Callers pass 0 for the reserved argument.
    void DrawTextF(const CTTFont& font, int alignment, int reserved, float x, float y, const wchar_t* format, ...);
    // Anchored at a world position of the frame's view, snapped to whole pixels.
    void DrawWorldTextF(const CTTFont& font, int alignment, float worldX, float worldY, const wchar_t* format, ...);
    // At pixel coordinates, origin at the bottom left.
    void DrawPixelTextF(const CTTFont& font, int alignment, float x, float y, const wchar_t* format, ...);
    void DrawPixelText(const CTTFont& font, int alignment, float x, float y, const wchar_t* text, int length = -1);
    // The screen batcher's colour.
    void SetScreenColor(const float rgba[4]);
    void SetScreenColorV(const float rgba[4]) { SetScreenColor(rgba); }
    void SetScreenColor4(float r, float g, float b, float a);
    // The screen batcher, in 2-D mode, when it holds anything.
    void FlushScreen();
    // The world batcher with the current matrices, when it holds anything.
    void FlushWorld();
    CBatcher& GetWorldBatcher() { return *m_WorldBatcher; }
    CBatcher& GetScreenBatcher() { return *m_ScreenBatcher; }
    const CBatcher& GetWorldBatcher() const { return *m_WorldBatcher; }
    const CBatcher& GetScreenBatcher() const { return *m_ScreenBatcher; }
    // Texturing on or off; the lower face is told only of a change.
    void EnableTexturing();
    void DisableTexturing();

    // ---- the parts of a frame: the world drawing, the heads-up display, the orbits, the
    // particles. Virtual, so that a test can watch the frame's order. ----
    // The star field is made again (at the next frame, when the view is known).
    virtual void InitStars();
    virtual void ResetOrbits();
    // One step of the orbit predictor; false when it has done enough for this frame.
    virtual bool PredictOrbitStep();
    // 0: everything; 1: plain stars; 2 and above (or below 0): no feeding glow, no particles.
    virtual void ApplyDetailLevel(int level);
    // Frame steps, in the order Render calls them (into the world batcher unless noted).
    // The predicted orbits, drawn at once.
    virtual void DrawOrbits();
    // Every visible blob, the player last.
    virtual void DrawBlobs();
    // The walls and the exit ring (the ring drawn at once).
    virtual void DrawLevelGeometry();
    virtual void DrawStars();
    // The level introduction's and the hint's cards, with the demonstration creature.
    virtual void DrawIntroScreen();
    // Every live system of the world's particles, with the alpha of the world's fade^(1/4).
    virtual void DrawParticles();
    // The gauges, the goal line and the messages over a level, and the music notices.
    virtual void DrawHUD();
    virtual void DrawLogo(float alpha, bool large);
    virtual void DrawTutorialCongrats();
    virtual void DrawTutorialBonus();
    // At a world point, with the size in world units.
    virtual void DrawAimArrow(float x, float y, float size);

    // ---- pieces of the world drawing and the overlays ----
    // One blob in the look of its kind and of its size relative to the player (its radius over
    // the player's), at the given opacity. A blob of no size draws nothing.
    void DrawBlob(const CBlob& blob, bool isPlayer, float relativeSize, float alpha);
    // The gauge of the player's mass against the goal's, into the world batcher in pixels.
    void DrawSizeGoal(float alpha);
    // Darkens the view (or a band of the given half width around its centre), drawn at once.
    void DrawDimmer(float alpha, bool narrow, float halfWidth);
    // The fade of the orbit display, 0..1.
    float GetOrbitAlpha() const { return m_OrbitAlpha; }
    const COrbitPredictor& GetOrbitPredictor() const { return *m_Orbits; }
    const CStarField& GetStarField() const { return *m_Stars; }
    // The demonstration creature's particle system, owned here (null when none).
    const CParticleSystemBase* GetDemoParticles() const { return m_DemoParticles.get(); }

    // ================================ lower face ================================

    // The fixed state of a new context: smooth shading, no dithering, nicest hints, alpha
    // blending enabled with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), texture environment MODULATE,
    // the background as clear colour, 2-D texturing enabled. Pack and unpack alignment 1.
    virtual void SetupDeviceState() = 0;
    virtual void SetColor(const float rgba[4]) = 0;
    void SetColorV(const float rgba[4]) { SetColor(rgba); }
    virtual void SetColor4(float r, float g, float b, float a) = 0;
    virtual void SetPointSize(float size) = 0;
    virtual void EnablePointSmooth() = 0;
    virtual void DisablePointSmooth() = 0;
    virtual void DrawPointI(int x, int y) = 0;
    virtual void DrawPoint(float x, float y) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void EnableLineSmooth() = 0;
    virtual void DisableLineSmooth() = 0;
    // Texturing off (through DisableTexturing), then one line.
    virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
    // Texturing off, then the closed outline (x, y+h), (x+w, y+h), (x+w, y), (x, y).
    virtual void DrawRectOutline(float x, float y, float width, float height) = 0;
    // Inside Begin/End.
    virtual void Vertex(const float point[3]) = 0;
    virtual void Begin(RenderPrimitive primitive) = 0;
    virtual void End() = 0;
    virtual void EnablePolygonSmooth() = 0;
    virtual void DisablePolygonSmooth() = 0;
    virtual void EnableColorArray() = 0;
    virtual void DisableColorArray() = 0;
    virtual void EnableTexCoordArray() = 0;
    virtual void DisableTexCoordArray() = 0;
    virtual void EnableVertexArray() = 0;
    virtual void DisableVertexArray() = 0;
    virtual void ColorPointer(int components, DataType type, int stride, const void* data) = 0;
    virtual void TexCoordPointer(int components, DataType type, int stride, const void* data) = 0;
    virtual void VertexPointer(int components, DataType type, int stride, const void* data) = 0;
    virtual void DrawArrays(RenderPrimitive primitive, int first, int count) = 0;
    // Returns the first index for DrawArrays (always 0).
    virtual int InterleavedArrays(ArrayFormat format, int stride, const void* data) = 0;
    virtual void SetBlend(BlendFactor source, BlendFactor destination) = 0;
    virtual void ClearColorBuffer(const float rgba[4]) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void EndFrame() {}
    virtual void SetMatrixStack(MatrixStack stack) = 0;
    virtual void LoadIdentity() = 0;
    // Column-major, as the GL takes them.
    virtual void LoadMatrix(const float m[16]) = 0;
    virtual void MultMatrix(const float m[16]) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Translate(float x, float y, float z) = 0;
    // By `degrees` about the axis (x, y, z).
    virtual void Rotate(float x, float y, float z, float degrees) = 0;
    // Uniform in x, y and z.
    virtual void Scale(float factor) = 0;
    virtual void SetRasterPos(float x, float y) = 0;
    virtual void GetRasterPos(float& x, float& y) = 0;
    virtual void EnableColorWrites() = 0;
    virtual void DisableColorWrites() = 0;
    virtual void EnableDepthWrites() = 0;
    virtual void DisableDepthWrites() = 0;
    virtual void EnableDepthTest() = 0;
    virtual void DisableDepthTest() = 0;

protected:
    // GL_TEXTURE_2D on or off; called only when the state changes.
    virtual void SetTexturing(bool on) = 0;
    // Reads width x height pixels from the bottom-left corner of the frame buffer into `out`,
    // rows tightly packed: components 1 is luminance (0.299 R + 0.587 G + 0.114 B), 3 RGB,
    // 4 RGBA. False when nothing could be read.
    virtual bool ReadPixels(int components, int width, int height, uint8_t* out) = 0;

private:
    // The zoom of the frame's view (1 without one).
    float Zoom() const;
    float WorldFade() const;
    // A square sprite of the texture into the world batcher's current group, less its empty
    // cells when it is big on screen.
    void AddSprite(CTexture& texture, float cx, float cy, float half, float degrees);
    void DrawWall(const ILevelGeom& wall, float thickness);
    void DrawExitRing();
    void DrawTimeWarpGauge();
    void DrawGoalLine(float hud);
    void DrawEndMessages(float hud);
    void DrawMusicNotices(float hud);
    void DrawTutorialPanel(const wchar_t* const* keys, const float* ys, int count, float promptY);
    void DrawCardLines(const ScriptElement& card, int firstLines);
    void DrawDemoCreature(const ScriptElement& card);
    void DropDemoParticles();
    void DrawTextAt(const CTTFont& font, int alignment, float x, float y, const wchar_t* text, int length);
    void DrawFormattedAt(const CTTFont& font, int alignment, float x, float y, const wchar_t* format, va_list args);
    void ViewSizeF(float& width, float& height);
    void DrawLevelVignette();
    void DrawScreenVignette();
    void DrawMenuWorldOverlays();
    void FeedFrameGraph();
    void DrawStats();
    void LendParticleLooks();
    bool IsRoundArenaWithVignette() const;
    // The square of background under a round arena with the level vignette (0: none).
    float ArenaBackgroundHalfSize() const;
    bool ArenaBackgroundCoversView() const;
    // The cells of a picture in a grid of that many cells a side, made once for each picture.
    const CAlphaCells& CellsOf(const CTexture& texture, int grid);

    std::unique_ptr<CBatcher> m_WorldBatcher;
    std::unique_ptr<CBatcher> m_ScreenBatcher;
    std::unique_ptr<FrameGraph> m_FrameGraph;
    CDavodavuva* m_World = nullptr;
    CWorldParticles* m_Particles = nullptr;
    std::unique_ptr<CParticleRendererSet> m_ParticleRenderers;
    const CGameView* m_View = nullptr;
    IFrameParts* m_Parts;
    float m_AnimTime = 0.0f;
    float m_StarClock = 0.0f;
    std::unique_ptr<CStarField> m_Stars;
    bool m_StarsWanted = true;
    std::unique_ptr<COrbitPredictor> m_Orbits;
    float m_OrbitAlpha = 1.0f;
    // The introduction's demonstration creature's cloud (drawing from a generator of its own)
    // and the blob it follows.
    CRandomGenerator m_DemoRandom;
    std::unique_ptr<CParticleSystemBase> m_DemoParticles;
    const CBlob* m_DemoBlob = nullptr;
    std::map<std::pair<const CTexture*, int>, CAlphaCells> m_Cells;
    // Per-frame warnings are logged once per level.
    bool m_LoggedUnknownWall = false;
    bool m_ShowStats = false;
    bool m_FullScreenLayersOnly = false;
    bool m_TexturingOn = false;
    bool m_LoggedNoDevice = false;
};
