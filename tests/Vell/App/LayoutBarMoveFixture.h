#pragma once

#include "Vell/App/AppLayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutBarPaddingView.h"
#include "Vell/UI/Layout/LayoutBarViewMover.h"
#include "tests/Support/DragDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/App/Support/ItemManagerAppState.h"
#include "tests/Vell/ItemManager/ThreeItemsOnBarFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// The application state around the bar's item manager, as the layout bars read the running application.
template <>
struct BarManagers<AppState> {
    static std::shared_ptr<AppState> make(ItemManagerAssembly::Parts parts) {
        return makeItemManagerAppState(parts.platform, parts.reader, parts.notifications, parts.defaults,
                                       parts.systemDefaults, std::move(parts.log));
    }
    static void installDividers(const std::shared_ptr<AppState>& appState, Platform& platform) {
        test::installDividers(appState, platform);
    }
    static std::shared_ptr<const MenuBarItemManager::Collaborators> collaborators(AppState& appState) {
        return collaboratorsOf(appState);
    }
};

// Places every view at once.
class InstantLayoutBarViewMover final : public LayoutBarViewMover {
public:
    void slide(QWidget& view, QPoint to) override { view.move(to); }
    void place(QWidget& view, QPoint to) override { view.move(to); }
    bool isSliding(const QWidget&) const override { return false; }
};

// The items "a" to "c" of one application in the visible section of the default MacBook's bar, the real item
// manager over them, and a layout bar's padding view per section reading the application, shown in no window:
// its alerts are modal. Moves start as a drop starts them; the padding views' lines are kept (the system log
// keeps a warning as an error).
class LayoutBarMoveTest : public ThreeItemsOnBarTestOver<AppState> {
protected:
    LayoutBarMoveTest() {
        for (auto& view : bars) view->resize(900, 48);
        refreshCache();
        paddingLines.sinceLastLook();
    }
    ~LayoutBarMoveTest() override {
        for (auto& view : bars) view.reset();
        settle();
    }

    LayoutBarPaddingView& bar(MenuBarSectionName section) const { return *bars[static_cast<std::size_t>(section)]; }
    // The cached item of the status item; the section's divider as a fresh reading has it.
    MenuBarItem cached(sim::StatusItemID id) const { return cachedWindow(world.statusItem(id)->window); }
    MenuBarItem divider(MenuBarSectionName section) { return itemOf(reading(), dividerWindow(section)); }
    MenuBarItem cachedWindow(WindowID window) const {
        for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
            for (const MenuBarItem& item : manager.itemCache.get().items(section)) {
                if (item.windowID == window) return item;
            }
        }
        ADD_FAILURE() << "window " << window << " is not cached";
        return MenuBarItem{MenuBarItemFacts{}};
    }
    std::vector<std::string> cachedTitles(MenuBarSectionName section) const {
        std::vector<std::string> titles;
        for (const MenuBarItem& item : manager.itemCache.get().items(section)) titles.push_back(item.tag.title);
        return titles;
    }
    void refreshCache() {
        answerEveryItem();
        finish(manager.cacheItemsRegardless(std::nullopt, CacheOptions{.skipRecentMoveCheck = true,
                                                                       .resolveSourcePID = true}));
        settle();
    }
    // Freezes the bar as a drop leaves it, then starts the move of the item.
    void drop(MenuBarSectionName section, const MenuBarItem& item, MoveDestination destination) {
        bar(section).container().setCanSetArrangedViews(false);
        bar(section).beginStabilizedMove(item, std::move(destination), nullptr);
    }
    // Lets the moves run their course in virtual time, answering the item service as they ask.
    void runMoves(Duration duration = std::chrono::seconds(60)) {
        advanceAwaitingItemService(time, loop, reader.itemService(), duration, [] { return false; });
        settle();
    }
    // Once a modal alert is up, `answer` reads and presses it as the person would; the texts it showed are kept.
    void answerAlerts(const char* button = "alertButton1") {
        QTimer* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [this, button] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            alerts.push_back({dialog->findChild<QLabel*>("alertMessage")->text().toStdString(),
                              dialog->findChild<QLabel*>("alertInformativeText")->text().toStdString()});
            std::vector<std::string> buttons;
            for (int index = 1; QPushButton* shown = dialog->findChild<QPushButton*>(
                                    QString("alertButton%1").arg(index));
                 ++index) {
                buttons.push_back(shown->text().toStdString());
            }
            alertButtons.push_back(buttons);
            dialog->findChild<QPushButton*>(button)->click();
        });
        poll->start(0);
        pollers.emplace_back(poll);
    }
    bool isFrozen(MenuBarSectionName section) const { return !bar(section).container().canSetArrangedViews(); }
    // The view of the window in the section's bar.
    LayoutBarArrangedWidget* viewOf(MenuBarSectionName section, WindowID window) const {
        for (LayoutBarArrangedWidget* view : bar(section).container().arrangedViews()) {
            if (view->kind().item && view->kind().item->windowID == window) return view;
        }
        ADD_FAILURE() << "window " << window << " has no view in the bar";
        return nullptr;
    }
    // The middle of the view, in its bar's padding view.
    QPoint middleInBar(MenuBarSectionName section, const QWidget& view) const {
        return view.mapTo(&bar(section), QPoint(view.width() / 2, view.height() / 2));
    }
    // A press on the view and the first drag event, as the person's hand gives them.
    static void pressAndStartDrag(QWidget& view) {
        for (const auto& [type, buttons] : {std::pair(QEvent::MouseButtonPress, Qt::LeftButton),
                                            std::pair(QEvent::MouseMove, Qt::LeftButton)}) {
            QMouseEvent event(type, QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &event);
        }
    }
    // Drags the window's view from one bar over `target`'s view (or the bar's left end) in another, and drops it.
    Qt::DropAction dragAndDrop(MenuBarSectionName from, WindowID window, MenuBarSectionName to,
                               std::optional<WindowID> target) {
        DragDriver hand;
        LayoutBarArrangedWidget* view = viewOf(from, window);
        if (!view) return Qt::IgnoreAction;
        pressAndStartDrag(*view);
        const QPoint over = target ? middleInBar(to, *viewOf(to, *target)) : QPoint(bar(to).width() - 10, 24);
        hand.moveOver(bar(to), over);
        return hand.drop();
    }

    struct ShownAlert {
        std::string message;
        std::string informative;
        bool operator==(const ShownAlert&) const = default;
        friend void PrintTo(const ShownAlert& alert, std::ostream* out) {
            *out << '"' << alert.message << "\" / \"" << alert.informative << '"';
        }
    };

    QApplication& application = offscreenApplication();
    CategoryLogLines paddingLines{"LayoutBarPaddingView"};
    AppLayoutBarItemSource source{*managers, platform.screens(), platform.windowServer(), platform.workspace()};
    InstantLayoutBarViewMover mover;
    std::vector<std::unique_ptr<LayoutBarPaddingView>> bars = [this] {
        std::vector<std::unique_ptr<LayoutBarPaddingView>> made;
        for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
            made.push_back(std::make_unique<LayoutBarPaddingView>(source, section, mover));
        }
        return made;
    }();
    std::vector<ShownAlert> alerts;
    std::vector<std::vector<std::string>> alertButtons;
    std::vector<std::unique_ptr<QTimer>> pollers;
};

}  // namespace vell::test
