#pragma once

#include "Vell/Foundation/MemberBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/UI/Appearance/ApplicationAppearanceWatch.h"

namespace vell {

// A titled editor of the light or the dark mode of a whole configuration: the mode it binds, and the preview
// button only while the system shows the other mode, following each switch. The host must outlive it. Main
// thread only.
class MenuBarLabeledModeModel {
public:
    MenuBarLabeledModeModel(ViewBinding<MenuBarAppearanceConfigurationV2> configuration, SystemAppearance appearance,
                            Host& host);

    SystemAppearance appearance() const { return appearance_; }
    const ViewBinding<MenuBarAppearanceConfigurationV2>& configuration() const { return configuration_; }
    ViewBinding<MenuBarAppearancePartialConfiguration> mode() const;
    bool showsPreviewButton() const { return watch_.current.get() != appearance_; }
    // The appearance now, then each switch of the system between light and dark.
    Publisher<SystemAppearance> appearanceSwitches() const { return watch_.current.publisher(); }

private:
    ViewBinding<MenuBarAppearanceConfigurationV2> configuration_;
    const SystemAppearance appearance_;
    ApplicationAppearanceWatch watch_;
};

}  // namespace vell
