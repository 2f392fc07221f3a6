#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

namespace vell {

// The Zel bar's Qt window: a clear, shadowed, borderless panel at the main-menu level plus one, on the active
// Space and beside full-screen windows, out of window cycling, that shows without activating the application,
// takes a click at once while another application is active and moves with a drag of its background
// (WidgetWindowTraits.h). It holds one content at its
// top-left corner and tells its owner after each layout of the content, and whenever it moves, comes or goes.
// Main thread only.
class ZelBarPanelWindow final : public QWidget {
public:
    struct Hooks {
        std::function<void()> contentLaidOut;
        std::function<void()> movedOrShown;
    };

    static constexpr int kLevel = 25;
    // Moves to the active Space, stationary, out of cycling, beside full-screen windows.
    static constexpr std::uint64_t kCollectionBehavior = 338;

    ZelBarPanelWindow(const std::string& title, Hooks hooks);

    // Replaces the content; the old one goes once the event under way is over, as it may be its own. None
    // removes it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Hooks hooks_;
    QPointer<QWidget> content_;
};

}  // namespace vell
