#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Graphics/NSBezierPath.h"
#include "Platform/Screens/Screen.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/WallpaperPalette.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vell {

class GlassEffectView;
class MenuBarOverlayPanel;
struct MenuBarOverlayHost;

// What an overlay panel shows: the menu bar's appearance drawn over its screen's menu bar. It keeps its own copies
// of what it draws — the configuration in force, the preview, its display's average colour and wallpaper palette
// and menu-bar item windows — follows them from the moment it enters a panel, and redraws at each change and at
// each switch of the application's appearance. While an item is dragged it fades out. A glass tint is a glass
// view masked to the shape above the drawing; a glass background is a glass view behind the whole view, which
// then lies in a container that stands as the panel's content. Main thread only.
class MenuBarOverlayPanelContentView : public QWidget {
public:
    // How often the item windows are read again after the application menus change, and how many readings it
    // takes at most, and how many steady ones end it.
    static constexpr Duration kItemWindowsCheckInterval = std::chrono::milliseconds(100);
    static constexpr int kItemWindowsMaxChecks = 10;
    static constexpr int kItemWindowsSteadyChecks = 3;

    explicit MenuBarOverlayPanelContentView(QWidget* parent = nullptr);
    ~MenuBarOverlayPanelContentView() override;

    // The appearance manager's configuration in force, assigned at each of its values, equal or not.
    Observable<MenuBarAppearanceConfigurationV2> fullConfiguration{
        MenuBarAppearanceConfigurationV2::defaultConfiguration(), Notify::always};
    // The manager's preview, assigned only when it differs from the last one assigned.
    Observable<std::optional<MenuBarAppearancePartialConfiguration>> previewConfiguration{std::nullopt,
                                                                                          Notify::always};
    Observable<std::optional<MenuBarAverageColorInfo>> averageColorInfo{std::nullopt, Notify::always};
    Observable<std::optional<WallpaperPalette>> wallpaperPalette{std::nullopt, Notify::always};

    // Sets the view up for the window it is now in: follows what it draws from the panel's host while the window is
    // an overlay panel's, and its own copies in any window. Runs on the turn after the view changes parent.
    void viewDidMoveToWindow();
    // Ends the item-window confirmation and reads the display's item windows afresh (none outside a panel).
    void refreshCachedItemWindows();
    // Reads the screen's item windows until their total width settles, redrawing at each change.
    void scheduleItemWindowsConfirmation(const Screen& screen);
    // The preview while the appearance manager has one, else the configuration's mode in force now.
    MenuBarAppearancePartialConfiguration drawingConfiguration() const;
    // Installs, restyles or removes the glass behind the view.
    void updateBackgroundGlass();

    const std::vector<WindowInfo>& cachedItemWindows() const { return cachedItemWindows_; }
    // The shape of the last complete drawing pass.
    const std::optional<NSBezierPath>& shapePath() const { return shapePath_; }
    bool isBackgroundGlassActive() const { return isBackgroundGlassActive_; }
    // 0 while a menu-bar item is dragged, 1 otherwise.
    double alphaValue() const { return alphaValue_; }
    // The tint glass; none until a pass asked for it.
    const GlassEffectView* tintGlassView() const { return tintGlassView_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The panel whose window holds the view, with its host; none outside one or once the application is gone.
    MenuBarOverlayPanel* overlayPanel() const;
    std::shared_ptr<const MenuBarOverlayHost> overlayHost() const;
    void startObservations(MenuBarOverlayPanel& panel, const MenuBarOverlayHost& host);
    // Keeps `entry` the display's value among those by display, while the view is in a panel.
    template <class Value>
    void followDisplayEntry(SubscriptionSet& observations, const Observable<std::map<DisplayID, Value>>* byDisplay,
                            DisplayID display, Observable<std::optional<Value>>& entry);
    void subscribeToPanel(MenuBarOverlayPanel& panel, const MenuBarOverlayHost& host, SubscriptionSet& subscriptions);
    std::vector<WindowInfo> itemWindowsOf(const Screen& screen) const;
    void publishItemWindows(std::vector<WindowInfo> windows);
    void checkItemWindows(const Screen& screen);
    void cancelItemWindowsConfirmation();
    void setAlphaValue(double alpha);
    // Tint glass (MenuBarOverlayPanelContentView+Glass.cpp).
    void updateTintGlass();
    GlassEffectView& tintGlass();
    void installBackgroundGlass(MenuBarOverlayPanel& panel);
    void removeBackgroundGlass(MenuBarOverlayPanel& panel);

    std::vector<WindowInfo> cachedItemWindows_;
    std::optional<NSBezierPath> shapePath_;
    GlassEffectView* tintGlassView_ = nullptr;  // a child of the view once made
    bool isTintGlassInstalled_ = false;
    bool isBackgroundGlassActive_ = false;
    double alphaValue_ = 1;
    // What the observations last handed on.
    std::optional<MenuBarAppearancePartialConfiguration> lastPreview_;
    std::optional<bool> lastDragging_;
    // The item-window confirmation under way.
    struct ItemWindowsConfirmation {
        TimerId timer = 0;
        double publishedWidth = 0;
        std::vector<WindowInfo> published;
        int checks = 0;
        int steadyChecks = 0;
    };
    ItemWindowsConfirmation confirmation_;
    TimerId setUpJob_ = 0;
    SubscriptionSet observations_;
    SubscriptionSet cancellables_;
};

}  // namespace vell
