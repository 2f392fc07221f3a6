/*
 * Paints the menu bar's appearance for an overlay panel from local copies of published values. A
 * change of parent posts a set-up job, which subscribes to the panel, its host and the view's own
 * copies, then rereads the item windows. After that a published value lands in a copy, and the
 * copy's signal restyles the glass and asks for a repaint. A change of the application menus'
 * frame starts a timed polling of the item windows instead of a single reading. The paint pass
 * combines the copies into one shape, keeps it, and draws with it.
 */
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanelContentView.h"

#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Graphics/GlassEffectView.h"
#include "Platform/Graphics/PainterContext.h"
#include "Platform/Host/Host.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayDrawing.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayHost.h"
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayShapes.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>
#include <numeric>

namespace vell {

namespace {

// The 0.0 seed makes the accumulator a double; an integer 0 would cut the fraction off at each
// step. An empty list gives 0.
double totalWidthOf(const std::vector<WindowInfo>& windows) {
    return std::accumulate(windows.begin(), windows.end(), 0.0,
                           [](double sum, const WindowInfo& window) { return sum + window.bounds.width(); });
}

// Each change of the view's own copies, as one signal.
template <class T>
Publisher<std::monostate> signalOf(const Observable<T>& property) {
    // Dropping the value gives properties of different types one publisher type, which is what
    // lets them be merged.
    return property.publisher() | map([](const T&) { return std::monostate{}; });
}

}  // namespace

MenuBarOverlayPanelContentView::MenuBarOverlayPanelContentView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

// The subscriptions and both timers hold a bare `this`, so they have to end before the members
// they use are destroyed.
MenuBarOverlayPanelContentView::~MenuBarOverlayPanelContentView() {
    observations_.cancelAll();
    cancellables_.cancelAll();
    cancelItemWindowsConfirmation();
    if (setUpJob_ != 0) RunLoop::main().cancel(setUpJob_);
}

bool MenuBarOverlayPanelContentView::event(QEvent* event) {
    // Set up on the next turn, so that a move made by one of the view's own subscriptions never ends it while it runs.
    if (event->type() == QEvent::ParentChange && setUpJob_ == 0) {
        // A nonzero setUpJob_ marks a waiting job, so several parent changes before it runs lead
        // to one set-up, which sees the window the view ended up in.
        setUpJob_ = RunLoop::main().postAfter(Duration::zero(), [this] {
            // Cleared before the set-up runs, so that a parent change made during it can post
            // another job.
            setUpJob_ = 0;
            viewDidMoveToWindow();
        });
    }
    return QWidget::event(event);
}

MenuBarOverlayPanel* MenuBarOverlayPanelContentView::overlayPanel() const { return MenuBarOverlayPanel::of(window()); }

std::shared_ptr<const MenuBarOverlayHost> MenuBarOverlayPanelContentView::overlayHost() const {
    MenuBarOverlayPanel* panel = overlayPanel();
    return panel ? panel->host().lock() : nullptr;
}

// The new subscriptions are gathered in a local set and stored only when complete. Outside a panel
// the set holds just the view's own redraw signal.
void MenuBarOverlayPanelContentView::viewDidMoveToWindow() {
    SubscriptionSet subscriptions;
    MenuBarOverlayPanel* panel = overlayPanel();
    if (const auto host = overlayHost(); panel && host) {
        startObservations(*panel, *host);
        subscribeToPanel(*panel, *host, subscriptions);
    }
    subscriptions.add(merge(signalOf(fullConfiguration), signalOf(previewConfiguration), signalOf(averageColorInfo),
                            signalOf(wallpaperPalette)) |
                      sink([this](std::monostate) {
                          updateBackgroundGlass();
                          update();
                      }));
    cancellables_ = std::move(subscriptions);
    // This also stops a confirmation started for the window the view was in before, whose checks
    // would go on reading that window's screen.
    refreshCachedItemWindows();
}

template <class Value>
void MenuBarOverlayPanelContentView::followDisplayEntry(SubscriptionSet& observations,
                                                        const Observable<std::map<DisplayID, Value>>* byDisplay,
                                                        DisplayID display, Observable<std::optional<Value>>& entry) {
    // A host may leave this source out; the entry then keeps the value it has.
    if (!byDisplay) return;
    // `entry` is captured by reference and has to be a member of this view, so that it lives as
    // long as the subscription. `display` is a copy fixed at subscription.
    observations.add(byDisplay->publisher() | sink([this, display, &entry](const std::map<DisplayID, Value>& values) {
                         if (!overlayPanel()) return;
                         const auto found = values.find(display);
                         // A display missing from the map clears the entry, so a colour or palette
                         // that was withdrawn is not drawn any longer.
                         entry.set(found == values.end() ? std::nullopt : std::optional(found->second));
                     }));
}

void MenuBarOverlayPanelContentView::startObservations(MenuBarOverlayPanel& panel, const MenuBarOverlayHost& host) {
    SubscriptionSet observations;
    const MenuBarAppearanceManager& manager = panel.appearanceManager();
    observations.add(manager.effectiveConfiguration.publisher() |
                     sink([this](const MenuBarAppearanceConfigurationV2& configuration) {
                         fullConfiguration.set(configuration);
                     }));
    lastPreview_.reset();
    observations.add(manager.previewConfiguration.publisher() |
                     sink([this](const std::optional<MenuBarAppearancePartialConfiguration>& preview) {
                         if (lastPreview_ == preview) return;
                         lastPreview_ = preview;
                         previewConfiguration.set(preview);
                     }));
    // The display is looked up once for both subscriptions below; following another screen takes a
    // new set-up.
    const DisplayID display = ScreenGeometry::displayID(panel.owningScreen());
    followDisplayEntry(observations, host.averageColors, display, averageColorInfo);
    followDisplayEntry(observations, host.wallpaperPalettes, display, wallpaperPalette);
    // An empty optional differs from both true and false, so the first value after a set-up is
    // applied even when it equals the one seen before.
    lastDragging_.reset();
    if (host.isDraggingMenuBarItem) {
        observations.add(host.isDraggingMenuBarItem->publisher() | sink([this](bool dragging) {
                             if (lastDragging_ == dragging) return;
                             lastDragging_ = dragging;
                             setAlphaValue(dragging ? 0 : 1);
                         }));
    }
    observations_ = std::move(observations);
}

void MenuBarOverlayPanelContentView::subscribeToPanel(MenuBarOverlayPanel& panel, const MenuBarOverlayHost& host,
                                                      SubscriptionSet& subscriptions) {
    for (const Observable<std::optional<Rect>>* frame : host.controlItemFrames) {
        // Delivery goes through the main run loop, and the refresh ends any confirmation still
        // polling.
        subscriptions.add(frame->publisher() | receiveOn(RunLoop::main()) | sink([this](const std::optional<Rect>&) {
                              refreshCachedItemWindows();
                              update();
                          }));
    }
    subscriptions.add(panel.applicationMenuFrame.publisher() | sink([this](const std::optional<Rect>&) {
                          // The panel is looked up again at delivery, because the view may have
                          // left the one it subscribed to.
                          if (MenuBarOverlayPanel* current = overlayPanel()) {
                              scheduleItemWindowsConfirmation(current->owningScreen());
                          }
                      }));
    // The system redraws every view when the appearance switches; a dynamic configuration's mode goes with it.
    subscriptions.add(host.host.appearanceChanges().sink([this](std::monostate) { update(); }));
}

std::vector<WindowInfo> MenuBarOverlayPanelContentView::itemWindowsOf(const Screen& screen) const {
    const auto host = overlayHost();
    if (!host || !host->menuBarItemWindows) return {};
    return host->menuBarItemWindows(ScreenGeometry::displayID(screen));
}

void MenuBarOverlayPanelContentView::refreshCachedItemWindows() {
    // The confirmation ends first, or a later check of it could put its own list back over this
    // reading.
    cancelItemWindowsConfirmation();
    MenuBarOverlayPanel* panel = overlayPanel();
    cachedItemWindows_ = panel ? itemWindowsOf(panel->owningScreen()) : std::vector<WindowInfo>{};
}

void MenuBarOverlayPanelContentView::cancelItemWindowsConfirmation() {
    if (confirmation_.timer != 0) RunLoop::main().cancel(confirmation_.timer);
    // Resetting the whole struct also zeroes both counters and the published width, so the next
    // confirmation starts from nothing.
    confirmation_ = {};
}

// Takes a reading as the new reference for later checks and shows it. The width and the copy are
// taken before the list is moved from.
void MenuBarOverlayPanelContentView::publishItemWindows(std::vector<WindowInfo> windows) {
    confirmation_.publishedWidth = totalWidthOf(windows);
    confirmation_.published = windows;
    cachedItemWindows_ = std::move(windows);
    update();
}

void MenuBarOverlayPanelContentView::scheduleItemWindowsConfirmation(const Screen& screen) {
    cancelItemWindowsConfirmation();
    publishItemWindows(itemWindowsOf(screen));
    // The screen is captured by copy, since the caller's reference need not last until the timer
    // fires.
    confirmation_.timer = RunLoop::main().postAfter(kItemWindowsCheckInterval, [this, screen] { checkItemWindows(screen); });
}

// One polling step. With a steady width, checks 1, 2 and 3 each raise steadyChecks and the third
// ends the polling, about 300 ms after the start. If the width keeps changing, the tenth check
// ends it without reading again, so there are at most ten readings: the one on scheduling and nine
// here.
void MenuBarOverlayPanelContentView::checkItemWindows(const Screen& screen) {
    // The timer has fired, so its id is spent and must not be cancelled later.
    confirmation_.timer = 0;
    if (++confirmation_.checks == kItemWindowsMaxChecks) {
        cachedItemWindows_ = confirmation_.published;
        update();
        return;
    }
    std::vector<WindowInfo> windows = itemWindowsOf(screen);
    // The comparison is with the last published width, not the last reading, so slow drift adds
    // up: after 200, a reading of 200.6 counts as steady, but 201.2 is published and restarts the
    // steady count.
    if (std::abs(totalWidthOf(windows) - confirmation_.publishedWidth) >= 1) {
        publishItemWindows(std::move(windows));
        confirmation_.steadyChecks = 0;
    } else if (++confirmation_.steadyChecks == kItemWindowsSteadyChecks) {
        return;
    }
    confirmation_.timer = RunLoop::main().postAfter(kItemWindowsCheckInterval, [this, screen] { checkItemWindows(screen); });
}

MenuBarAppearancePartialConfiguration MenuBarOverlayPanelContentView::drawingConfiguration() const {
    const MenuBarOverlayPanel* panel = overlayPanel();
    const auto host = overlayHost();
    // With no panel or host there is neither a manager to ask for a preview nor an appearance to
    // pick a mode by, so the static configuration stands in.
    if (!panel || !host) return fullConfiguration.get().staticConfiguration;
    if (auto preview = panel->appearanceManager().previewConfiguration.get()) return *std::move(preview);
    return fullConfiguration.get().currentPartialConfiguration(host->host);
}

void MenuBarOverlayPanelContentView::setAlphaValue(double alpha) {
    alphaValue_ = alpha;
    if (alpha >= 1) {
        // The widget owns its effect, and setting another or null deletes the previous one, so no
        // pointer to it is kept.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(alpha);
    setGraphicsEffect(effect);
}

void MenuBarOverlayPanelContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The glass is null until it is first made, and a resize before then has nothing to fit.
    if (tintGlassView_) tintGlassView_->setGeometry(rect());
}

void MenuBarOverlayPanelContentView::paintEvent(QPaintEvent*) {
    MenuBarOverlayPanel* panel = overlayPanel();
    if (!panel) return;
    const MenuBarAppearanceConfigurationV2 configuration = fullConfiguration.get();
    const Rect bounds = makeRect(0, 0, width(), height());
    const Rect menuBar = MenuBarOverlayDrawing::drawingRect(bounds);
    const std::optional<Rect> menus = panel->applicationMenuFrame.get();
    // Without the application there is no shape to draw: everything that follows it draws nothing.
    const NSBezierPath shape =
        overlayHost() ? MenuBarOverlayShapes(configuration, {panel->owningScreen(), menus, cachedItemWindows_})
                            .shapePath(menuBar)
                      : NSBezierPath{};
    // Stored before the tint glass is updated, so that the glass, which is masked to the shape,
    // and the drawing below belong to the same pass.
    shapePath_ = shape;
    updateTintGlass();
    QPainter painter(this);
    PainterContext context(painter, height());
    // The partial configuration is passed as a function, so preview and mode are looked up when
    // the drawing asks for them.
    MenuBarOverlayDrawing(context, {configuration, [this] { return drawingConfiguration(); }, averageColorInfo.get(),
                                    wallpaperPalette.get()})
        .draw(bounds, shape);
}

}  // namespace vell
