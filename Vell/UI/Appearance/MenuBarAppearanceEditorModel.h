#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/UI/Kit/SettingsWarningNotice.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class Host;
class MenuBarAppearanceManager;
class Workspace;

// Where the appearance editor is shown: a page of the settings window, or the popover from the menu bar.
enum class MenuBarAppearanceEditorLocation { settings, panel };

// The appearance editor's form items, in their order.
enum class MenuBarAppearanceEditorItem { tip, mode, background, shape, shapeEditors, vellBar, warnings, perSpace };

// What the editor reads besides the appearance manager: the host for the appearance, the workspace that opens the
// system settings, the menu-bar manager's word that the system hides the menu bar automatically, and whether the
// secondary context menu is on. Each must outlive the editor.
struct MenuBarAppearanceEditorSources {
    MenuBarAppearanceManager& manager;
    Host& host;
    Workspace& workspace;
    const Observable<bool>& isMenuBarHiddenBySystemUserDefaults;
    std::function<bool()> isSecondaryContextMenuEnabled;
};

// The appearance editor's rules: it reads the configuration in force on the active Space and writes each change
// through the manager's edited configuration (the active Space's override while it has one, else the shared
// configuration); which items show by location, automatic hiding and configuration; the title, Done and Reset;
// the reset confirmation, which writes the default; the warnings; and the per-Space override. Every rule reads the
// sources as they are now. Main thread only.
class MenuBarAppearanceEditorModel {
public:
    using Configuration = MenuBarAppearanceConfigurationV2;

    static constexpr char kTitle[] = "Menu Bar Appearance";
    static constexpr char kTip[] =
        "Tip: You can also edit these settings by right-clicking in an empty area of the menu bar.";
    static constexpr char kAccessibilityDisplaySettingsURL[] =
        "x-apple.systempreferences:com.apple.Accessibility-Settings.extension?Seeing_Display";

    // `onDone` may be empty: Done then runs `dismissWindow`.
    MenuBarAppearanceEditorModel(MenuBarAppearanceEditorSources sources, MenuBarAppearanceEditorLocation location,
                                 std::function<void()> onDone, std::function<void()> dismissWindow);

    // Reads the configuration in force; writes through the manager's edited configuration.
    ViewBinding<Configuration> editedConfiguration() const;
    MenuBarAppearanceEditorLocation location() const { return location_; }

    std::optional<std::string> title() const;
    bool showsDone() const { return location_ == MenuBarAppearanceEditorLocation::panel; }
    void done() const;
    // While the system hides the menu bar automatically: the message that stands for the whole form.
    std::optional<std::string> hiddenMenuBarMessage() const;
    // None while the message shows.
    std::vector<MenuBarAppearanceEditorItem> items() const;
    bool showsInsetToggle() const;
    bool showsReset() const;

    // The reset confirmation: asked for by Reset, answered by the person; "Reset" writes the default.
    bool isResetPromptPresented() const { return isResetPromptPresented_; }
    void requestReset() { isResetPromptPresented_ = true; }
    void answerResetPrompt(bool confirmed);

    // The warnings while the mode in force tints, shapes or has a background: the reduce-transparency warning
    // (while that setting is on) first, then the note about the system's menu-bar background.
    std::vector<SettingsWarningNotice> warnings() const;
    static SettingsWarningNotice tipNotice();
    // Opens the Display page of the Accessibility settings.
    void openAccessibilitySettings() const;

    // The per-Space section: what the active Space uses, the one button for it and its action, and, while any
    // Space has an override, the count beside "Remove All".
    std::string spaceStatusText() const;
    std::string spaceButtonTitle() const;
    void spaceButtonAction() const;
    std::optional<std::string> overridesCountText() const;
    void removeAllOverrides() const;

private:
    Configuration inForce() const;

    MenuBarAppearanceEditorSources sources_;
    const MenuBarAppearanceEditorLocation location_;
    std::function<void()> onDone_;
    std::function<void()> dismissWindow_;
    bool isResetPromptPresented_ = false;
};

}  // namespace vell
