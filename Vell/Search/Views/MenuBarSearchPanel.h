#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Events/Event.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Input/EventMonitor.h"
#include "Vell/Search/SearchPanel.h"

#include <memory>
#include <optional>

class QWidget;

namespace vell {

class AppNavigationState;
class Platform;
class MenuBarSearchContentView;
class SearchPanelWindow;
class WindowCapture;

// The floating panel in which the person searches the menu-bar items: opened on a screen, where it last was on
// that display (the position is kept per display in the standard defaults, "MenuBarSearchPanelFrame_" and the
// display's UUID) or centred, closed when the person turns elsewhere (a press outside it, another window taking
// the keys, a change of Space or of the screens), with the few keys of its own: Escape, Command-E (rename the
// selected item) and Command-comma (the settings). It keeps the items' custom names. Its window is a Qt window,
// made at the first show, which the window layer shows on the window server (Vell/Windowing). Main thread only.
class MenuBarSearchPanel final : public SearchPanel {
public:
    // The content's size, whatever the panel's.
    static constexpr Size kContentSize{600, 400};
    static constexpr double kCornerRadius = 16;
    // A press outside within this time of an item move leaves the panel open.
    static constexpr Duration kMoveGrace = std::chrono::seconds(1);

    // The navigation state, the platform (bound to the process, for the window layer) and the capture the model
    // samples the menu bar with must outlive the panel.
    MenuBarSearchPanel(AppNavigationState& navigation, Platform& platform, WindowCapture& windowCapture);
    ~MenuBarSearchPanel() override;

    // Its observers: the appearance it follows at once and after each switch; a change of Space or of the screens
    // closes it.
    void setUp(SearchPanelHost& host) override;
    void show(std::optional<Screen> screen) override;
    // Keeps the query only while "RememberSearchQuery" is on; forgets the display names.
    void close() override;
    // The application comes forward with the regular policy.
    void closeAndOpenSettings() override;
    // `work` is what follows the choice of a row.
    void closeAndThen(Task<void> work) override;
    Task<void> untilInvisible(Duration timeLimit) const override;
    // What Escape does (SearchPanelKeys.h).
    void cancelOperation();

    // The monitors' handlers: an answer of none swallows the key.
    std::optional<Event> handleKeyDown(const Event& event);
    void handleMouseDown(const Event& event);

    void beginItemRename() override;
    // Forgets the display names too, so that every row reads its name again.
    void commitItemRename() override;
    void endItemRename() override;
    std::optional<MenuBarItem> menuBarItem(const MenuBarSearchItemID& row) const override;

    // Stores the open panel's position for the display of the screen it is on (the first whose visible frame
    // meets it, else the one given); nothing while closed or for a display without a UUID.
    void saveFrame(const Screen& screen) const;
    // The stored position for the screen's display; none without a UUID, an entry or a rectangle in it.
    std::optional<Rect> savedFrame(const Screen& screen) const;

    void applicationWillTerminate() const override;

    bool isVisible() const;
    // None before the first show.
    QWidget* window() const;
    // In AppKit's global space; the last frame once closed.
    Rect frame() const { return frame_; }

private:
    double primaryScreenHeight() const;
    // The settings key of the screen's display; none without a UUID.
    std::optional<std::string> frameKey(const Screen& screen) const;
    void makeWindow();
    void followAppearance();
    void placeWindow();
    void removeContent();
    void startMonitors();
    // Command-E's rename, on a later turn.
    Task<void> beginItemRenameBehindPendingKeys();

    AppNavigationState& navigation_;
    Platform& platform_;
    SearchPanelHost* host_ = nullptr;
    SubscriptionSet cancellables_;
    // The open-time steps, which a close or the next showing cancels.
    TaskHandle<bool> preparation_;
    std::optional<EventMonitor> mouseDownMonitor_;
    std::optional<EventMonitor> keyDownMonitor_;
    std::unique_ptr<SearchPanelWindow> window_;
    MenuBarSearchContentView* content_ = nullptr;
    Rect frame_;
    const DiagLog diagLog_{"MenuBarSearchPanel"};
    // The open-time logs, each once its steps are through.
    TaskSet openedLogs_;
    TaskSet laterWork_;
};

}  // namespace vell
