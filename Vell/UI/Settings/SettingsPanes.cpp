#include "Vell/UI/Settings/SettingsPanes.h"

#include "Vell/UI/LocalizedText.h"
#include "Vell/UI/Settings/AboutSettingsPane.h"
#include "Vell/UI/Settings/DeveloperSettingsPane.h"
#include "Vell/UI/Settings/GeneralSettingsPane.h"

#include <QLabel>

namespace vell {

QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane, const SettingsPaneDependencies& dependencies) {
    if (!pane) return makeSettingsPanePlaceholder(pane);
    switch (*pane) {
    case SettingsNavigationIdentifier::general:
        return new GeneralSettingsPane({.settings = dependencies.general,
                                        .advancedSettings = dependencies.advanced,
                                        .loginItem = dependencies.loginItem,
                                        .fileAccess = dependencies.fileAccess,
                                        .host = dependencies.host});
    case SettingsNavigationIdentifier::developer:
        return new DeveloperSettingsPane(
            {.flags = dependencies.triggerFlags, .liveState = dependencies.liveState, .loop = dependencies.runLoop});
    case SettingsNavigationIdentifier::about:
        return new AboutSettingsPane({.updates = dependencies.updates,
                                      .workspace = dependencies.workspace,
                                      .pasteboard = dependencies.pasteboard,
                                      .host = dependencies.host,
                                      .bundle = dependencies.bundle,
                                      .constants = dependencies.constants,
                                      .mainLoop = dependencies.mainLoop});
    default:
        return makeSettingsPanePlaceholder(pane);
    }
}

QWidget* makeSettingsPanePlaceholder(std::optional<SettingsNavigationIdentifier> pane) {
    auto* placeholder = new QLabel(localizedText(pane ? title(*pane) : std::string_view("Simple Mode")));
    placeholder->setObjectName("settingsPanePlaceholder");
    placeholder->setAlignment(Qt::AlignCenter);
    return placeholder;
}

}  // namespace vell
