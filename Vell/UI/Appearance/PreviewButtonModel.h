#pragma once

#include "Vell/Vocabulary/SystemAppearance.h"

namespace vell {

class MenuBarAppearanceManager;

// The button that shows one mode of the appearance on the menu bar while it is held: a press puts a copy of
// that mode of the configuration in force into the manager's preview, a release clears it, and only changes of
// the pressed state act. A button that goes away while held clears the preview too, or the overlays would keep
// drawing the mode the person let go of. The manager must outlive it. Main thread only.
class PreviewButtonModel {
public:
    static constexpr char kTitle[] = "Hold to Preview";
    static constexpr double kPressedOpacity = 0.7;
    static constexpr double kHorizontalPadding = 10;
    static constexpr double kVerticalPadding = 3;

    PreviewButtonModel(MenuBarAppearanceManager& manager, SystemAppearance appearance);
    ~PreviewButtonModel();
    PreviewButtonModel(const PreviewButtonModel&) = delete;
    PreviewButtonModel& operator=(const PreviewButtonModel&) = delete;

    SystemAppearance appearance() const { return appearance_; }
    bool isPressed() const { return isPressed_; }
    void setPressed(bool pressed);
    double opacity() const { return isPressed_ ? kPressedOpacity : 1.0; }

private:
    MenuBarAppearanceManager& manager_;
    const SystemAppearance appearance_;
    bool isPressed_ = false;
};

}  // namespace vell
