/*
 * Tests how a single bar item and the whole bar content react to the pointer, the clock and new
 * data, mostly by reading widget state or pixels grabbed from the widgets. A fixture builds the
 * view on a simulated Mac and hands it observables and callbacks that the test controls. Each test
 * then changes one of these or advances the simulated time, and checks the result. Qt events and
 * deferred deletions have to be pumped by settling before a queued redraw can be seen. Where a
 * test checks that something happens at once, it therefore leaves the settling out on purpose.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/UI/Kit/CustomTooltipPanel.h"
#include "Vell/Windowing/WindowLayer.h"
#include "Vell/ZelBar/Views/ZelBarContentView.h"
#include "Vell/ZelBar/Views/ZelBarItemView.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

// The zeroed bytes are premultiplied pixels with alpha 0, so whatever lies behind the picture
// shows through unchanged. A 48 by 48 bitmap has rows of 48 * 4 = 192 bytes and 9216 bytes in all.
ImageRef clearViewBitmap(int width, int height) {
    return CGImage::create({width, height, 8, 32, static_cast<std::size_t>(width) * 4, ColorSpace::sRGB,
                            kPremultipliedLast32Big},
                           std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 0));
}

// Compares the three channels separately, so a tinted colour fails even if its brightness fits.
// The tolerance of 3 absorbs rounding in the blending: 217 accepts 214 to 220.
bool nearGrey(const QColor& drawn, int grey) {
    return std::abs(drawn.red() - grey) <= 3 && std::abs(drawn.green() - grey) <= 3 && std::abs(drawn.blue() - grey) <= 3;
}

// The item cache as the item manager would hand it out.
class ViewTestItemCache final : public ItemCacheSource {
public:
    const ItemCache& currentItemCache() const override { return current_; }
    // The observer is told that something changed, not what: the wrapper drops the counter's
    // value, and the observer reads the cache through currentItemCache().
    Subscription observeItemCache(std::function<void()> observer) const override {
        return published_.observe([observer = std::move(observer)](int) { observer(); });
    }
    bool hasItemsEjectedPastNotch() const override { return false; }
    Task<bool> isAnyItemMenuOpen() override { co_return false; }

    // The cache is stored before the counter moves, because an observer called from set() reads it
    // straight away and would otherwise see the previous one. The counter takes a new value with
    // each publish, so publishing an equal cache still counts as a change.
    void publish(ItemCache cache) {
        current_ = std::move(cache);
        published_.set(published_.get() + 1);
    }

private:
    ItemCache current_;
    Observable<int> published_{0};
};

// Widgets in windows on the simulated MacBook, shown on its window server by the window layer.
class ZelBarViewTest : public sim::test::SimulatedMacTest {
protected:
    // The tooltip panel is shared by the whole process, so one left showing would leak into the
    // next test. This body runs after the derived fixture's members are gone but before the
    // binding and the window layer are, so what the widgets left queued is still handled with both
    // in place.
    ~ZelBarViewTest() override {
        CustomTooltipPanel::shared().hide(std::nullopt);
        settleWidgets();
    }

    // Handling one event can post another or queue a deletion, which a single pass would leave
    // behind, hence the rounds. Widgets given up with deleteLater() are flushed by naming their
    // event type, as no Qt event loop is running here to do it.
    void settleWidgets() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
        }
    }

    // Declared first so that the application exists before any widget of a derived fixture is
    // constructed, which Qt requires. The binding likewise comes before the layer and is destroyed
    // after it.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
};

// One item on a white window: a clear 24-point capture, so that the highlight is all that shows.
class ZelBarItemViewTest : public ZelBarViewTest {
protected:
    // Adding the view to the layout makes it a child of the window, which then owns and deletes
    // it. With no margins, a point in the window is the same point in the item, so (12, 12) is the
    // middle of the 24-point square. The window's place at (400, 300) is what the global position
    // in enter() is based on.
    ZelBarItemViewTest() {
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.move(400, 300);
        window.show();
        settleWidgets();
    }

    // Sends the event straight to the click view, so the simulated pointer stays where it is. The
    // local point (5, 5) plus the window's origin (400, 300) gives the global (405, 305).
    void enter() {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(405, 305));
        QCoreApplication::sendEvent(&view->clickView(), &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&view->clickView(), &event);
    }
    // Grabs the window and not the view, so that the translucent highlight is already blended with
    // the white behind it and can be compared as a plain grey.
    QColor drawnAt(int x, int y) { return window.grab().toImage().pixelColor(x, y); }

    // Declared before the window so that it outlives the view, whose click actions append to it.
    std::vector<std::string> clicks;
    QWidget window;
    // The 48-pixel capture is shown at 24 points, two pixels to the point. The tooltip delay of
    // 0.5 seconds is the source of the 499 ms and 500 ms steps in the tests.
    ZelBarItemView* view = new ZelBarItemView(
        ZelBarItemViewModel(ZelBarItemPicture{ZelBarItemPicture::Kind::capture, clearViewBitmap(48, 48), {}, {},
                                              {24, 24}},
                            "Clock", {.maxHeight = 24, .hasRoundedShape = false, .tooltipDelay = 0.5,
                                      .isLightBackground = true},
                            {[this] { clicks.push_back("left"); }, [this] { clicks.push_back("right"); }}),
        platform.screens());
    CustomTooltipPanel& tooltip = CustomTooltipPanel::shared();
};

// Follows the fade over 150 ms each way. Black at 15 percent over white leaves 255 * 0.85 =
// 216.75, hence the expected 217.
TEST_F(ZelBarItemViewTest, TheHighlightFadesInBlackAtFifteenPercentInsideThreePointsAndOutAgain) {
    EXPECT_EQ(view->size(), QSize(24, 24));
    EXPECT_TRUE(nearGrey(drawnAt(12, 12), 255)) << "no highlight at rest";
    enter();
    time.advance(150ms);
    EXPECT_TRUE(nearGrey(drawnAt(12, 12), 217)) << drawnAt(12, 12).name().toStdString();
    // In a 24-point item, row 1 lies in the top band of rows 0 to 2 and row 22 in the bottom band
    // of rows 21 to 23.
    EXPECT_TRUE(nearGrey(drawnAt(12, 1), 255)) << "the top 3 points stay clear";
    EXPECT_TRUE(nearGrey(drawnAt(12, 22), 255)) << "and the bottom 3";
    leave();
    time.advance(75ms);
    // Half of the fade would leave 7.5 percent black, about 236. The wide bounds accept other
    // values between the two ends, so the test does not depend on the exact curve of the
    // animation.
    const QColor midway = drawnAt(12, 12);
    EXPECT_GT(midway.red(), 220);
    EXPECT_LT(midway.red(), 252) << "half way out";
    time.advance(75ms);
    EXPECT_TRUE(nearGrey(drawnAt(12, 12), 255));
}

// Steps to one millisecond before the delay and then onto it, so a tooltip that is early or late
// by a single step fails.
TEST_F(ZelBarItemViewTest, TheTooltipNamesTheItemAfterItsDelayUnlessThePointerLeavesOrPresses) {
    enter();
    time.advance(499ms);
    EXPECT_FALSE(tooltip.isShown());
    time.advance(1ms);
    ASSERT_TRUE(tooltip.isShown());
    EXPECT_EQ(tooltip.text(), "Clock");
    leave();
    EXPECT_FALSE(tooltip.isShown());

    // Leaving at 300 ms has to cancel the pending tooltip, not just hide a visible one: the second
    // that follows carries the clock well past the 500 ms mark.
    enter();
    time.advance(300ms);
    leave();
    time.advance(1s);
    EXPECT_FALSE(tooltip.isShown()) << "left before the delay";

    enter();
    time.advance(500ms);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(405, 305), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view->clickView(), &press);
    EXPECT_FALSE(tooltip.isShown()) << "a press hides it";

    // The name changes while the tooltip is hidden. Calling show() on the controller skips the
    // delay, so the check is about the text alone.
    view->setDisplayName("Time");
    view->clickView().tooltipController().show();
    EXPECT_EQ(tooltip.text(), "Time") << "a custom name reaches the tooltip with the next update";
    EXPECT_EQ(view->accessibleName(), "Time");
}

// Calls the hooks directly, so it proves which action each one is wired to without depending on
// how presses and releases are recognised. Right goes first so that swapped hooks would show in
// the recorded order.
TEST_F(ZelBarItemViewTest, TheClickViewAndAccessibilityCarryTheItemsClicks) {
    view->clickView().hooks().rightClickAction();
    view->clickView().hooks().leftClickAction();
    EXPECT_EQ(clicks, (std::vector<std::string>{"right", "left"}));
    EXPECT_EQ(view->clickView().geometry(), view->rect()) << "it covers the item";

    // Qt keeps this interface in its own cache and owns it, so the test must not delete it.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Clock");
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), (QStringList{"left click", "right click"}));
    // Actions are chosen by name, so these strings must match actionNames() exactly. The extra
    // "right" in the record shows that the accessible action ends in the same callback as the
    // click.
    actions->doAction("right click");
    EXPECT_EQ(clicks, (std::vector<std::string>{"right", "left", "right"}));
}

// A content view for a section on the MacBook, under a 24-point menu bar, its items' captures clear and 24 points
// square.
class ZelBarContentViewTest : public ZelBarViewTest {
protected:
    // Several dependencies are lambdas that read the fixture when they are called, so a test can
    // replace `capture` or edit `display` without rebuilding them. What the first drawing should
    // contain has to be set before this call; later changes test a redraw. The caller owns the
    // view and must let it go before the fixture's members, which a local in the test body does.
    std::unique_ptr<ZelBarContentView> makeView(MenuBarSectionName section) {
        auto view = std::make_unique<ZelBarContentView>(
            ZelBarContentView::Dependencies{
                .configuration = configuration,
                .activeSpace = activeSpace,
                .colorInfo = colorInfo,
                .itemCache = items,
                .workspace = platform.workspace(),
                .host = platform.host(),
                .screens = platform.screens(),
                .displayConfiguration = [this](DisplayID) { return display; },
                .observeDisplayConfigurations = nullptr,
                .menuBarHeightEstimate = [](const Screen&) { return 24.0; },
                .tooltipDelay = [] { return 0.5; },
                .prefersAppIcon = [] { return false; },
                .image = [this](const MenuBarItemTag& tag) { return capture(tag); },
                .observeImages =
                    [this](std::function<void()> changed) {
                        return picturesChanged.observe([changed = std::move(changed)](int) { changed(); });
                    },
                .fallbackIcon = [](const MenuBarItem&) { return ImageRef(); },
                .itemActions = [](const MenuBarItem&) { return ZelBarItemViewModel::Actions{}; },
                .permissionsCheck = {[this] { steps.push_back("hide"); }, [this] { steps.push_back("advanced"); },
                                     [this] { steps.push_back("activate"); }, [this] { steps.push_back("open"); }}},
            screenOf(builtIn), section);
        // Shown and settled before it is returned, so a test starts with the first drawing done
        // and its queued work handled.
        view->move(200, 200);
        view->show();
        settleWidgets();
        return view;
    }

    // Settles first so that a redraw queued by a publish or a clock step is finished before the
    // label is read. A bar that shows items has no label, which is checked for before the text is
    // taken.
    std::string statusText(const ZelBarContentView& view) {
        settleWidgets();
        return view.statusLabel() ? view.statusLabel()->text().toStdString() : "";
    }
    // The widgets have no meta-object of their own, so Qt's typed lookup would take any widget.
    static std::size_t itemViews(const ZelBarContentView& view) {
        // Searches the bar the view holds now. A redraw can replace the bar, so widgets found
        // earlier must not be kept for a later count.
        const QList<QWidget*> widgets = view.bar()->findChildren<QWidget*>();
        return static_cast<std::size_t>(std::ranges::count_if(
            widgets, [](QWidget* widget) { return dynamic_cast<ZelBarItemView*>(widget) != nullptr; }));
    }

    Observable<MenuBarAppearanceConfigurationV2> configuration{MenuBarAppearanceConfigurationV2::defaultConfiguration()};
    Observable<SpaceInfo> activeSpace{SpaceInfo{}};
    // Black to begin with, which makes the status text white; tests set a light colour to get the
    // opposite.
    Observable<std::optional<MenuBarAverageColorInfo>> colorInfo{
        MenuBarAverageColorInfo{CGColor{ColorSpace::sRGB, {0, 0, 0, 1}}}};
    // Every item's capture, until a test says otherwise; a word after a change.
    std::function<std::optional<CapturedImage>(const MenuBarItemTag&)> capture = [](const MenuBarItemTag&) {
        return std::optional(CapturedImage{clearViewBitmap(48, 48), 2});
    };
    Observable<int> picturesChanged{0};
    ViewTestItemCache items;
    DisplayZelBarConfiguration display;
    // Records the order in which the permission callbacks run.
    std::vector<std::string> steps;
    CategoryLogLines lines{"ZelBar.Content"};
};

// Pins the time-out at 2.6 seconds: at 2599 ms the text still says loading and there is no button,
// and one millisecond later both have changed.
TEST_F(ZelBarContentViewTest, AnEmptyCacheSaysLoadingUntilItsTimeOutThenLeadsToThePermissions) {
    auto view = makeView(MenuBarSectionName::visible);
    EXPECT_EQ(statusText(*view), "Loading menu bar items…");
    EXPECT_EQ(view->statusLabel()->palette().color(QPalette::WindowText), QColor(Qt::white)) << "on a black bar";
    time.advance(2599ms);
    EXPECT_EQ(statusText(*view), "Loading menu bar items…");
    EXPECT_EQ(view->checkPermissionsButton(), nullptr);
    time.advance(1ms);
    EXPECT_EQ(statusText(*view), "Unable to load menu bar items");
    // Taken here, before the colour change causes another drawing, so that the comparison at the
    // end covers only the first appearance and the time-out.
    const std::vector<std::string> logged = lines.sinceLastLook();
    auto* link = dynamic_cast<QPushButton*>(view->checkPermissionsButton());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Check permissions");
    EXPECT_EQ(view->itemArea()->height(), 24);
    // A grey of 0.68 is about 173 of 255, light enough for the text to turn black. The message
    // itself must survive the redraw.
    colorInfo.set(MenuBarAverageColorInfo{CGColor{ColorSpace::deviceRGB, {0.68, 0.68, 0.68, 1}}});
    EXPECT_EQ(statusText(*view), "Unable to load menu bar items");
    EXPECT_EQ(view->statusLabel()->palette().color(QPalette::WindowText), QColor(Qt::black)) << "on a light one";
    lines.sinceLastLook();
    // Looked up again because the colour change rebuilt the content, and the earlier pointer may
    // belong to a button that has been deleted.
    link = dynamic_cast<QPushButton*>(view->checkPermissionsButton());
    ASSERT_NE(link, nullptr);
    link->click();
    // The first three steps run inside the click itself. Opening waits for a later turn of the
    // event loop, so it must be missing here and appear after settling.
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "advanced", "activate"}));
    settleWidgets();
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "advanced", "activate", "open"}));
    EXPECT_EQ(logged,
              (std::vector<std::string>{
                  "NOTICE ZelBarContentView appeared: displayID=" + std::to_string(builtIn) +
                      " backingScaleFactor=2.0 hasNotch=true contentHeight=24.0 itemMaxHeight=24.0 menuBarHeight=24.0 "
                      "layout=horizontal items=0 section=visible section",
                  // Warnings reach the system log at its error type.
                  "ERROR " + ZelBarContentModel::unavailableShownMessage(),
                  "ERROR " + ZelBarContentModel::unavailableTimeOutChangedMessage(true)}));
}

// Items arrive at 300 ms, while loading is still being reported. The clock then runs on for a
// second, so when the items go the view has to say that the section is empty and not return to the
// loading text.
TEST_F(ZelBarContentViewTest, ItemsThatArriveReplaceTheStatusTextAtOnceAndLeavingBringsItBack) {
    auto view = makeView(MenuBarSectionName::hidden);
    time.advance(300ms);
    EXPECT_EQ(statusText(*view), "Loading menu bar items…");
    // The items are filed under the same section that the view was made for; the count of two
    // depends on that match.
    items.publish(ItemCache{{{MenuBarSectionName::hidden, {itemOfWindow(1), itemOfWindow(2)}}}, builtIn});
    EXPECT_EQ(statusText(*view), "");
    EXPECT_EQ(itemViews(*view), 2u);
    time.advance(1s);
    items.publish(ItemCache{});
    EXPECT_EQ(statusText(*view), "No items in this section") << "the timers ran on meanwhile";
    const std::vector<std::string> logged = lines.sinceLastLook();
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "DEBUG ZelBar content: showing 'No items' for section hidden section (grace period active: "
                        "false)"),
              logged.end());
}

// A redraw while the bar shows (a new colour, new items) puts the new bar in the old one's place at once: drawn before
// the next turn of the main loop, the view is never without a bar, through which the desktop would show.
TEST_F(ZelBarContentViewTest, ARedrawWhileShownPutsTheNewBarInPlaceBeforeTheOldOneGoes) {
    // Nothing is settled between the colour change and the checks, as settling would hide a gap
    // between the old bar and the new one.
    auto view = makeView(MenuBarSectionName::hidden);
    items.publish(ItemCache{{{MenuBarSectionName::hidden, {itemOfWindow(1), itemOfWindow(2)}}}, builtIn});
    settleWidgets();
    const QRect before = view->bar()->geometry();
    // Kept only to compare addresses and not dereferenced after the change, since the old bar is
    // on its way out by then.
    const QWidget* old = view->bar();
    colorInfo.set(MenuBarAverageColorInfo{CGColor{ColorSpace::deviceRGB, {0.68, 0.68, 0.68, 1}}});
    ASSERT_NE(view->bar(), old) << "a new bar";
    EXPECT_TRUE(view->bar()->isVisible());
    EXPECT_EQ(view->bar()->geometry(), before);
    EXPECT_EQ(view->grab().toImage().pixelColor(before.center()).alpha(), 255) << "opaque in the middle";
}

// The bar shows before an item's capture comes, drawing an icon in its place: once the pictures change, the capture
// takes the icon's place on the next turn, with nothing else changing. A change of the pictures that leaves the
// bar's captures as they were (another section's) draws nothing anew.
TEST_F(ZelBarContentViewTest, ACaptureThatComesAfterTheBarShowsTakesTheIconsPlace) {
    // Window 1 alone has a capture at first, so the two-item bar starts with one capture and one
    // icon. The map is declared before the view, so it is still there for as long as the view can
    // ask for a picture.
    std::map<WindowID, ImageRef> captured{{1, clearViewBitmap(48, 48)}};
    capture = [&](const MenuBarItemTag& tag) -> std::optional<CapturedImage> {
        // A tag without a window looks up 0, which the map does not hold, and so gets no capture.
        const auto found = captured.find(tag.windowID.value_or(0));
        if (found == captured.end()) return std::nullopt;
        return CapturedImage{found->second, 2};
    };
    // Counts by the kind of picture in each item's model, because a clear capture could not be
    // told from a missing one by its pixels.
    const auto capturesDrawn = [&](const ZelBarContentView& view) {
        const QList<QWidget*> widgets = view.bar()->findChildren<QWidget*>();
        return std::ranges::count_if(widgets, [](QWidget* widget) {
            const auto* item = dynamic_cast<ZelBarItemView*>(widget);
            return item && item->model().picture().kind == ZelBarItemPicture::Kind::capture;
        });
    };
    auto view = makeView(MenuBarSectionName::hidden);
    items.publish(ItemCache{{{MenuBarSectionName::hidden, {itemOfWindow(1), itemOfWindow(2)}}}, builtIn});
    settleWidgets();
    ASSERT_EQ(capturesDrawn(*view), 1);

    // Window 3 is not in this section, so announcing its capture must leave the very same bar
    // widget in place after settling.
    captured.emplace(3, clearViewBitmap(48, 48));
    picturesChanged.set(1);
    const QWidget* drawn = view->bar();
    settleWidgets();
    EXPECT_EQ(view->bar(), drawn) << "another item's capture";

    // Window 2 is in the bar, so this time a new bar is expected, with both items drawn from
    // captures.
    captured.emplace(2, clearViewBitmap(48, 48));
    picturesChanged.set(2);
    settleWidgets();
    EXPECT_NE(view->bar(), drawn);
    EXPECT_EQ(capturesDrawn(*view), 2);
}

// Seven items in three columns need three rows, the last holding one item: 3 * 24 = 72 points. A
// row stays 24 points high however many items it has.
TEST_F(ZelBarContentViewTest, AGridIsAsHighAsItsRowsAndARowStartsScrollingOnlyAtTheScreensWidth) {
    display.zelBarLayout = ZelBarLayout::grid;
    display.gridColumns = 3;
    std::vector<MenuBarItem> seven;
    for (WindowID id = 1; id <= 7; ++id) seven.push_back(itemOfWindow(id));
    items.publish(ItemCache{{{MenuBarSectionName::hidden, seven}}, builtIn});
    auto grid = makeView(MenuBarSectionName::hidden);
    EXPECT_EQ(itemViews(*grid), 7u);
    EXPECT_EQ(grid->itemArea()->height(), 72);
    EXPECT_EQ(grid->horizontalScrollArea(), nullptr);

    // The layout changes after the grid was made, and the next view picks it up when it is built.
    // Its seven items take about 168 points, so it stays narrower than the screen and needs no
    // scroll bar.
    display.zelBarLayout = ZelBarLayout::horizontal;
    auto row = makeView(MenuBarSectionName::hidden);
    ASSERT_NE(row->horizontalScrollArea(), nullptr);
    EXPECT_EQ(row->itemArea()->height(), 24);
    EXPECT_EQ(row->horizontalScrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_LT(row->width(), screenOf(builtIn).frame.width());

    // 120 items of 24 points want 2880 points, more than the built-in screen's 1512, so the width
    // stops at the screen's and scrolling starts.
    std::vector<MenuBarItem> many;
    for (WindowID id = 1; id <= 120; ++id) many.push_back(itemOfWindow(id));
    items.publish(ItemCache{{{MenuBarSectionName::hidden, many}}, builtIn});
    settleWidgets();
    EXPECT_EQ(row->width(), static_cast<int>(screenOf(builtIn).frame.width()));
    ASSERT_NE(row->horizontalScrollArea(), nullptr);
    // Fetched after the redraw, since the scroll area from before it may be gone.
    QScrollBar* scroll = row->horizontalScrollArea()->horizontalScrollBar();
    EXPECT_EQ(row->horizontalScrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum()) << "the trailing end shows first";
}

// The bar itself is black, so a high red value can only come from the border, and a low one at the
// top means no stroke was drawn there.
TEST_F(ZelBarContentViewTest, TheBorderOfASquareBarLeavesItsTopOpen) {
    MenuBarAppearanceConfigurationV2 bordered = configuration.get();
    bordered.vellBarAppearance = {.overridesMenuBar = true, .hasRoundedShape = false,
                                  .tintKind = MenuBarTintKind::noTint, .tintColor = {}, .tintGradient = {},
                                  .tintOpacity = 0.2, .hasBorder = true,
                                  .borderColor = CGColor{ColorSpace::sRGB, {1, 0, 0, 1}}, .borderWidth = 2};
    configuration.set(bordered);
    items.publish(ItemCache{{{MenuBarSectionName::hidden, {itemOfWindow(1), itemOfWindow(2)}}}, builtIn});
    auto view = makeView(MenuBarSectionName::hidden);
    const QImage drawn = view->grab().toImage();
    const QRect bar = view->bar()->geometry();
    const int middle = bar.center().x();
    // QRect::bottom() is top + height - 1, the last row inside the bar, so this samples the stroke
    // and not the padding below it.
    const QColor bottom = drawn.pixelColor(middle, bar.bottom());
    const QColor top = drawn.pixelColor(middle, bar.top());
    const QColor side = drawn.pixelColor(bar.left(), bar.center().y());
    EXPECT_GT(bottom.red(), 200) << bottom.name().toStdString();
    EXPECT_LT(bottom.green(), 60);
    EXPECT_GT(side.red(), 200) << "the sides are stroked";
    EXPECT_LT(top.red(), 60) << "no stroke along the top: " << top.name().toStdString();
    EXPECT_EQ(drawn.pixelColor(2, 2).alpha(), 0) << "the padding around the bar is clear";
}

// A Mac draws the bar's rounded ends smooth: along the curve the bar's pixels are partly covered, blended into what
// lies behind, where a clip to whole pixels would leave each one either in or out.
TEST_F(ZelBarContentViewTest, TheRoundedEndsAreAntiAliasedAndTheOutsideOfTheCurveStaysClear) {
    // There is no border, so the partly covered pixels counted here come from the edge of the
    // bar's own shape.
    MenuBarAppearanceConfigurationV2 rounded = configuration.get();
    rounded.vellBarAppearance = {.overridesMenuBar = true, .hasRoundedShape = true,
                                 .tintKind = MenuBarTintKind::noTint, .tintColor = {}, .tintGradient = {},
                                 .tintOpacity = 0.2, .hasBorder = false, .borderColor = {}, .borderWidth = 1};
    configuration.set(rounded);
    // A white bar lets the check inside the curve ask for an exact colour.
    colorInfo.set(MenuBarAverageColorInfo{CGColor{ColorSpace::sRGB, {1, 1, 1, 1}}});
    items.publish(ItemCache{{{MenuBarSectionName::hidden, {itemOfWindow(1), itemOfWindow(2)}}}, builtIn});
    auto view = makeView(MenuBarSectionName::hidden);
    const QImage drawn = view->grab().toImage();
    const QRect bar = view->bar()->geometry();
    // The ends are half circles, so the radius is half the height and the loops scan the square
    // around the top left quarter of the curve. With a height of 24 that is 12 by 12 pixels, and
    // more than 6 of them must be blended. A hard clip would give none.
    const int radius = bar.height() / 2;
    int partlyCovered = 0;
    for (int y = bar.top(); y < bar.top() + radius; ++y) {
        for (int x = bar.left(); x < bar.left() + radius; ++x) {
            const int alpha = drawn.pixelColor(x, y).alpha();
            partlyCovered += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(partlyCovered, radius / 2) << "the curve's pixels are blended";
    EXPECT_EQ(drawn.pixelColor(bar.topLeft()).alpha(), 0) << "outside the curve";
    // At one radius from the left and half way down, the point is past the curve and fully
    // covered.
    EXPECT_EQ(drawn.pixelColor(bar.left() + radius, bar.center().y()), QColor(Qt::white)) << "inside it, the bar";
}

}  // namespace
}  // namespace vell::test
