#pragma once

#include "Vell/MenuBar/MenuBarEditors.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorPanel.h"
#include "Vell/UI/Layout/MenuBarLayoutEditorPanel.h"

namespace vell {

// The menu bar's editors as popovers: each shown on the screen given and closed by its own Done, set up once by
// the application's set-up through the panel it reads. Main thread only.
class MenuBarEditorPanels final : public MenuBarEditors {
public:
    MenuBarAppearanceEditorPanel& appearance() { return appearance_; }
    MenuBarLayoutEditorPanel& layout() { return layout_; }

    void showAppearanceEditor(const Screen& screen) override {
        appearance_.show(screen, [this] { appearance_.close(); });
    }
    void showLayoutEditor(const Screen& screen) override {
        layout_.show(screen, [this] { layout_.close(); });
    }

private:
    MenuBarAppearanceEditorPanel appearance_;
    MenuBarLayoutEditorPanel layout_;
};

}  // namespace vell
