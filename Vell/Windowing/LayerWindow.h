#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Executor.h"
#include "Vell/Foundation/RegisteredWindow.h"
#include "Vell/Windowing/WidgetPixels.h"

#include <QRect>
#include <QRegion>

#include <optional>

class QWidget;

namespace vell {

class Screens;
class WindowServer;

// One of the application's Qt windows as the window server has it: ordered in at the widget's frame with the
// traits it shows with (WidgetWindowTraits.h) while it is shown, moved and resized with it, ordered out when it
// hides; gone with it at once. What the widget did in one turn of the main loop reaches the window server at the
// turn's end, as a Mac's window server commits a transaction: a window shown and hidden again within one turn is
// never ordered in, one hidden and shown again stays where it is, unless it asked to be ordered out and in again
// (reorderWindow); a shown window takes a new level, shadow, background blur or alpha value at the turn's end too. After it paints, what it shows, at the backing
// scale of its display among `screens`, becomes its image: only when that changed, and at most once a frame
// interval. Its timers run on `executor`. Main thread only.
class LayerWindow {
public:
    static constexpr Duration kFrameInterval = std::chrono::nanoseconds(1'000'000'000 / 60);

    LayerWindow(QWidget& widget, WindowServer& windowServer, Screens& screens, Executor& executor);
    ~LayerWindow();
    LayerWindow(const LayerWindow&) = delete;
    LayerWindow& operator=(const LayerWindow&) = delete;

    // The widget was shown or hidden, moved or resized.
    void changed();
    // The widget or one of its children painted `region` (the window's coordinates), not for this window's own
    // drawing of its image.
    void painted(const QRegion& region);
    // The widget's title changed.
    void retitled();
    // The window becomes the window server's key window.
    void madeKey();
    // The window takes the largest frame it may on the display holding its middle (that display's visible frame,
    // within the widget's minimum and maximum sizes); when it stands at that frame already, it goes back to the one
    // it had before zooming.
    void zoom();

    QWidget& widget() const { return widget_; }
    // The window server's number while the window is shown; 0 otherwise.
    WindowID windowNumber() const { return registered_ ? registered_->windowNumber() : 0; }
    const OwnWindowTraits* traits() const { return registered_ ? &registered_->traits() : nullptr; }

private:
    // The window server takes the widget's visibility and frame as they are now.
    void commit();
    void takeTraits(const OwnWindowTraits& traits);
    void scheduleImage();
    void sendImage();
    // The window server takes the whole image, or the part of `drawn` (laid at `at`) that changed; false when it
    // refused or nothing changed.
    bool sendWhole(WidgetPixels drawn);
    bool sendChange(const WidgetPixels& drawn, const PixelRect& at);
    Rect bounds() const;
    QRect largestFrame() const;
    double backingScale() const;

    QWidget& widget_;
    WindowServer& windowServer_;
    Screens& screens_;
    Executor& executor_;
    std::optional<RegisteredWindow> registered_;
    // What the window server shows of the window, to leave out an image that has not changed.
    WidgetPixels sentPixels_;
    // What the widgets painted since the last image, in the window's coordinates.
    QRegion damage_;
    std::optional<ContinuousInstant> lastSent_;
    TimerId commitTimer_ = 0;
    TimerId imageTimer_ = 0;
    bool isDrawing_ = false;
    bool keyOnCommit_ = false;  // made key before the window server had it
    std::uint64_t reorderings_ = 0;  // the widget's reorderings the window server has taken
    std::optional<QRect> unzoomedFrame_;  // the frame before the window zoomed, while it is zoomed
};

}  // namespace vell
