#pragma once

#include "Platform/StatusBar/StatusItemButton.h"

#include <optional>

namespace vell {

class StatusItem;

// What this program last wrote to one status item, so that writing the same again makes no call to the bar and no
// write reads the item first. Nothing is known of a new item: each first write goes through, and the button to
// change starts as the empty one a new status item has. Main thread only.
class StatusItemWrites {
public:
    explicit StatusItemWrites(StatusItem& item) : item_(item) {}
    StatusItemWrites(const StatusItemWrites&) = delete;
    StatusItemWrites& operator=(const StatusItemWrites&) = delete;

    // The button as last written.
    StatusItemButton button() const { return button_.value_or(StatusItemButton{}); }
    void setButton(const StatusItemButton& button);
    void setVisible(bool visible);
    // The bar showed the item or took it out on its own, as when the person drags it off: that is what stands now.
    void noteVisible(bool visible) { visible_ = visible; }
    void setLength(double length);
    void setWidthConstraintActive(bool active);
    void setContentWidth(double width);

private:
    StatusItem& item_;
    std::optional<StatusItemButton> button_;
    std::optional<bool> visible_;
    std::optional<double> length_;
    std::optional<bool> widthConstraintActive_;
    std::optional<double> contentWidth_;
};

}  // namespace vell
