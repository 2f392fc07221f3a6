#pragma once

#include "Platform/Concurrency/TaskHandle.h"

#include <QPointer>
#include <QWidget>

#include <string>

namespace vell {

class Screens;

// Shows the shared tooltip panel (CustomTooltipPanel.h) for one view: below the middle of its bottom edge, after
// a delay, as an owner of its own, so that it hides only its own tooltip. The view is held weakly; a pending show
// ends with `cancel`, a new schedule or the controller's end. Main thread only.
//
//     CustomTooltipController tooltip(itemView, "Wi-Fi", platform.screens());
//     tooltip.scheduleShow(0.5);   // the pointer entered
//     tooltip.cancel();            // it left, or the item is pressed
class CustomTooltipController {
public:
    // The screens are those the view's window is shown on; they must outlive the controller.
    CustomTooltipController(QWidget& view, std::string text, Screens& screens);
    CustomTooltipController(const CustomTooltipController&) = delete;
    CustomTooltipController& operator=(const CustomTooltipController&) = delete;

    // Hides this controller's tooltip, then shows it after `delay` seconds; at once for a delay of 0 or less.
    void scheduleShow(double delay);
    // Ends a pending show and hides the tooltip if this controller's is shown.
    void cancel();
    // Shows the tooltip now, unless the view is gone or in no window (it has no parent).
    void show();

    // What the tooltip says; the owning view may change it at any time.
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // The owner the panel knows this controller by, its own.
    const std::string& id() const { return id_; }

private:
    Task<void> showLater(double delay);

    TaskHandle<void> timer_;
    QPointer<QWidget> view_;
    Screens& screens_;
    const std::string id_;
    std::string text_;
};

}  // namespace vell
