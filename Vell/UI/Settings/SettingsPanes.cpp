/*
 * Builds a pane's view with the maker registered for it, or else a centred label.
 */
#include "Vell/UI/Settings/SettingsPanes.h"

#include "Vell/UI/Kit/LocalizedText.h"

#include <QLabel>

namespace vell {

QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane, const SettingsPaneMakers& makers) {
    if (const auto maker = makers.find(pane); maker != makers.end()) return maker->second();
    // Made without a parent, so the caller must put it in a layout or delete it.
    auto* placeholder = new QLabel(localizedText(pane ? title(*pane) : std::string_view("Simple Mode")));
    placeholder->setObjectName("settingsPanePlaceholder");
    placeholder->setAlignment(Qt::AlignCenter);
    return placeholder;
}

}  // namespace vell
