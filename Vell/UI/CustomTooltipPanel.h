#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Vell/Foundation/RegisteredWindow.h"

#include <functional>
#include <optional>
#include <string>

namespace vell {

// The application's one tooltip: a small panel with a label, shown below a point by whoever owns it for the
// moment (the menu bar's hover, say) and hidden by that owner, or by its watchdog 10 s after it was last shown,
// should its owner never hide it. It stands at the pop-up-menu level, above the menu bar and its items (status
// level) and every panel of the application, and lets clicks through to what is under it. Each platform binding
// has its own (PlatformBinding::scoped). Main thread only.
//
// Typical use:
//     CustomTooltipPanel::shared().show("Hidden section", screen, "menuBar", anchor);
//     CustomTooltipPanel::shared().hide("menuBar");
class CustomTooltipPanel {
public:
    // The size a text needs in the panel's label.
    using TextMeasure = std::function<Size(std::string_view text)>;

    static constexpr Duration kHideWatchdogDelay = std::chrono::seconds(10);
    // Around the label's text.
    static constexpr Size kPadding{12, 4};
    // Kept between the panel and the edges of its screen's visible frame.
    static constexpr double kScreenMargin = 2;

    // Measures with the tooltip font (LabelSize.h).
    CustomTooltipPanel();
    explicit CustomTooltipPanel(TextMeasure measure);
    CustomTooltipPanel(const CustomTooltipPanel&) = delete;
    CustomTooltipPanel& operator=(const CustomTooltipPanel&) = delete;

    static CustomTooltipPanel& shared();

    // Shows `text` horizontally centred on `anchor` (AppKit's global space) and below it, inside the visible
    // frame of a screen whose frame holds the anchor (`screen` when it does), whether or not the application is
    // active; records `owner` and restarts the watchdog. When no screen holds the anchor it hides instead.
    void show(const std::string& text, const Screen& screen, std::string owner, Point anchor);
    // Hides the panel when `owner` is none or the current owner; otherwise does nothing.
    void hide(std::optional<std::string> owner);

    std::optional<std::string> currentOwner() const { return currentOwner_; }
    bool isShown() const { return window_.isVisible(); }
    const std::string& text() const { return text_; }
    // In AppKit's global space; kept once hidden.
    Rect frame() const { return window_.frame(); }
    const RegisteredWindow& window() const { return window_; }

private:
    static Task<void> hideWhenForgotten(CustomTooltipPanel* panel);
    void dismiss();

    const TextMeasure measure_;
    RegisteredWindow window_;
    std::string text_;
    std::optional<std::string> currentOwner_;
    TaskHandle<void> hideWatchdog_;
};

}  // namespace vell
