#include "Vell/UI/Settings/SettingsPanes.h"

#include "Vell/UI/LocalizedText.h"
#include "Vell/UI/Settings/GeneralSettingsPane.h"

#include <QLabel>

namespace vell {

QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane, const SettingsPaneMakers& makers) {
    if (pane) {
        if (const auto maker = makers.find(*pane); maker != makers.end()) return maker->second();
    }
    auto* placeholder = new QLabel(localizedText(pane ? title(*pane) : std::string_view("Simple Mode")));
    placeholder->setObjectName("settingsPanePlaceholder");
    placeholder->setAlignment(Qt::AlignCenter);
    return placeholder;
}

}  // namespace vell
