/*
 * Fills a settings pane with the appearance editor, edge to edge.
 */
#include "Vell/UI/Settings/MenuBarAppearanceSettingsPane.h"

#include "Vell/UI/Appearance/MenuBarAppearanceEditor.h"

#include <QVBoxLayout>

namespace vell {

// colorPanel is called once, while the editor is being made, so the function must be set and able
// to give its panel by then.
MenuBarAppearanceSettingsPane::MenuBarAppearanceSettingsPane(
    const MenuBarAppearanceSettingsPaneDependencies& dependencies, QWidget* parent)
    : QWidget(parent),
      editor_(new MenuBarAppearanceEditor(
          dependencies.sources, MenuBarAppearanceEditorLocation::settings, {},
          {dependencies.sources.manager, dependencies.sources.host, dependencies.events, dependencies.colorPanel()})) {
    setObjectName("menuBarAppearanceSettingsPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
}

}  // namespace vell
