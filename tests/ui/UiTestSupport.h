#pragma once
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "ui/Controls.h"

namespace tarvo_test {

// A game of its own (CGameFixture) with the menus' drawing at hand: a recording renderer, a
// fake render device of 1280 x 720, the fonts and pictures of the built game folder loaded into
// the resource store (once a process), and the shipped English texts.
class CUiFixture : public CGameFixture {
protected:
    CUiFixture();
    ~CUiFixture() override;

    // Sets the fake device's view size.
    void SetView(int width, int height);
    // The characters of every glyph quad the screen batcher holds, group by group, read back
    // through the font's glyph textures. Groups are made at a glyph's first use, so a text of
    // distinct characters reads back in order.
    std::wstring PendingText(int font) const;
    // The command text the controller's buffer holds.
    std::string Queued() const { return m_Controller->GetText().ToUtf8(); }

    // Before the device: loading makes a device of its own, which would replace this one.
    bool m_StoreLoaded;
    CRecordingRenderer m_Renderer;
    CScopedFakeDevice m_Device{1280, 720};
};

// Pointer input for a control set, in window coordinates (y downward).
void ClickAt(CControlSet& set, int x, int y);

// Loads the store's fonts and pictures from the built game folder, once a process; true.
bool LoadStoreOnce();

} // namespace tarvo_test
