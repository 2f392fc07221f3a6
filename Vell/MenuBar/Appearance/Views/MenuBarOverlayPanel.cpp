/*
 * Keeps one clear window over a display's menu bar and decides when it may be seen. show() is the
 * centre: it tests the host, the appearance manager's list, the menu bar and its height in turn,
 * and then sets the level, re-homes, places and reveals the window. A missing menu bar or height
 * leads to a timer that sets needsShow again instead of calling show() itself. close() drops the
 * window for good, so later calls test window_ or isClosed_ first.
 */
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayHost.h"
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanelContentView.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <sstream>

namespace vell {

namespace {

// The property of an overlay window that names its panel.
constexpr char kPanelProperty[] = "vell.menuBarOverlayPanel";

// "[5, 6]", as the stranded test logs a window's Spaces.
std::string bracketedSpaces(const std::vector<SpaceID>& spaces) {
    std::string text = "[";
    for (std::size_t index = 0; index < spaces.size(); ++index) {
        text += (index > 0 ? ", " : "") + std::to_string(spaces[index]);
    }
    return text + "]";
}

// Gives "Optional(5)" for Space 5 and "nil" when there is none.
std::string optionalSpace(std::optional<SpaceID> space) {
    return space ? "Optional(" + std::to_string(*space) + ")" : "nil";
}

// A borderless, clear window that lets the mouse through, takes no focus and shows without activating.
std::unique_ptr<QWidget> makeOverlayWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                                                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    window->setWindowTitle(QStringLiteral("Menu Bar Overlay"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Translucency has to be asked for before the native window exists, so it is set here and not
    // at the first show.
    window->setAttribute(Qt::WA_TranslucentBackground);
    QPalette clear = window->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    window->setPalette(clear);
    window->setAutoFillBackground(false);
    setWindowLevel(*window, windowLevels::status);
    addCollectionBehavior(*window, MenuBarOverlayPanel::kCollectionBehavior);
    // The layout has no margins or spacing, so whatever setContentView adds fills the window and
    // follows its size.
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return window;
}

}  // namespace

const std::uint64_t MenuBarOverlayPanel::kCollectionBehavior =
    collectionBehaviors::stationary | collectionBehaviors::ignoresCycle | collectionBehaviors::fullScreenNone;

// The window and its drawing view are in place before configureCancellables runs, so a
// subscription that fires at once finds them.
MenuBarOverlayPanel::MenuBarOverlayPanel(Dependencies dependencies, Screen owningScreen)
    : dependencies_(std::move(dependencies)), owningScreen_(std::move(owningScreen)), window_(makeOverlayWindow()) {
    requireMainActor();
    // The pointer is stored as void* from this exact class, and of() must cast it back to the same
    // class. Storing a base pointer here would make that cast wrong.
    window_->setProperty(kPanelProperty, QVariant::fromValue(static_cast<void*>(this)));
    drawingView_ = new MenuBarOverlayPanelContentView;
    setContentView(drawingView_);
    configureCancellables();
}

// Does nothing more when close() has already been called.
MenuBarOverlayPanel::~MenuBarOverlayPanel() { close(); }

std::shared_ptr<MenuBarOverlay> MenuBarOverlayPanel::make(Dependencies dependencies, Screen owningScreen) {
    return std::make_shared<MenuBarOverlayPanel>(std::move(dependencies), std::move(owningScreen));
}

void MenuBarOverlayPanel::requestShow() { needsShow.set(true); }

void MenuBarOverlayPanel::setMissionControlActive(bool active) {
    requireMainActor();
    // Stored first, because updateAlphaValue reads this value.
    isMissionControlActive.set(active);
    updateAlphaValue();
}

MenuBarOverlayPanel* MenuBarOverlayPanel::of(const QWidget* window) {
    if (!window) return nullptr;
    // A window without the property yields an invalid QVariant, whose void* value is null, so the
    // result is null too.
    return static_cast<MenuBarOverlayPanel*>(window->property(kPanelProperty).value<void*>());
}

// Adding a view to the layout makes it a child of the window, which then deletes it. The view
// taken out loses its parent, so it outlives the window unless the caller deletes it or places it
// elsewhere. A null view leaves the window empty.
void MenuBarOverlayPanel::setContentView(QWidget* view) {
    requireMainActor();
    if (!window_) return;
    QLayout* layout = window_->layout();
    if (contentView_) {
        layout->removeWidget(contentView_);
        contentView_->setParent(nullptr);
    }
    contentView_ = view;
    if (view) layout->addWidget(view);
}

WindowID MenuBarOverlayPanel::windowNumber() const { return window_ ? windowNumberOf(*window_) : 0; }

std::string MenuBarOverlayPanel::description() const {
    requireMainActor();
    std::ostringstream text;
    text << "<MenuBarOverlayPanel: " << static_cast<const void*>(this) << ", display "
         << ScreenGeometry::displayID(owningScreen_) << ">";
    return text.str();
}

// AppKit measures y upwards, so the frame hangs from the screen's maxY. On a lone 1440 by 900
// screen with a menu bar of 24, the height is 29 and y is 871; turned into the window server's
// downward y, the top edge lies at 0.
Rect MenuBarOverlayPanel::shownBounds(double menuBarHeight) const {
    const Rect& screen = owningScreen_.frame;
    const double height = menuBarHeight + kShadowBandHeight;
    const Rect frame = makeRect(screen.minX(), screen.maxY() - height, screen.width(), height);
    return appKitToWindowServer(frame, ScreenGeometry::primaryScreenHeight());
}

std::vector<WindowInfo> MenuBarOverlayPanel::onScreenWindows() const {
    const std::vector<WindowID> numbers = dependencies_.bridging.cgsGetOnScreenWindowList();
    return WindowInfo::createWindows(dependencies_.bridging, numbers);
}

void MenuBarOverlayPanel::show() {
    requireMainActor();
    const auto host = dependencies_.host.lock();
    if (!host || isClosed_) return;
    // A panel the manager no longer holds must not come on screen, and it gets no retry either.
    const auto panels = dependencies_.appearanceManager.overlayPanels.get();
    if (std::none_of(panels.begin(), panels.end(), [this](const auto& panel) { return panel.get() == this; })) {
        diagLog_.warning("Overlay panel " + description() + " not retained");
        return;
    }
    if (!hasValidMenuBar(onScreenWindows(), false)) {
        scheduleShowRetry();
        return;
    }
    // The height can be unknown even when the menu bar was found. Without it there are no bounds,
    // so this counts as a failed attempt as well.
    const auto menuBarHeight = ScreenGeometry::getMenuBarHeight(owningScreen_);
    if (!menuBarHeight) {
        scheduleShowRetry();
        return;
    }
    // From here on the show goes through, so a retry still waiting would only repeat it.
    cancelShowRetry();
    const Rect bounds = shownBounds(*menuBarHeight);
    updateWindowLevel();
    // Ordered out and in again within this turn, the window comes back on the Space its display shows.
    if (isStranded()) {
        diagLog_.info("Re-homing the overlay panel onto display " +
                      std::to_string(ScreenGeometry::displayID(owningScreen_)) + "'s current space");
        reorderWindow(*window_);
    }
    // Kept invisible while it moves and comes in, so that it neither flashes at its old frame nor
    // covers a menu bar the system is hiding.
    setWindowAlpha(*window_, 0);
    window_->setGeometry(static_cast<int>(bounds.minX()), static_cast<int>(bounds.minY()),
                         static_cast<int>(bounds.width()), static_cast<int>(bounds.height()));
    window_->show();
    // Since each assignment is told, this asks for a new reading of the application menus' frame
    // even if the same flag was set before.
    updateFlags.set({UpdateFlag::applicationMenuFrame});
    if (!host->isMenuBarHiddenBySystem.get()) setWindowAlpha(*window_, 1);
    // The window server has the window at the end of this turn.
    laterTurns_.post(RunLoop::main(), [this] { refreshIsOnActiveSpace(); });
}

// `forUpdate` changes only the wording of the log; the test is the same for both. An expired host
// counts as no menu bar.
bool MenuBarOverlayPanel::hasValidMenuBar(std::span<const WindowInfo> windows, bool forUpdate) const {
    requireMainActor();
    const std::string suffix =
        forUpdate ? "Preventing overlay panel from updating." : "Preventing overlay panel from showing.";
    const auto host = dependencies_.host.lock();
    if (!host) {
        diagLog_.debug("No app state. " + suffix);
        return false;
    }
    if (host->isMenuBarPresent(windows, ScreenGeometry::displayID(owningScreen_))) return true;
    diagLog_.debug("No valid menu bar found. " + suffix);
    return false;
}

bool MenuBarOverlayPanel::isStranded() const {
    requireMainActor();
    const WindowID window = windowNumber();
    // A window the server does not know yet is on no Space, so a first show also takes the
    // re-homing path.
    if (window == 0) return true;
    const Bridging& bridging = dependencies_.bridging;
    const std::vector<SpaceID> panelSpaces = bridging.cgsCopySpacesForWindows(window);
    const DisplayID display = ScreenGeometry::displayID(owningScreen_);
    const std::optional<SpaceID> current = bridging.getCurrentSpaceID(display);
    const auto activeMenuBarScreen = ScreenGeometry::screenWithActiveMenuBar();
    const bool ownsActiveMenuBar = activeMenuBarScreen && ScreenGeometry::displayID(*activeMenuBarScreen) == display;
    // This only logs; what a missing current Space means for the answer is settled below.
    if (!current) {
        diagLog_.warning("Per-display space query returned nil for display " + std::to_string(display) +
                         " (ownsActiveMenuBar: " + (ownsActiveMenuBar ? "true" : "false") +
                         "); panel spaces: " + bracketedSpaces(panelSpaces));
    }
    const auto isOn = [&](SpaceID space) {
        return std::find(panelSpaces.begin(), panelSpaces.end(), space) != panelSpaces.end();
    };
    if (!current) {
        // Without a current Space for the display, the active Space stands in, but only if this
        // display has the active menu bar. Otherwise there is nothing to compare with and the
        // panel is left where it is. With panel Spaces [5] and active Space 6, the panel is
        // stranded if its display has the active menu bar.
        if (!ownsActiveMenuBar || isOn(dependencies_.windowServer.getActiveSpace())) return false;
    } else if (isOn(*current)) {
        return false;
    }
    diagLog_.info("Overlay panel is stranded: display " + std::to_string(display) + ", windowID " +
                  std::to_string(window) + ", panel spaces " + bracketedSpaces(panelSpaces) + ", current space " +
                  optionalSpace(current) + ", active space " +
                  std::to_string(dependencies_.windowServer.getActiveSpace()));
    return true;
}

void MenuBarOverlayPanel::updateWindowLevel() {
    requireMainActor();
    const auto host = dependencies_.host.lock();
    if (!host || !window_) return;
    const MenuBarAppearanceConfigurationV2 configuration = dependencies_.appearanceManager.effectiveConfiguration.get();
    const MenuBarAppearancePartialConfiguration& mode = configuration.currentPartialConfiguration(host->host);
    // All three must be absent for the status level. A tint alone, with no shape or background,
    // already puts the window one level lower.
    const bool drawsOnlyLines = mode.tintKind == MenuBarTintKind::noTint &&
                                configuration.shapeKind == MenuBarShapeKind::noShape &&
                                mode.backgroundKind == MenuBarBackgroundKind::none;
    setWindowLevel(*window_, drawsOnlyLines ? windowLevels::status : windowLevelForKey(WindowLevelKey::status) - 1);
}

void MenuBarOverlayPanel::updateAlphaValue() {
    requireMainActor();
    if (!window_) return;
    // The condition groups as (hidden or Mission Control) ? 0 : 1, so either one alone is enough
    // to make the window transparent.
    setWindowAlpha(*window_, cachedIsMenuBarHiddenBySystem || isMissionControlActive.get() ? 0 : 1);
}

// Any waiting retry is cancelled first, so at most one is pending and the delay counts from the
// latest failure.
void MenuBarOverlayPanel::scheduleShowRetry() {
    requireMainActor();
    cancelShowRetry();
    showRetry_ = RunLoop::main().postAfter(kShowRetryDelay, [this] {
        // The timer has fired, so its id is cleared before anything can try to cancel it.
        showRetry_ = 0;
        needsShow.set(true);
    });
}

void MenuBarOverlayPanel::cancelShowRetry() {
    // The id is zeroed as it is handed over, which makes a second call harmless.
    if (showRetry_ != 0) RunLoop::main().cancel(std::exchange(showRetry_, 0));
}

void MenuBarOverlayPanel::close() {
    requireMainActor();
    if (isClosed_) return;
    // Set before the teardown, so that a show() or a second close() reached from here on returns
    // early.
    isClosed_ = true;
    // The retry timer captures `this`, so it must not outlast the panel.
    cancelShowRetry();
    if (spaceSwitchConfirmation_ != 0) RunLoop::main().cancel(std::exchange(spaceSwitchConfirmation_, 0));
    cancelApplicationMenuRefresh();
    if (mainScreenCheck_ != 0) RunLoop::main().cancel(std::exchange(mainScreenCheck_, 0));
    // The panel's own subscriptions go before the two values below are reset, so those resets do
    // not set off its own reactions. Other subscribers are still told.
    observations_ = SubscriptionSet{};
    cancellables_ = SubscriptionSet{};
    applicationMenuFrame.set(std::nullopt);
    updateFlags.set({});
    // Views inside the window are deleted with it, so the pointers to them are cleared before the
    // window goes.
    contentView_ = nullptr;
    drawingView_ = nullptr;
    window_.reset();
}

}  // namespace vell
