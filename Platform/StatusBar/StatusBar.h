#pragma once

#include "Platform/StatusBar/StatusItem.h"

#include <memory>

namespace vell {

// The system status bar.
class StatusBar {
public:
    virtual ~StatusBar() = default;

    // A new item at the left end of the bar, or where its autosave name's stored position puts it once named.
    virtual std::unique_ptr<StatusItem> statusItem(double length) = 0;
    // Takes the item off the bar. The bar forgets its stored position.
    virtual void removeStatusItem(StatusItem& item) = 0;
    // The bar's height on a display without a notch.
    virtual double thickness() = 0;
};

}  // namespace vell
