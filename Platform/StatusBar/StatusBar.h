#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/StatusBar/StatusItem.h"

#include <memory>

namespace vell {

// The bar laid its items out anew: some item's window moved, resized, appeared or went.
struct StatusBarLayoutChange {};

// The system status bar.
class StatusBar {
public:
    virtual ~StatusBar() = default;

    // A new item, its button empty, at the left end of the bar, or where its autosave name's stored position puts it
    // once named.
    virtual std::unique_ptr<StatusItem> statusItem(double length) = 0;
    // Takes the item off the bar. The bar forgets its stored position.
    virtual void removeStatusItem(StatusItem& item) = 0;
    // The bar's height on a display without a notch.
    virtual double thickness() = 0;
    // The windows of this application's items whose occlusion state changed, on the main run loop.
    virtual Publisher<WindowID> windowOcclusionChanges() = 0;
    // Every new layout of the bar, on the main run loop; the windows' frames are read afresh then.
    virtual Publisher<StatusBarLayoutChange> layoutChanges() = 0;
};

}  // namespace vell
