#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Vell/Input/HIDEvents/TooltipDisplay.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace vell {

class Host;

// The application's one tooltip: a small capsule with a line of text, shown below a point by whoever owns it for
// the moment (the menu bar's hover, a view's controller) and hidden by that owner or by anyone who names none, or by
// its watchdog 10 s after it was last shown, should nobody hide it. It stands just above the menu bar and its items
// (main-menu level plus 2), never takes the mouse or activates the application, and is a Qt window like the others,
// which the window layer shows on the window server (Vell/Windowing). Each platform binding has its own
// (PlatformBinding::scoped); its window is made at the first show, which needs the process's QApplication. The
// application hands it to the HID event manager as the display of the menu bar's tooltips. Main thread only.
//
// Typical use:
//     CustomTooltipPanel::shared().show("Hidden section", anchor, screens.screens(), screen, "menuBar");
//     CustomTooltipPanel::shared().hide("menuBar");
class CustomTooltipPanel final : public TooltipDisplay {
public:
    // The size a text needs in the panel's label.
    using TextMeasure = std::function<Size(std::string_view text)>;

    static constexpr Duration kHideWatchdogDelay = std::chrono::seconds(10);
    static constexpr WindowLevel kLevel = windowLevels::mainMenu + 2;
    // Around the label's text: 6 points left and right, 2 above and below.
    static constexpr Size kPadding{12, 4};
    // Between the anchor and the panel's top edge.
    static constexpr double kGapBelowAnchor = 18;
    // Kept between the panel and the edges of its screen's visible frame.
    static constexpr double kScreenMargin = 2;

    // Measures with the tooltip font (LabelSize.h).
    CustomTooltipPanel();
    explicit CustomTooltipPanel(TextMeasure measure);
    ~CustomTooltipPanel();
    CustomTooltipPanel(const CustomTooltipPanel&) = delete;
    CustomTooltipPanel& operator=(const CustomTooltipPanel&) = delete;

    static CustomTooltipPanel& shared();

    // The panel takes the colours of the system's appearance from now on, as the application's windows do, at each
    // switch of it; before, those of the light one. The host must outlive the panel.
    void followAppearance(Host& host);

    // Shows `text` horizontally centred on `anchor` (AppKit's global space), its top edge 18 points below it,
    // inside the visible frame of one of `screens` (the displays as they are, the primary one first) whose frame
    // holds the anchor (the one whose frame equals `screen`'s, when there is one), whether or not the application
    // is active; records `owner` and restarts the watchdog. When no screen holds the anchor it hides instead.
    void show(const std::string& text, Point anchor, const std::vector<Screen>& screens,
              const std::optional<Screen>& screen, std::optional<std::string> owner) override;
    // Hides the panel when `owner` is none, when nobody owns it, or when `owner` does; otherwise does nothing.
    void hide(const std::optional<std::string>& owner) override;

    const std::optional<std::string>& currentOwner() const { return currentOwner_; }
    bool isShown() const;
    const std::string& text() const { return text_; }
    // In AppKit's global space, exact (the window's frame is in whole points); kept once hidden.
    Rect frame() const { return frame_; }

private:
    static Task<void> hideWhenForgotten(CustomTooltipPanel* panel);
    void makeWindow();
    void dismiss();

    const TextMeasure measure_;
    Host* host_ = nullptr;
    std::unique_ptr<QWidget> window_;
    QLabel* label_ = nullptr;
    std::string text_;
    Rect frame_;
    std::optional<std::string> currentOwner_;
    TaskHandle<void> hideWatchdog_;
};

}  // namespace vell
