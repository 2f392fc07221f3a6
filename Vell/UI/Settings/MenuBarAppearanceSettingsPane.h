#pragma once

#include "Vell/UI/Appearance/MenuBarAppearanceEditorModel.h"

#include <QWidget>

#include <functional>

namespace vell {

class ColorPanel;
class EventSystem;
class MenuBarAppearanceEditor;

// What the Appearance pane's editor works with, all of which outlive it: what the editor reads besides the
// appearance manager, the person's input for its gradient pickers, and the shared colour panel, asked for when the
// pane is made.
struct MenuBarAppearanceSettingsPaneDependencies {
    MenuBarAppearanceEditorSources sources;
    EventSystem& events;
    std::function<ColorPanel&()> colorPanel;
};

// The Appearance pane: the appearance editor in its settings place and nothing else, editing the one appearance
// manager the editor's popover edits too, so each shows the other's changes. The editor's own state (an open reset
// confirmation) lives as long as the pane. Main thread only.
class MenuBarAppearanceSettingsPane final : public QWidget {
public:
    explicit MenuBarAppearanceSettingsPane(const MenuBarAppearanceSettingsPaneDependencies& dependencies,
                                           QWidget* parent = nullptr);

    MenuBarAppearanceEditor& editor() const { return *editor_; }

private:
    MenuBarAppearanceEditor* editor_;
};

}  // namespace vell
