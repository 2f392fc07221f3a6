/*
 * Checks the layout editor's bars of menu bar items, from a single item view up to the scrolling
 * bar and the editor's pane, without a real menu bar. A test fills a source with items, pictures,
 * colours and screens, builds a bar on it and reads back the order, places and sizes of the bar's
 * views. The bar reads the source once when it is made, so the source is filled first; later
 * changes reach it through the source's observables. A drag is played as a begin, several updates
 * with a phase and an end, and it freezes the bar in between. The plain tests use screens that
 * list nothing, while those that need names, screens or tooltips run on a simulated Mac.
 */
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/PlatformBinding.h"
#include "Vell/Items/MenuBarItemFacts.h"
#include "Vell/Items/OwnBundleIdentifier.h"
#include "Vell/UI/Kit/CustomTooltipPanel.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Layout/LayoutBar.h"
#include "Vell/UI/Layout/LayoutBarContainer.h"
#include "Vell/UI/Layout/LayoutBarDragType.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutBarItemView.h"
#include "Vell/UI/Layout/LayoutBarNewItemsBadgeView.h"
#include "Vell/UI/Layout/LayoutBarPaddingView.h"
#include "Vell/UI/Layout/LayoutBarScrollView.h"
#include "Vell/UI/Layout/LayoutBarViewMover.h"
#include "Vell/UI/Layout/MenuBarLayoutEditorContentView.h"
#include "Vell/UI/Layout/NotchIndicatorView.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/DragDriver.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QFontMetricsF>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace vell::test {
namespace {

// Builds an item wholly from its window ID, so that two calls with the same ID give the same tag,
// and a test can look up a view, picture or trigger by building the item again. Item 3, for
// instance, is titled "Item3" and starts at x 300. The source process is 42 for every item unless
// a test overwrites it.
MenuBarItem layoutBarItem(WindowID windowID, double width = 20, double height = 22,
                          MenuBarItemTag::Namespace space = MenuBarItemTag::Namespace::string("com.example.app")) {
    MenuBarItemFacts facts;
    facts.window.ownerName = "Owner";
    MenuBarItem item{facts};
    item.windowID = windowID;
    item.tag = {std::move(space), "Item" + std::to_string(windowID), windowID, 0};
    item.sourcePID = 42;
    item.bounds = {{100.0 * windowID, 0}, {width, height}};
    return item;
}

// A picture of `width` by `height` pixels, every byte of them `grey`.
ImageRef solidPicture(int width, int height, std::uint8_t grey) {
    // A row takes four bytes a pixel with no padding, so 44 x 44 needs 176 bytes a row and 7744 in
    // all, which is what the buffer below holds. Alpha gets the same byte as the colours, which
    // keeps the premultiplied rule that no colour exceeds its alpha.
    const ImageFormat format{width, height, 8, 32, static_cast<std::size_t>(width) * 4, ColorSpace::sRGB,
                             kPremultipliedLast32Big};
    return CGImage::create(format, std::vector<std::uint8_t>(format.bytesPerRow * height, grey));
}

// Screens that change only when told to.
class FixedScreens final : public Screens {
public:
    std::vector<Screen> screens() override { return {}; }
    std::optional<Screen> mainScreen() override { return std::nullopt; }
    bool isBuiltInDisplay(DisplayID) override { return false; }
    Publisher<ScreenParametersChange> parameterChanges() override { return changes.publisher(); }

    PassthroughSubject<ScreenParametersChange> changes;
};

// The one place from which the bars read. Tests write its fields directly, and a plain field such
// as the badge index or the icon processes tells nobody when it changes: the bar sees it at its
// next rebuild or redraw. The observable fields tell their observers by themselves.
class FakeLayoutBarSource final : public LayoutBarItemSource {
public:
    const ItemCache& itemCache() const override { return cache; }
    // Answers with the index just as the test set it, even 99 in a bar of two, so clamping is left
    // to the bar. A section other than the badge's gets no index and so no badge.
    std::optional<std::size_t> newItemsInsertionIndex(MenuBarSectionName section,
                                                      const std::vector<std::string>&) const override {
        // A rebuild asks once, which lets a test count rebuilds by comparing this number before
        // and after.
        ++insertionQueries;
        return section == badgeSection ? badgeIndex : std::nullopt;
    }
    bool isAlwaysHiddenSectionEnabled() const override { return alwaysHiddenEnabled; }
    // The counter's value means nothing to the bars, so it is dropped and the observer is called
    // bare.
    Subscription observeLayoutChanges(std::function<void()> observer) const override {
        return changes.observe([observer = std::move(observer)](const int&) { observer(); });
    }
    const Observable<std::optional<MenuBarAverageColorInfo>>& averageColorInfo() const override { return colour; }
    void activateItem(const MenuBarItem& item) const override { activated.push_back(item.windowID); }
    std::vector<Rect> displayBounds() const override { return {{{0, 0}, {1440, 900}}}; }
    std::optional<Screen> menuBarScreen() const override { return screen; }
    const Observable<std::set<std::string>>& controlledIdentifiers() const override { return controlled; }
    std::optional<MenuBarItemTriggerSummary> placingTrigger(const std::string& identifier) const override {
        const auto found = placing.find(identifier);
        return found != placing.end() ? std::optional(found->second) : std::nullopt;
    }
    std::optional<CapturedImage> itemImage(const MenuBarItem& item) const override { return pictureOf(item.tag); }
    // Tells the observer the present picture before it returns, then again after a change to any
    // item's picture, since all pictures sit in one map. A view is therefore told of pictures that
    // are not new to it and has to compare before it acts.
    Subscription observeCapturedImage(const MenuBarItemTag& tag,
                                      std::function<void(const std::optional<CapturedImage>&)> observer) const override {
        observer(pictureOf(tag));
        // The closure keeps a pointer to this source, so the source must outlive the subscription.
        // The fixtures see to that by holding it as a member while the bars are locals or later
        // members.
        return pictures.observe([this, tag, observer = std::move(observer)](const auto&) { observer(pictureOf(tag)); });
    }
    // An icon needs both a known source process and its listing in the icon processes; an item
    // whose source process is unknown gets none, even if its owner is listed.
    ImageRef fallbackIcon(const MenuBarItem& item) const override {
        return item.sourcePID && iconProcesses.contains(*item.sourcePID) ? appIcon : nullptr;
    }
    const Observable<bool>& alwaysUseAppIcon() const override { return useAppIcons; }
    bool ownerResponds(ProcessID pid) const override { return !unresponsive.contains(pid); }
    double tooltipDelay() const override { return 0.5; }
    Screens& screens() const override { return *tooltipScreens; }
    // Null until a fixture points it at a simulated Mac's workspace, so a test that reads item
    // names or tooltips must use one of the fixtures that do.
    Workspace& workspace() const override { return *itemWorkspace; }

    // Looks in a copy of the map, which the iterator must not outlive; the picture is copied out
    // before the copy goes.
    std::optional<CapturedImage> pictureOf(const MenuBarItemTag& tag) const {
        const auto all = pictures.get();
        const auto found = all.find(tag);
        return found != all.end() ? std::optional(found->second) : std::nullopt;
    }
    // Replaces the whole map, or takes the entry out when given no picture. Observers run inside
    // the call, so a test can check the view on the next line.
    void setPicture(const MenuBarItemTag& tag, std::optional<CapturedImage> picture) {
        auto all = pictures.get();
        if (picture) {
            all[tag] = *picture;
        } else {
            all.erase(tag);
        }
        pictures.set(std::move(all));
    }

    // Replaces the hidden section and rebuilds the bars that watch it before returning. The items
    // must be stored first, as the observers read the cache during the change of the counter.
    // Other sections keep what they had; a test writes those straight into the cache before it
    // makes its bar.
    void publish(std::vector<MenuBarItem> hidden) {
        cache.storage[MenuBarSectionName::hidden] = std::move(hidden);
        changes.set(changes.get() + 1);
    }

    ItemCache cache;
    MenuBarSectionName badgeSection = MenuBarSectionName::hidden;
    std::optional<std::size_t> badgeIndex;
    mutable int insertionQueries = 0;
    // Goes up by one at each publication, so the value always differs from the last and observers
    // run even when the same items are published again.
    Observable<int> changes{0};
    Observable<std::optional<MenuBarAverageColorInfo>> colour{std::nullopt};
    Observable<std::set<std::string>> controlled{{}};
    std::map<std::string, MenuBarItemTriggerSummary> placing;
    mutable std::vector<WindowID> activated;
    // Tells its observers even when the new map equals the old. Whether a repeated picture is
    // ignored is thus decided by the view under test and not by the observable.
    Observable<std::unordered_map<MenuBarItemTag, CapturedImage>> pictures{{}, Notify::always};
    ImageRef appIcon = solidPicture(16, 16, 0x30);
    std::set<ProcessID> iconProcesses;
    Observable<bool> useAppIcons{false};
    std::set<ProcessID> unresponsive;
    mutable FixedScreens fixedScreens;
    // Points at the quiet screens above until a test that shows tooltips or attaches displays
    // swaps in the simulated Mac's. The swap has to come before the bar is made if the bar is to
    // follow those screens.
    Screens* tooltipScreens = &fixedScreens;
    // Whose running applications name the items.
    Workspace* itemWorkspace = nullptr;
    std::optional<Screen> screen;
    bool alwaysHiddenEnabled = false;
};

// Applies every slide at once and remembers which views slid; a view can be held as still sliding. Holding slides,
// it leaves each sliding view where it was, as a slack machine's slide has not got it anywhere yet, until the view
// is placed at once.
class RecordingLayoutBarMover final : public LayoutBarViewMover {
public:
    // Records the view whether or not the slide is held, so an empty record proves that a pass
    // placed its views directly.
    void slide(QWidget& view, QPoint to) override {
        slid.insert(&view);
        if (holdsSlides) {
            stillSliding.insert(&view);
        } else {
            view.move(to);
        }
    }
    // A placement ends a held slide but is not recorded as one. Both matter: a test tells a slide
    // from a placement by the record, and a view placed during a slide must become a drop target
    // again.
    void place(QWidget& view, QPoint to) override {
        stillSliding.erase(&view);
        view.move(to);
    }
    bool isSliding(const QWidget& view) const override { return stillSliding.contains(&view); }

    // Gathers views until a test clears it, so a test that judges a single pass clears it just
    // before that pass.
    std::set<const QWidget*> slid;
    std::set<const QWidget*> stillSliding;
    bool holdsSlides = false;
};

// Holds one source and one mover that a test's bars share, which is how an item can be dragged
// from one bar to another. The application comes first because Qt allows no widget before it
// exists.
class LayoutBarTest : public ::testing::Test {
protected:
    // Gives the order on the bar as window IDs with 0 for the badge, which works because no item
    // here has the ID 0.
    std::vector<WindowID> windowsShown(const LayoutBarContainer& bar) const {
        std::vector<WindowID> shown;
        for (const LayoutBarArrangedWidget* view : bar.arrangedViews()) {
            const auto kind = view->kind();
            shown.push_back(kind.item ? kind.item->windowID : 0);
        }
        return shown;
    }
    // Null when the bar does not show the window. The answer holds until a rebuild makes a new
    // view for that item, so tests ask again after a change of size.
    LayoutBarArrangedWidget* viewOfWindow(const LayoutBarContainer& bar, WindowID windowID) const {
        for (LayoutBarArrangedWidget* view : bar.arrangedViews()) {
            if (view->kind().item && view->kind().item->windowID == windowID) return view;
        }
        return nullptr;
    }
    // A pointer position over the view: x is in the bar's coordinates, y is half the view's own
    // height. An item 20 wide and 22 high at x 40 gives (50, 11).
    QPoint middleOf(const QWidget& view) const { return {view.x() + view.width() / 2, view.height() / 2}; }

    QApplication& application = offscreenApplication();
    FakeLayoutBarSource source;
    RecordingLayoutBarMover mover;
};

// With the badge, which is 24 high, the row is 24 high, so the item of 22 sits at y 12 - 11 = 1
// and that of 18 at y 12 - 9 = 3. Without it the row is 22 high and the two sit at 0 and 2. An
// index of 99 puts the badge last.
TEST_F(LayoutBarTest, ARebuildPlacesTheItemsAndTheClampedBadgeEdgeToEdgeOnTheMiddleLine) {
    struct Case {
        std::optional<std::size_t> badgeIndex;
        std::vector<WindowID> expected;  // 0 stands for the badge
    };
    for (const Case& c : {Case{std::nullopt, {1, 2}}, Case{0, {0, 1, 2}}, Case{1, {1, 0, 2}}, Case{99, {1, 2, 0}}}) {
        source.badgeIndex = c.badgeIndex;
        // Written without publishing, since the bar made on the next line reads the cache by
        // itself.
        source.cache.storage[MenuBarSectionName::hidden] = {layoutBarItem(1, 20, 22), layoutBarItem(2, 30, 18)};
        LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
        EXPECT_EQ(windowsShown(bar), c.expected);
        int x = 0;
        int height = 0;
        // The height of the row is needed before any y can be checked, hence a pass of its own.
        for (const LayoutBarArrangedWidget* view : bar.arrangedViews()) height = std::max(height, view->height());
        for (const LayoutBarArrangedWidget* view : bar.arrangedViews()) {
            EXPECT_EQ(view->parentWidget(), &bar);
            EXPECT_TRUE(view->hasContainer);
            EXPECT_EQ(view->pos(), QPoint(x, height / 2 - view->height() / 2));
            x += view->width();
        }
        EXPECT_EQ(bar.size(), QSize(x, height));
        // The record is not cleared between cases, so this holds for the bars of the earlier cases
        // too.
        EXPECT_TRUE(mover.slid.empty()) << "the first pass places views directly";
    }
}

// The source gives the badge to the hidden section by default, so of two bars on one source the
// visible one has neither items nor badge.
TEST_F(LayoutBarTest, AnEmptyBarIsZeroWideAndTheNewItemsBarHoldsOnlyTheBadge) {
    source.badgeIndex = 0;
    LayoutBarContainer visible(source, MenuBarSectionName::visible, mover);
    LayoutBarContainer hidden(source, MenuBarSectionName::hidden, mover);
    EXPECT_EQ(visible.size(), QSize(0, 0));
    ASSERT_EQ(hidden.arrangedViews().size(), 1u);
    EXPECT_EQ(hidden.size(), hidden.arrangedViews().front()->size());
}

// The order is item 1, badge, item 2. A view is matched to its item by what affects its look, so a
// moved origin or a changed on-screen state keeps the view, while a new width replaces it. Keeping
// views matters as a new one would be placed at once instead of sliding.
TEST_F(LayoutBarTest, ViewsAreReusedWhenOnlyPositionOrOnScreenChangedAndSuchARebuildRunsNoPass) {
    source.badgeIndex = 1;
    source.publish({layoutBarItem(1), layoutBarItem(2)});
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    const std::vector<LayoutBarArrangedWidget*> before = bar.arrangedViews();

    std::vector<MenuBarItem> moved = {layoutBarItem(1), layoutBarItem(2)};
    moved[0].bounds.origin.x += 7;
    moved[1].isOnScreen = !moved[1].isOnScreen;
    // Cleared by hand so that the check below can tell that the rebuild set it again.
    bar.shouldAnimateNextLayoutPass = false;
    source.publish(moved);
    EXPECT_EQ(bar.arrangedViews(), before);
    EXPECT_TRUE(bar.shouldAnimateNextLayoutPass) << "a rebuild that changes nothing leaves the flag set";

    moved[1].bounds.size.width = 40;
    source.publish(moved);
    EXPECT_EQ(bar.arrangedViews()[0], before[0]);
    EXPECT_EQ(bar.arrangedViews()[1], before[1]) << "the one badge is kept";
    EXPECT_NE(bar.arrangedViews()[2], before[2]) << "a new size makes a new view";
    EXPECT_EQ(bar.arrangedViews()[2]->width(), 40);
}

// Items 1 and 2 start at x 0 and 20. With 3 put in front and 1 moved to the end, 3 goes to 0, 2
// stays at 20 and 1 goes to 40. Only item 1 is both already on the bar and in a new place, so it
// alone slides.
TEST_F(LayoutBarTest, LaterPassesSlideOnlyTheViewsAlreadyInPlace) {
    source.publish({layoutBarItem(1), layoutBarItem(2)});
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    LayoutBarArrangedWidget* first = viewOfWindow(bar, 1);
    source.publish({layoutBarItem(3), layoutBarItem(2), layoutBarItem(1)});
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{3, 2, 1}));
    EXPECT_TRUE(mover.slid.contains(first));
    EXPECT_FALSE(mover.slid.contains(viewOfWindow(bar, 3))) << "a new view is placed at once";
    EXPECT_FALSE(mover.slid.contains(viewOfWindow(bar, 2))) << "one already in its place stays";
    EXPECT_EQ(first->x(), 40);
}

// A slide takes the toolkit's time, which a loaded machine stretches: a drag finds each view where the bar put it,
// the release puts the dragged view where the pointer let go, and a view placed at once is where it was placed.
TEST_F(LayoutBarTest, DragsFindViewsWhereTheBarPutThemAndAReleaseOrAPlacementDoesNotWaitForASlide) {
    source.publish({layoutBarItem(1), layoutBarItem(2), layoutBarItem(3)});
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    mover.holdsSlides = true;
    LayoutBarArrangedWidget* dragged = viewOfWindow(bar, 1);
    // Begins the session first, as a real drag does; this freezes the bar and remembers where the
    // view came from.
    dragged->draggingSessionWillBegin({});
    bar.updateArrangedViewsForDrag(dragged, {30, 5}, LayoutBarContainer::DragPhase::updated);
    ASSERT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 1, 3}));
    ASSERT_EQ(viewOfWindow(bar, 2)->x(), 20) << "on its way to 0";

    bar.updateArrangedViewsForDrag(dragged, {30, 5}, LayoutBarContainer::DragPhase::dropped);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 1, 3})) << "the dragged view stands where the pointer is";
    // Item 2's new place, 0 to 20, holds x 10, yet an update skips it while it slides; otherwise
    // the views would trade places back and forth under a pointer at rest.
    bar.updateArrangedViewsForDrag(dragged, {10, 5}, LayoutBarContainer::DragPhase::updated);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 1, 3})) << "a view still sliding is no target";
    // A release has no later update to put things right, so it counts a sliding view as a target
    // by the place it was given, and item 1 goes to the front.
    bar.updateArrangedViewsForDrag(dragged, {10, 5}, LayoutBarContainer::DragPhase::dropped);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{1, 2, 3})) << "but the release takes it";

    // Leaving the bar takes the dragged view out and closes the gap at once: 2 stands at 0 and 3
    // at 20, both out of their held slides.
    bar.updateArrangedViewsForDrag(dragged, {0, 0}, LayoutBarContainer::DragPhase::exited);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 3}));
    for (const LayoutBarArrangedWidget* view : bar.arrangedViews()) {
        EXPECT_FALSE(mover.isSliding(*view)) << "placed at once, no view goes on to where it was sliding";
        EXPECT_EQ(view->pos(), view->placedFrame.topLeft());
    }
    EXPECT_EQ(viewOfWindow(bar, 3)->x(), 20);
    dragged->draggingSessionEnded({}, Qt::IgnoreAction);
}

// Uses the real mover. No events are processed between the slide and the placement, so the slide
// cannot have run out by itself, and if it survived the placement it would later carry the view on
// to x 40.
TEST(AnimatedLayoutBarViewMoverTest, APlacementEndsTheSlideTheViewWasIn) {
    QApplication& application = offscreenApplication();
    (void)application;
    QWidget view;
    AnimatedLayoutBarViewMover animated;
    animated.slide(view, {40, 0});
    EXPECT_TRUE(animated.isSliding(view));
    animated.place(view, {10, 0});
    EXPECT_FALSE(animated.isSliding(view));
    EXPECT_EQ(view.pos(), QPoint(10, 0));
}

// Two publications arrive while the bar is frozen. They are not queued: unfreezing reads the cache
// as it then stands, [3, 1, 2], in one rebuild. Setting a live bar live again must do nothing, or
// a drag that ends would rebuild its bar twice.
TEST_F(LayoutBarTest, AFrozenBarDropsRebuildsAndUnfreezingShowsTheCacheOfThatMomentOnce) {
    source.publish({layoutBarItem(1)});
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    bar.setCanSetArrangedViews(false);
    source.publish({layoutBarItem(1), layoutBarItem(2)});
    source.publish({layoutBarItem(3), layoutBarItem(1), layoutBarItem(2)});
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{1}));
    const int queriesBefore = source.insertionQueries;
    bar.setCanSetArrangedViews(true);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{3, 1, 2}));
    EXPECT_EQ(source.insertionQueries, queriesBefore + 1) << "one rebuild";
    bar.setCanSetArrangedViews(true);
    EXPECT_EQ(source.insertionQueries, queriesBefore + 1) << "already live";
}

// The three channels are equal, so the brightness is the grey itself whatever weight a channel
// has. The badge is white until a colour is known, then black at 0.68 and white at 0.66. The
// colour is set on a standing bar, so the same badge must follow it without a rebuild.
TEST_F(LayoutBarTest, TheBadgeFollowsTheSampledColourBlackOnlyAboveTwoThirds) {
    source.badgeIndex = 0;
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    auto* badge = dynamic_cast<LayoutBarNewItemsBadgeView*>(bar.arrangedViews().front());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->look().colour, QColor(Qt::white)) << "no colour yet";
    struct Case {
        double grey;
        QColor expected;
    };
    for (const Case& c : {Case{0.68, Qt::black}, Case{0.66, Qt::white}, Case{0.1, Qt::white}}) {
        source.colour.set(MenuBarAverageColorInfo{CGColor{ColorSpace::deviceRGB, {c.grey, c.grey, c.grey, 1}}});
        EXPECT_EQ(badge->look().colour, c.expected) << c.grey;
    }
}

// A change of screen alone does not hand the colour over again; a change in whether the screen has
// a notch does.
TEST_F(LayoutBarTest, TheBadgeTakesTheSampledColourAgainWhenTheScreensChangeOrItsWindowGoesToAScreenOfOtherNotch) {
    const MenuBarAverageColorInfo light{CGColor{ColorSpace::deviceRGB, {0.9, 0.9, 0.9, 1}}};
    source.colour.set(light);
    source.badgeIndex = 0;
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    auto* badge = dynamic_cast<LayoutBarNewItemsBadgeView*>(bar.arrangedViews().front());
    ASSERT_NE(badge, nullptr);
    // Wipes the colour from the badge behind the bar's back. The source's colour stays the same
    // and sends nothing, so a colour found on the badge afterwards was handed over by the bar in
    // answer to the event.
    const auto staleBadge = [&] { badge->averageColorInfo = std::nullopt; };

    staleBadge();
    source.fixedScreens.changes.send({});
    EXPECT_EQ(badge->averageColorInfo, light) << "a change of the screens";

    Screen notched{.displayID = 1, .frame = {{0, 0}, {1512, 982}}};
    // The left area alone counts as a notch for this flag, while the mark drawn in the visible bar
    // needs the areas on both sides.
    notched.auxiliaryTopLeftArea = Rect{{0, 950}, {660, 32}};
    const Screen plain{.displayID = 2, .frame = {{0, 0}, {1440, 900}}};
    struct Case {
        std::optional<Screen> screen;
        bool hasNotch;
        bool recoloured;
    };
    // The cases build on each other and their order matters: to a notch recolours, the same screen
    // again does not, back to a plain screen does, and no screen at all counts as no notch, which
    // is no change from the plain one.
    for (const Case& c : {Case{notched, true, true}, Case{notched, true, false}, Case{plain, false, true},
                          Case{std::nullopt, false, false}}) {
        source.screen = c.screen;
        staleBadge();
        // The event Qt itself sends when a window's screen changes. Sending it by hand reaches the
        // bar before the call returns and needs no shown window.
        QEvent moved(QEvent::ScreenChangeInternal);
        QCoreApplication::sendEvent(&bar, &moved);
        EXPECT_EQ(bar.lastScreenHasNotch(), c.hasNotch) << c.hasNotch << c.recoloured;
        EXPECT_EQ(badge->averageColorInfo, c.recoloured ? std::optional(light) : std::nullopt)
            << c.hasNotch << c.recoloured;
    }
}

TEST_F(LayoutBarTest, TheBadgeIsItsTextWidePlusTwentyAndFadesWhileDragged) {
    source.badgeIndex = 0;
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    auto* badge = dynamic_cast<LayoutBarNewItemsBadgeView*>(bar.arrangedViews().front());
    QFont font;
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(badge->text())));
    EXPECT_EQ(badge->size(), QSize(textWidth + 20, 24));
    EXPECT_EQ(badge->look().fillAlpha, 0.25);
    badge->draggingSessionWillBegin({});
    EXPECT_DOUBLE_EQ(badge->look().fillAlpha, 0.1125);
    EXPECT_DOUBLE_EQ(badge->look().outlineAlpha, 0.2925);
    EXPECT_DOUBLE_EQ(badge->look().textAlpha, 0.45);
    // Taking a picture runs the painting code in its dragged state.
    EXPECT_FALSE(badge->grab().toImage().isNull());
}

// A view sized from bounds is at least 14 wide and 18 high and at most 240 wide: 10 x 10 grows to
// 14 x 18, and 300 shrinks to 240 while its height of 22 stays.
TEST_F(LayoutBarTest, ItemViewsAreSizedFromBoundsWithinTheirLimitsAndEnabledWhenMovable) {
    struct Case {
        double width;
        double height;
        QSize expected;
    };
    for (const Case& c : {Case{10, 10, {14, 18}}, Case{300, 22, {240, 22}}, Case{30, 24, {30, 24}}}) {
        EXPECT_EQ(LayoutBarItemView(source, layoutBarItem(1, c.width, c.height)).size(), c.expected);
    }
    // Movability follows from the tag, and the clock's is one that cannot be moved. Its view is
    // dimmed to 0.67, a level apart from the 0.45 of a dragged one.
    MenuBarItem clock = layoutBarItem(5);
    clock.tag = MenuBarItemTag::clock();
    LayoutBarItemView immovable(source, clock);
    EXPECT_FALSE(immovable.isEnabled);
    EXPECT_EQ(immovable.opacity(), 0.67);
    LayoutBarItemView movable(source, layoutBarItem(1));
    EXPECT_TRUE(movable.isEnabled);
    EXPECT_EQ(movable.opacity(), 1.0);
    movable.draggingSessionWillBegin({});
    EXPECT_EQ(movable.opacity(), 0.45);
}

// Names are read from the running applications and the defaults of a simulated Mac.
class LayoutBarItemNameTest : public sim::test::SimulatedMacTest {
protected:
    // Runs before the test's body makes a view, so the workspace is there when a view first asks
    // for a name.
    LayoutBarItemNameTest() { source.itemWorkspace = &platform.workspace(); }

    PlatformBinding binding{platform};
    QApplication& application = offscreenApplication();
    FakeLayoutBarSource source;
};

// Two facts are kept apart: a controlled item is dimmed and carries the bolt, while the tooltip
// names a trigger only if one places the item. Here the item is controlled first with no placing
// trigger, and its tooltip is the bare name.
TEST_F(LayoutBarItemNameTest, ATriggerControlledItemIsDimmedAndItsPlacingTriggerNamedInTheTooltip) {
    LayoutBarItemView view(source, layoutBarItem(1));
    const std::string identifier = layoutBarItem(1).tag.tagIdentifier();
    EXPECT_FALSE(view.isControlledByTrigger());
    EXPECT_TRUE(view.accessibleDescription().isEmpty());
    source.controlled.set({identifier});
    EXPECT_TRUE(view.isControlledByTrigger());
    EXPECT_EQ(view.opacity(), 0.45);
    EXPECT_EQ(LayoutBarItemView::triggerBadge(), (SymbolImage{"bolt.fill", "Controlled by a trigger"}));
    EXPECT_EQ(view.accessibleDescription(), "Controlled by a trigger") << "what the bolt tells accessibility";
    source.controlled.set({});
    EXPECT_TRUE(view.accessibleDescription().isEmpty()) << "no bolt";
    // A view made after the item came under control gets no change to react to, so it must read
    // the present set when it is made.
    source.controlled.set({identifier});
    LayoutBarItemView controlledFromTheStart(source, layoutBarItem(1));
    EXPECT_EQ(controlledFromTheStart.accessibleDescription(), "Controlled by a trigger");

    const QString name = QString::fromStdString(layoutBarItem(1).displayName(platform.workspace()));
    EXPECT_EQ(view.tooltipText(), name) << "no placing trigger";
    struct Case {
        MenuBarItemTriggerSummary trigger;
        QString label;
    };
    // The label is the trigger's own name with spaces and tabs trimmed, so " At work\t " reads "At
    // work". A name blank after that gives way to the other two texts joined by a colon, or the
    // last alone when the middle one is empty. A line break is not trimmed, so "Two\n" keeps it.
    for (const Case& c : {Case{{" At work\t ", "Wi-Fi", "On network"}, "At work"},
                          Case{{"  ", "", "On network"}, "On network"},
                          Case{{"", "Wi-Fi", "On network"}, "Wi-Fi: On network"},
                          Case{{"Two\n", "", "x"}, "Two\n"}}) {
        // A plain map that tells nobody, so the tooltip's text must be worked out anew at each
        // call.
        source.placing[identifier] = c.trigger;
        EXPECT_EQ(view.tooltipText(), name + " — placed by trigger “" + c.label + "”") << c.trigger.name;
    }
}

// The position is in the view's own coordinates. The held buttons are those down after the event,
// as Qt counts them: a press includes its own button, a release leaves it out, and a move names no
// button but still lists the one held. The view has handled the event when this returns.
void sendLayoutBarMouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// The view is 20 wide, so a release at x 50 is outside it. A move of two points with the button
// down is enough to make the press no click.
TEST_F(LayoutBarTest, OnlyAPrimaryClickInsideWithoutADragActivatesTheItemOnce) {
    struct Case {
        const char* what;
        Qt::MouseButton button;
        bool dragsBetween;
        QPoint releasedAt;
        std::vector<WindowID> expected;
    };
    for (const Case& c : {Case{"plain click", Qt::LeftButton, false, {5, 5}, {1}},
                          Case{"after a drag", Qt::LeftButton, true, {5, 5}, {}},
                          Case{"released outside", Qt::LeftButton, false, {50, 5}, {}},
                          Case{"secondary button", Qt::RightButton, false, {5, 5}, {}}}) {
        source.activated.clear();
        LayoutBarItemView view(source, layoutBarItem(1));
        sendLayoutBarMouse(view, QEvent::MouseButtonPress, {5, 5}, c.button, c.button);
        if (c.dragsBetween) sendLayoutBarMouse(view, QEvent::MouseMove, {7, 5}, Qt::NoButton, c.button);
        sendLayoutBarMouse(view, QEvent::MouseButtonRelease, c.releasedAt, c.button, Qt::NoButton);
        EXPECT_EQ(source.activated, c.expected) << c.what;
    }
}

// The type starts with the application's own bundle identifier, which keeps these drags apart from
// those of other applications.
TEST(LayoutBarDragTypeTest, TheDragTypeIsTheBundleIdentifierWithTheEditorsSuffix) {
    EXPECT_EQ(layoutBarItemDragType(), QString::fromStdString(bundleIdentifier()) + ".layout-bar-item");
}

TEST_F(LayoutBarTest, TheBaseViewSaysNothingOfWhatItStandsFor) {
    // The child process then runs the test binary afresh instead of going on from a fork, which
    // matters once an application may have started threads. GoogleTest puts its flags back after
    // the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LayoutBarArrangedWidget().kind(), "Subclasses must override kind");
}

// The row is 1, 2, 3, badge. Dragging 1 over 3 gives 2, 3, 1, badge, and no later step may alter
// that. Each of those steps has one reason to be refused: a sliding view, a point beyond the row,
// the badge, a disabled view.
TEST_F(LayoutBarTest, ADraggedItemTakesThePlaceOfTheNearestEnabledView) {
    source.badgeIndex = 3;
    source.publish({layoutBarItem(1), layoutBarItem(2), layoutBarItem(3)});
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    LayoutBarArrangedWidget* dragged = viewOfWindow(bar, 1);
    dragged->draggingSessionWillBegin({});
    EXPECT_FALSE(bar.canSetArrangedViews());
    EXPECT_EQ(bar.updateArrangedViewsForDrag(dragged, middleOf(*viewOfWindow(bar, 3)),
                                             LayoutBarContainer::DragPhase::updated),
              Qt::MoveAction);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 3, 1, 0}));

    mover.stillSliding.insert(viewOfWindow(bar, 2));
    bar.updateArrangedViewsForDrag(dragged, middleOf(*viewOfWindow(bar, 2)), LayoutBarContainer::DragPhase::updated);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 3, 1, 0})) << "a sliding view is no target";
    // With the slide over, view 2 would be a valid target again, so the refusal after it is
    // disabled can only come from that.
    mover.stillSliding.clear();

    bar.updateArrangedViewsForDrag(dragged, {-30, 5}, LayoutBarContainer::DragPhase::updated);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 3, 1, 0})) << "beyond the row in the source bar";
    bar.updateArrangedViewsForDrag(dragged, middleOf(*bar.arrangedViews().back()),
                                   LayoutBarContainer::DragPhase::updated);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 3, 1, 0})) << "the badge is left out of item drags";

    viewOfWindow(bar, 2)->isEnabled = false;
    bar.updateArrangedViewsForDrag(dragged, middleOf(*viewOfWindow(bar, 2)), LayoutBarContainer::DragPhase::updated);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 3, 1, 0})) << "a disabled view is no target";

    // A drag whose source is no bar view is not accepted, which tells the dragging side that
    // nothing will be dropped.
    EXPECT_EQ(bar.updateArrangedViewsForDrag(nullptr, {0, 0}, LayoutBarContainer::DragPhase::updated),
              Qt::IgnoreAction);
}

// The end of the drag does two things in turn: it takes the view out of the bar it visited and
// gives it back, then it rebuilds the home bar. The cache has changed to 3, 1, 2 by then, so that
// order shows and not the one from before the drag.
TEST_F(LayoutBarTest, ACancelledDragPutsTheViewBackAndShowsTheCacheAgainUnanimated) {
    source.publish({layoutBarItem(1), layoutBarItem(2), layoutBarItem(3)});
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    LayoutBarContainer other(source, MenuBarSectionName::visible, mover);
    LayoutBarArrangedWidget* dragged = viewOfWindow(bar, 1);
    dragged->draggingSessionWillBegin({});
    ASSERT_TRUE(dragged->oldContainerInfo);
    EXPECT_EQ(dragged->oldContainerInfo->index, 0);

    // Leaving the bar does not end the session: the bar stays frozen and the view keeps its way
    // back until the end of the drag.
    bar.updateArrangedViewsForDrag(dragged, {0, 0}, LayoutBarContainer::DragPhase::exited);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{2, 3}));
    mover.slid.clear();
    other.updateArrangedViewsForDrag(dragged, {0, 0}, LayoutBarContainer::DragPhase::entered);
    EXPECT_EQ(windowsShown(other), (std::vector<WindowID>{1})) << "a bar without candidates takes it";
    EXPECT_TRUE(mover.slid.empty()) << "its first appearance does not slide";

    // Written without publishing, so only the rebuild at the end of the drag can bring this order
    // to the bar.
    source.cache.storage[MenuBarSectionName::hidden] = {layoutBarItem(3), layoutBarItem(1), layoutBarItem(2)};
    mover.slid.clear();
    dragged->draggingSessionEnded({}, Qt::IgnoreAction);
    EXPECT_TRUE(windowsShown(other).empty());
    EXPECT_TRUE(bar.canSetArrangedViews());
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{3, 1, 2})) << "the cache of that moment";
    EXPECT_TRUE(mover.slid.empty());
    EXPECT_FALSE(dragged->isDraggingPlaceholder());
    EXPECT_FALSE(dragged->oldContainerInfo);
}

// A badge is no target for a dragged item, so with nothing else in the bar the pointer decides: x
// 1 is left of the badge's middle and puts the item before it, the badge's last point puts it
// after.
TEST_F(LayoutBarTest, AnItemDroppedIntoABarOfOnlyTheBadgeLandsOnThePointersSide) {
    source.badgeIndex = 0;
    source.badgeSection = MenuBarSectionName::visible;
    source.publish({layoutBarItem(1), layoutBarItem(2)});
    LayoutBarContainer hidden(source, MenuBarSectionName::hidden, mover);
    struct Case {
        bool rightOfBadge;
        std::vector<WindowID> expected;
    };
    for (const Case& c : {Case{false, {2, 0}}, Case{true, {0, 2}}}) {
        LayoutBarContainer visible(source, MenuBarSectionName::visible, mover);
        // Asked for again in each case, because the end of the previous drag rebuilt the bar.
        LayoutBarArrangedWidget* dragged = viewOfWindow(hidden, 2);
        dragged->draggingSessionWillBegin({});
        const QWidget& badge = *visible.arrangedViews().front();
        visible.updateArrangedViewsForDrag(dragged, {c.rightOfBadge ? badge.width() - 1 : 1, 5},
                                           LayoutBarContainer::DragPhase::entered);
        EXPECT_EQ(windowsShown(visible), c.expected);
        // Entering the second bar takes the view out of the first, even with no exit sent: a view
        // stands in one bar at a time.
        EXPECT_EQ(windowsShown(hidden), (std::vector<WindowID>{1}));
        dragged->draggingSessionEnded({}, Qt::IgnoreAction);
        EXPECT_EQ(windowsShown(hidden), (std::vector<WindowID>{1, 2}));
    }
}

// With the badge dragged, items are targets, unlike the reverse. The source still puts the badge
// first, so the end of the drag returns it there even though the drag was accepted: the bar shows
// what the source says and not what was dropped.
TEST_F(LayoutBarTest, AnyBadgeDragRebuildsItsBarFromTheCache) {
    source.badgeIndex = 0;
    source.publish({layoutBarItem(1), layoutBarItem(2)});
    LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
    LayoutBarArrangedWidget* badge = bar.arrangedViews().front();
    badge->draggingSessionWillBegin({});
    bar.updateArrangedViewsForDrag(badge, middleOf(*viewOfWindow(bar, 2)), LayoutBarContainer::DragPhase::updated);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{1, 2, 0})) << "the badge may take an item's place";
    badge->draggingSessionEnded({}, Qt::MoveAction);
    EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{0, 1, 2}));
    EXPECT_TRUE(bar.canSetArrangedViews());
}

// Answers every modal alert with its first button while it lives, keeping each alert's informative text.
class LayoutBarModalAlertAnswerer {
public:
    // A modal alert does not return until it is answered, so the test that raised it cannot press
    // the button itself. The alert runs an event loop of its own, and this timer, firing whenever
    // that loop is idle, does it from there. It must therefore be alive before the action that
    // raises the alert.
    LayoutBarModalAlertAnswerer() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            // Both texts are read before the click, which closes the dialog. They are found by
            // object name, so an alert without these labels cannot be answered here.
            answered.push_back(dialog->findChild<QLabel*>("alertMessage")->text().toStdString() + " " +
                               dialog->findChild<QLabel*>("alertInformativeText")->text().toStdString());
            dialog->findChild<QPushButton*>("alertButton1")->click();
        });
        poll_.start(0);
    }

    std::vector<std::string> answered;

private:
    QTimer poll_;
};

// Presses and moves a single point, well below the distance Qt usually asks for, since the first
// move with the button down is meant to start the drag. The button stays down; a test that needs
// the release sends it.
void pressAndDrag(QWidget& view) {
    sendLayoutBarMouse(view, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendLayoutBarMouse(view, QEvent::MouseMove, {6, 5}, Qt::NoButton, Qt::LeftButton);
}

// Plays the drag from real mouse events instead of calling the session's methods. The started drag
// carries the editor's type and the view's picture but empty data, as the receiving bar works with
// the source view itself.
TEST_F(LayoutBarTest, TheFirstDragEventStartsTheEditorsDragOfAMovableItemFromALiveBar) {
    struct Case {
        const char* what;
        std::function<void(LayoutBarContainer&, LayoutBarItemView&)> prepare;
        bool starts;
    };
    const std::vector<Case> cases{
        {"movable", [](LayoutBarContainer&, LayoutBarItemView&) {}, true},
        {"frozen bar", [](LayoutBarContainer& bar, LayoutBarItemView&) { bar.setCanSetArrangedViews(false); }, false},
    };
    for (const Case& c : cases) {
        source.unresponsive.clear();
        source.activated.clear();
        source.publish({layoutBarItem(1), layoutBarItem(2)});
        DragDriver hand;
        LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
        auto* view = dynamic_cast<LayoutBarItemView*>(viewOfWindow(bar, 1));
        ASSERT_NE(view, nullptr);
        c.prepare(bar, *view);
        pressAndDrag(*view);
        ASSERT_EQ(hand.begun().size(), c.starts ? 1u : 0u) << c.what;
        // Sent in both cases, since a press that moved counts as a drag for the click even when
        // the bar refused to start one.
        sendLayoutBarMouse(*view, QEvent::MouseButtonRelease, {6, 5}, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(source.activated.empty()) << c.what << ": a press that dragged is no click";
        if (!c.starts) continue;
        const DragDriver::Begun& begun = hand.begun().front();
        EXPECT_EQ(begun.item.type, layoutBarItemDragType());
        EXPECT_TRUE(begun.item.data.isEmpty());
        EXPECT_EQ(begun.item.frame, view->rect());
        EXPECT_FALSE(begun.item.image.isNull());
        EXPECT_EQ(begun.sourceView, view);
        EXPECT_FALSE(bar.canSetArrangedViews());
        EXPECT_TRUE(view->isDraggingPlaceholder());
        // The drag under way has frozen the bar, so the next move is refused for the same reason
        // as in the frozen case.
        sendLayoutBarMouse(*view, QEvent::MouseMove, {8, 5}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(hand.begun().size(), 1u) << "the bar the drag holds starts no other";
        // Taken out of the bar and then cancelled: the item must come back although it had already
        // left the row.
        hand.moveOutside();
        hand.cancel();
        EXPECT_TRUE(bar.canSetArrangedViews());
        EXPECT_FALSE(view->isDraggingPlaceholder());
        EXPECT_EQ(windowsShown(bar), (std::vector<WindowID>{1, 2}));
    }
}

// The refusals tell the person why, by the item's name, which the simulated Mac's defaults and applications give.
TEST_F(LayoutBarItemNameTest, ADragOfAnItemThatCannotMoveOrWhoseOwnerHangsIsRefusedWithAnAlert) {
    RecordingLayoutBarMover mover;
    const std::string name = layoutBarItem(1).displayName(platform.workspace());
    struct Case {
        const char* what;
        std::function<void(LayoutBarItemView&)> prepare;
        std::string alert;
    };
    const std::vector<Case> cases{
        {"immovable", [](LayoutBarItemView& view) { view.isEnabled = false; },
         "Menu bar item is not movable. macOS prohibits \"" + name + "\" from being moved."},
        {"owner not responding", [this](LayoutBarItemView& view) { source.unresponsive.insert(view.item().ownerPID); },
         "Menu bar item is not movable. " + name +
             " is unresponsive. Until it is restarted, it cannot be moved. Movement of other menu bar items may also "
             "be affected until this is resolved."},
    };
    for (const Case& c : cases) {
        source.unresponsive.clear();
        source.publish({layoutBarItem(1), layoutBarItem(2)});
        DragDriver hand;
        // Made before the press, because the alert opens inside the mouse event and holds up the
        // test until it is answered.
        LayoutBarModalAlertAnswerer person;
        LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
        auto* view = dynamic_cast<LayoutBarItemView*>(bar.arrangedViews().front());
        ASSERT_NE(view, nullptr);
        c.prepare(*view);
        pressAndDrag(*view);
        EXPECT_TRUE(hand.begun().empty()) << c.what;
        EXPECT_EQ(person.answered, std::vector<std::string>{c.alert}) << c.what;
        EXPECT_TRUE(bar.canSetArrangedViews()) << c.what;
    }
}

// The badge has no click and no owner to ask, so a live bar is all it needs to be dragged.
// Released over no bar, the drag ends as refused and the bar is freed again.
TEST_F(LayoutBarTest, TheBadgeIsDraggedAsDrawnUnlessADragHoldsItsBar) {
    source.badgeIndex = 0;
    for (const bool frozen : {false, true}) {
        DragDriver hand;
        LayoutBarContainer bar(source, MenuBarSectionName::hidden, mover);
        bar.setCanSetArrangedViews(!frozen);
        LayoutBarArrangedWidget& badge = *bar.arrangedViews().front();
        pressAndDrag(badge);
        ASSERT_EQ(hand.begun().size(), frozen ? 0u : 1u) << frozen;
        if (frozen) continue;
        EXPECT_EQ(hand.begun().front().item.type, layoutBarItemDragType());
        EXPECT_EQ(hand.begun().front().item.image.size(), badge.size());
        EXPECT_EQ(hand.drop(), Qt::IgnoreAction) << "released over no bar";
        EXPECT_TRUE(bar.canSetArrangedViews());
    }
}

// A bar of two items, the first pictured at 44 x 44 pixels at scale 2.
class LayoutBarPictureTest : public LayoutBarTest {
protected:
    // Returns a value only so that it can initialise a member and thereby run between the item and
    // the bar: members are set up in the order they are declared. The picture of 44 pixels at
    // scale 2 is 22 points wide.
    bool publishPicturedItems() {
        source.setPicture(item.tag, CapturedImage{solidPicture(44, 44, 1), 2});
        source.publish({item, layoutBarItem(2)});
        return true;
    }

    const MenuBarItem item = layoutBarItem(1);
    // Before the bar is made, which reads them at once.
    const bool published = publishPicturedItems();
    LayoutBarContainer bar{source, MenuBarSectionName::hidden, mover};
    // Kept for the whole test, which is sound as long as rebuilds leave the item's size and tag
    // alone and so keep its view.
    LayoutBarItemView* view = dynamic_cast<LayoutBarItemView*>(viewOfWindow(bar, 1));
};

// The size in points is the pixels divided by the scale: 8 x 10 at 2 gives 4 x 5, below the 14 x
// 18 that bounds are held to. Item 2 then closes up to x 4 without sliding.
TEST_F(LayoutBarPictureTest, APictureSizesTheViewUnclampedAndOnlyAPictureThatDiffersChangesIt) {
    EXPECT_EQ(view->size(), QSize(22, 22));
    EXPECT_FALSE(view->usesPlaceholder());

    mover.slid.clear();
    source.setPicture(item.tag, CapturedImage{solidPicture(8, 10, 1), 2});
    EXPECT_EQ(view->size(), QSize(4, 5)) << "no minimum for a picture";
    EXPECT_EQ(viewOfWindow(bar, 2)->x(), 4) << "the bar is laid out again";
    EXPECT_TRUE(mover.slid.empty()) << "without sliding";

    const ImageRef shown = view->cachedImage()->cgImage;
    struct Case {
        const char* what;
        CapturedImage picture;
        bool applied;
    };
    // A second image with the same pixels does not compare equal to the one shown, so the
    // comparison below tells whether the view took the new image or kept its own. A view that took
    // it would lay out the bar again at each capture. The same image at another scale does count
    // as a change.
    for (const Case& c : {Case{"the same pixels", {solidPicture(8, 10, 1), 2}, false},
                          Case{"other pixels", {solidPicture(8, 10, 9), 2}, true},
                          Case{"another scale", {shown, 1}, true}}) {
        const CapturedImage before = *view->cachedImage();
        source.setPicture(item.tag, c.picture);
        EXPECT_EQ(*view->cachedImage() == c.picture, c.applied) << c.what;
        if (!c.applied) {
            EXPECT_EQ(*view->cachedImage(), before) << c.what;
        }
        // Puts the first picture back so that every case starts from the same state.
        source.setPicture(item.tag, CapturedImage{shown, 2});
    }
    source.setPicture(item.tag, std::nullopt);
    EXPECT_TRUE(view->usesPlaceholder());
    EXPECT_EQ(view->size(), QSize(20, 22)) << "sized from the bounds again";
}

// Dropping a picture is harmless because a later one replaces it, but the view must not note it as
// shown: the same picture sent again would then pass for unchanged and the old one would stay. At
// 20 pixels and scale 2 it finally gives 10 points.
TEST_F(LayoutBarPictureTest, PicturesArrivingWhileADragHoldsTheBarAreDroppedNotQueued) {
    LayoutBarArrangedWidget* dragged = viewOfWindow(bar, 2);
    dragged->draggingSessionWillBegin({});
    const CapturedImage later{solidPicture(20, 20, 1), 2};
    source.setPicture(item.tag, later);
    EXPECT_EQ(view->size(), QSize(22, 22));
    dragged->draggingSessionEnded({}, Qt::IgnoreAction);
    ASSERT_EQ(viewOfWindow(bar, 1), view) << "the view is kept across the rebuild";
    EXPECT_EQ(view->size(), QSize(22, 22)) << "nothing was queued";
    source.setPicture(item.tag, later);
    EXPECT_EQ(view->size(), QSize(10, 10)) << "compared with the picture shown, not the one dropped";
}

// An owner's icon may become known only after the view is made, and nothing announces it, so the
// view looks again whenever it is drawn with the generic symbol.
TEST_F(LayoutBarTest, WithoutAPictureThePlaceholderTakesTheOwnersIconOnceItIsKnown) {
    LayoutBarItemView view(source, layoutBarItem(1));
    EXPECT_TRUE(view.usesPlaceholder());
    EXPECT_FALSE(view.placeholderResolvedFromApp());
    EXPECT_FALSE(view.placeholderImage().isNull()) << "the generic symbol";
    source.iconProcesses.insert(42);
    view.grab();
    EXPECT_TRUE(view.placeholderResolvedFromApp()) << "at the first redraw after the icon is known";

    MenuBarItem pictured = layoutBarItem(2);
    source.setPicture(pictured.tag, CapturedImage{solidPicture(40, 44, 1), 2});
    MenuBarItem iconless = layoutBarItem(3);
    iconless.sourcePID = 7;
    source.setPicture(iconless.tag, CapturedImage{solidPicture(40, 44, 1), 2});
    LayoutBarItemView withIcon(source, pictured);
    LayoutBarItemView withoutIcon(source, iconless);
    EXPECT_FALSE(withIcon.usesPlaceholder());
    // Choosing application icons hides a picture only where there is an icon to put in its place:
    // process 42 has one, process 7 has none and keeps its picture.
    source.useAppIcons.set(true);
    EXPECT_TRUE(withIcon.usesPlaceholder()) << "application icons chosen";
    EXPECT_FALSE(withoutIcon.usesPlaceholder()) << "no icon to show instead";
}

// The generic symbol takes the appearance of the view's window at each switch: drawn once, it stayed near black on
// the dark window.
TEST_F(LayoutBarTest, TheGenericSymbolTakesItsWindowsAppearanceAtEachSwitch) {
    QWidget window;
    auto* view = new LayoutBarItemView(source, layoutBarItem(1), &window);
    ASSERT_FALSE(view->placeholderResolvedFromApp());
    for (const SystemAppearance shown : {SystemAppearance::dark, SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        const int ink = test::inkLightness(view->placeholderImage());
        EXPECT_EQ(ink > 160, dark) << ink;
    }
}

// The Control Center namespace, this title and the missing source process together make the slot
// an unidentified one. Its owner's icon would be the same for every such slot and say nothing
// about the item, so the generic symbol stays after a redraw too.
TEST_F(LayoutBarItemNameTest, AnUnidentifiedControlCenterSlotAlwaysShowsTheGenericSymbol) {
    MenuBarItem slot = layoutBarItem(1, 20, 22, MenuBarItemTag::Namespace::controlCenter());
    slot.tag.title = "Item-3";
    slot.sourcePID = std::nullopt;
    source.iconProcesses.insert(slot.ownerPID);
    ASSERT_TRUE(LayoutBarItemView::isUnidentifiedControlCenterSlot(slot));
    LayoutBarItemView view(source, slot);
    view.grab();
    EXPECT_FALSE(view.placeholderResolvedFromApp());
    EXPECT_FALSE(view.placeholderImage().isNull());
}

// The delay is half a second. At 400 ms the panel is still hidden; at 600 ms it shows, unless a
// press came between. Time is the simulated clock's, so the test waits for nothing. The panel is
// shared by the whole process, so each round ends with it hidden.
TEST_F(LayoutBarItemNameTest, TheTooltipShowsAfterItsDelayAndAPressCancelsIt) {
    WindowLayer layer{platform, loop};
    source.tooltipScreens = &platform.screens();
    source.placing[layoutBarItem(1).tag.tagIdentifier()] = {"At work", "", ""};
    QWidget window;
    window.setGeometry(300, 300, 100, 40);
    auto* view = new LayoutBarItemView(source, layoutBarItem(1), &window);
    window.show();
    QCoreApplication::processEvents();
    CustomTooltipPanel& panel = CustomTooltipPanel::shared();
    for (const bool pressed : {false, true}) {
        // The view lies at its window's origin, so the same point serves as view and window
        // position.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(view, &enter);
        time.advance(std::chrono::milliseconds(400));
        EXPECT_FALSE(panel.isShown()) << "before the delay";
        if (pressed) sendLayoutBarMouse(*view, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        time.advance(std::chrono::milliseconds(200));
        EXPECT_EQ(panel.isShown(), !pressed);
        if (!pressed) {
            EXPECT_EQ(QString::fromStdString(panel.text()), view->tooltipText());
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
        EXPECT_FALSE(panel.isShown()) << "leaving hides it";
    }
    // A cancelled show ends on the loop.
    settle();
}

// The bars as they are shown, on a simulated Mac whose screens they follow.
class LayoutBarOnScreenTest : public sim::test::SimulatedMacTest {
protected:
    // Set before a test makes its bars, which take their screens from the source when they are
    // made.
    LayoutBarOnScreenTest() {
        source.tooltipScreens = &platform.screens();
        source.itemWorkspace = &platform.workspace();
    }
    // A shown view under the pointer schedules its tooltip; the show its end cancelled ends on the loop.
    ~LayoutBarOnScreenTest() override { settle(); }

    // A screen 1512 points wide whose notch spans `notchMinX` to `notchMaxX`; none without the areas.
    static Screen notchedScreen(double notchMinX, double notchMaxX, bool bothAreas = true) {
        // The menu bar is the top strip of 32 points, y 950 to 982. The right area runs from the
        // notch to the screen's edge: for a notch from 660 to 852 it is 1512 - 852 = 660 wide.
        Screen screen{.displayID = 1, .frame = {{0, 0}, {1512, 982}}};
        screen.auxiliaryTopLeftArea = Rect{{0, 950}, {notchMinX, 32}};
        if (bothAreas) screen.auxiliaryTopRightArea = Rect{{notchMaxX, 950}, {1512 - notchMaxX, 32}};
        return screen;
    }
    static QRect geometryOf(const QWidget& view) { return view.geometry(); }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    FakeLayoutBarSource source;
    RecordingLayoutBarMover mover;
    // Declared before the dependencies built from them, because members are set up in that order.
    Observable<MenuBarAppearanceConfigurationV2> configuration{MenuBarAppearanceConfigurationV2::defaultConfiguration()};
    Observable<SpaceInfo> activeSpace{SpaceInfo{}};
    MenuBarItemContainer::Dependencies containerDependencies{configuration, activeSpace, platform.host()};
};

// Two items make a bar of 40, which fits in 400. Thirty make 600, and with 7.5 on either side the
// view needs 615, so it scrolls. Half points are rounded down for the bar's x: 615 - 7.5 - 600 =
// 7.5 becomes 7, which leaves 8 at the right.
TEST_F(LayoutBarOnScreenTest, AShortBarSitsAtTheRightEndAndAWideOneScrollsSideways) {
    struct Case {
        int items;
        bool scrolls;
    };
    for (const Case& c : {Case{2, false}, Case{30, true}}) {
        std::vector<MenuBarItem> items;
        for (int index = 1; index <= c.items; ++index) items.push_back(layoutBarItem(static_cast<WindowID>(index)));
        source.publish(items);
        LayoutBarScrollView scroll(source, MenuBarSectionName::hidden, mover);
        scroll.resize(400, 48);
        scroll.show();
        // Layout and the first scroll position settle through events, so the geometry is read only
        // after these have run.
        QCoreApplication::processEvents();
        const LayoutBarPaddingView& padding = scroll.paddingView();
        const QWidget& bar = padding.container();
        EXPECT_EQ(padding.height(), scroll.viewport()->height()) << c.items;
        EXPECT_EQ(padding.minimumWidth(), static_cast<int>(std::ceil(bar.width() + 15.0))) << c.items;
        EXPECT_EQ(padding.width(), std::max(scroll.viewport()->width(), padding.minimumWidth())) << c.items;
        EXPECT_EQ(padding.width() - (bar.x() + bar.width()), 8) << c.items << ": at least 7.5 at the right";
        EXPECT_GE(bar.x(), 7) << c.items;
        EXPECT_EQ(bar.y(), (padding.height() - bar.height()) / 2) << c.items;
        EXPECT_EQ(scroll.horizontalScrollBar()->maximum() > 0, c.scrolls) << c.items;
        EXPECT_EQ(scroll.horizontalScrollBar()->value(), scroll.horizontalScrollBar()->maximum())
            << c.items << ": the right end in view";
        EXPECT_EQ(scroll.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

// Where the cache puts new items, the bar that holds the badge shows it, from its first showing on.
TEST_F(LayoutBarOnScreenTest, TheNewItemsBarShowsTheBadgeWhereverTheCachePutsIt) {
    std::vector<MenuBarItem> items;
    for (int index = 1; index <= 30; ++index) items.push_back(layoutBarItem(static_cast<WindowID>(index)));
    source.badgeIndex = 0;
    source.publish(items);
    LayoutBarScrollView scroll(source, MenuBarSectionName::hidden, mover);
    scroll.resize(400, 48);
    scroll.show();
    QCoreApplication::processEvents();
    // Moves the badge's frame from the bar's coordinates to the viewport's. A bar without a badge
    // gives an empty frame, which counts as not in view.
    const auto badgeInView = [&] {
        const LayoutBarContainer& bar = scroll.paddingView().container();
        const QRect badge = bar.badgeFrame().value_or(QRect()).translated(bar.mapTo(scroll.viewport(), QPoint()));
        return !badge.isEmpty() && scroll.viewport()->rect().contains(badge);
    };
    QScrollBar& scroller = *scroll.horizontalScrollBar();
    EXPECT_TRUE(badgeInView()) << "at the left end";
    EXPECT_LT(scroller.value(), scroller.maximum());

    source.badgeIndex = 30;
    // The items are the same as before; what the rebuild changes is the badge's place, and the
    // scrolling has to follow that.
    source.publish(items);
    QCoreApplication::processEvents();
    EXPECT_TRUE(badgeInView()) << "at the right end";
    source.badgeIndex = 0;
    source.publish(items);
    QCoreApplication::processEvents();
    EXPECT_TRUE(badgeInView()) << "back at the left end";
}

// The mark is 24 wider than the notch. For 660 to 852 it is 216 wide, 660 - 24 = 636 points plus
// 7.5 from the right, so x is 1000 - 643.5 - 216 = 140.5, rounded down to 140. A notch ending at
// 1500 leaves 12 points, less than the 24, so the gap stops at 7.5. The minimum width is the
// screen right of the notch's start plus 7.5, rounded up: 852 + 7.5 gives 860.
TEST_F(LayoutBarOnScreenTest, TheVisibleBarMarksTheNotchCountedFromTheRightAndKeepsRoomForIt) {
    struct Case {
        double notchMinX;
        double notchMaxX;
        double trailing;  // the gap right of the indicator
        int minimumWidth;
    };
    for (const Case& c : {Case{660, 852, 636 + 7.5, 860}, Case{1300, 1500, 7.5, 220}}) {
        source.screen = notchedScreen(c.notchMinX, c.notchMaxX);
        LayoutBarPaddingView padding(source, MenuBarSectionName::visible, mover);
        padding.resize(1000, 48);
        padding.show();
        QCoreApplication::processEvents();
        ASSERT_NE(padding.notchView(), nullptr) << c.notchMinX;
        const QRect indicator = geometryOf(*padding.notchView());
        EXPECT_EQ(indicator.width(), static_cast<int>(c.notchMaxX - c.notchMinX + 24)) << c.notchMinX;
        EXPECT_EQ(indicator.x(), static_cast<int>(std::floor(1000 - c.trailing - indicator.width()))) << c.notchMinX;
        EXPECT_EQ(indicator.height(), 48);
        EXPECT_EQ(padding.minimumWidth(), c.minimumWidth) << c.notchMinX;
        EXPECT_EQ(padding.containerLeadingInset(), 0);
    }
    LayoutBarPaddingView hidden(source, MenuBarSectionName::hidden, mover);
    EXPECT_EQ(hidden.notchView(), nullptr) << "only the visible bar";

    // Made while the source still reports the last case's notch, so it starts with a mark, and the
    // update has one to take away when the right area is missing.
    LayoutBarPaddingView visible(source, MenuBarSectionName::visible, mover);
    source.screen = notchedScreen(660, 852, false);
    visible.updateNotchIndicator();
    EXPECT_EQ(visible.notchView(), nullptr) << "one area is no notch";
    // Removing a mark that is already gone is allowed. Without one the items get back their 7.5
    // points at the left, an inset that is 0 while the mark stands.
    visible.removeNotchIndicator();
    EXPECT_EQ(visible.containerLeadingInset(), 7.5);
}

// The visible items stand right of the notch's mark as far as they fit, whole points and half-point notches alike;
// those that do not fit lie over the mark, which stays where the notch is.
TEST_F(LayoutBarOnScreenTest, TheVisibleItemsStandRightOfTheNotchMarkWhileTheyFitAndOverItWhenTheyDoNot) {
    // 188 points right of the notch, less its 24-point allowance; the mark 223.5 points wide.
    source.screen = notchedScreen(1100.5, 1300);
    struct Case {
        int items;
        bool fit;
    };
    // Items of 47 points: four make exactly 188 and start at 1000 - 7.5 - 188 = 804.5, rounded
    // down to 804, just where the mark ends, so the half point must be rounded alike for both.
    // Five make 235 and start at 757, over the mark.
    for (const Case& c : {Case{3, true}, Case{4, true}, Case{5, false}}) {
        std::vector<MenuBarItem> visible;
        for (int index = 1; index <= c.items; ++index) visible.push_back(layoutBarItem(static_cast<WindowID>(index), 47));
        // Stored directly, as publishing fills only the hidden section.
        source.cache.storage[MenuBarSectionName::visible] = visible;
        LayoutBarPaddingView padding(source, MenuBarSectionName::visible, mover);
        padding.resize(1000, 48);
        padding.show();
        QCoreApplication::processEvents();
        ASSERT_NE(padding.notchView(), nullptr);
        const QRect mark = geometryOf(*padding.notchView());
        EXPECT_EQ(mark.x() + mark.width(), 804) << c.items << " items: the mark's trailing edge where the notch is";
        EXPECT_EQ(padding.container().x() >= mark.x() + mark.width(), c.fit) << c.items << " items";
        EXPECT_EQ(padding.width() - (padding.container().x() + padding.container().width()), 8) << c.items;
    }
}

// The bar is never shown here, so its mark must follow the screens themselves and not an event of
// its window.
TEST_F(LayoutBarOnScreenTest, AScreenChangeLaysTheMarkOutAgainAndAColourRepublishedUnchangedRebuildsNothing) {
    source.screen = notchedScreen(660, 852);
    LayoutBarPaddingView padding(source, MenuBarSectionName::visible, mover);
    ASSERT_NE(padding.notchView(), nullptr);
    const MenuBarAverageColorInfo light{CGColor{ColorSpace::deviceRGB, {0.9, 0.9, 0.9, 1}}};
    source.colour.set(light);
    const int builds = padding.notchView()->contentBuilds();
    source.colour.set(light);
    EXPECT_EQ(padding.notchView()->contentBuilds(), builds);
    EXPECT_EQ(padding.notchView()->averageColorInfo(), light);

    // The source answers which screen counts and the attached display only sends the signal, so
    // the screen is taken away first; otherwise the update would find the old notch again.
    source.screen = std::nullopt;
    world.attachDisplay(plainDisplay(1000));
    settle();
    EXPECT_EQ(padding.notchView(), nullptr) << "the screens changed, whether or not the bar is in a window";
}

TEST(NotchIndicatorTest, ItContrastsWithTheMenuBarAndStripesTheWholeCanvas) {
    struct Case {
        std::optional<double> grey;
        QColor expected;
    };
    // Black begins between 0.67 and 0.68; with no colour known the answer is white, as for the
    // badge.
    for (const Case& c : {Case{0.68, Qt::black}, Case{0.67, Qt::white}, Case{std::nullopt, Qt::white}}) {
        const std::optional<MenuBarAverageColorInfo> info =
            c.grey ? std::optional(MenuBarAverageColorInfo{CGColor{ColorSpace::deviceRGB, {*c.grey, *c.grey, *c.grey, 1}}})
                   : std::nullopt;
        EXPECT_EQ(NotchIndicatorView::contrastColour(info), c.expected) << c.grey.value_or(-1);
    }
    // The stripes lean, so they must start well left of the canvas to cover it at every height.
    // They run from -(100 + 30) in steps of 8 up to but not including 130, which makes 126 the
    // last. A canvas of no size has no room between its limits and gets none.
    const std::vector<double> starts = NotchIndicatorView::stripeStarts(100, 30);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), -130);
    EXPECT_EQ(starts.back(), 126);
    EXPECT_TRUE(NotchIndicatorView::stripeStarts(0, 0).empty());
}

// Without the application behind the bars nothing can move: the drop into the empty visible bar is taken, finds no
// divider to aim at, and both bars show the cache again.
TEST_F(LayoutBarOnScreenTest, AnItemDraggedIntoAnotherBarShowsThereAndTheBarsShowTheCacheAgainWhenNothingCanMove) {
    source.publish({layoutBarItem(1), layoutBarItem(2)});
    LayoutBarPaddingView hidden(source, MenuBarSectionName::hidden, mover);
    LayoutBarPaddingView visible(source, MenuBarSectionName::visible, mover);
    DragDriver hand;
    LayoutBarArrangedWidget* dragged = hidden.container().arrangedViews().front();
    pressAndDrag(*dragged);
    ASSERT_TRUE(hand.isDragging());
    hand.moveOver(visible, {5, 5});
    ASSERT_EQ(visible.container().arrangedViews().size(), 1u);
    EXPECT_EQ(visible.container().arrangedViews().front(), dragged);
    EXPECT_FALSE(visible.container().canSetArrangedViews()) << "the bar a drag entered holds still";
    EXPECT_EQ(hand.drop(), Qt::MoveAction);
    settle();
    EXPECT_TRUE(visible.container().arrangedViews().empty());
    EXPECT_TRUE(visible.container().canSetArrangedViews());
    EXPECT_TRUE(hidden.container().canSetArrangedViews());
    ASSERT_EQ(hidden.container().arrangedViews().size(), 2u);
    EXPECT_EQ(hidden.container().arrangedViews().front()->kind().item->windowID, 1u);
}

// A height of 100 is asked for and 48 kept. The mask is checked at a corner, which must be cut,
// and at the middle of 500 x 48, which must not.
TEST_F(LayoutBarOnScreenTest, ABarIsFortyEightHighAsWideAsGivenAndClippedToItsRoundedShape) {
    LayoutBar bar(source, MenuBarSectionName::hidden, containerDependencies, mover);
    bar.resize(500, 100);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.size(), QSize(500, LayoutBar::kHeight));
    EXPECT_EQ(bar.itemContainer().geometry(), bar.rect());
    EXPECT_EQ(bar.scrollView().paddingView().container().section(), MenuBarSectionName::hidden);
    EXPECT_FALSE(bar.mask().contains(QPoint(0, 0))) << "the corner is cut";
    EXPECT_TRUE(bar.mask().contains(QPoint(250, 24)));
}

TEST_F(LayoutBarOnScreenTest, TheEditorShowsThePaneItIsGivenUnderItsTitleAndReturnPressesDoneUnlessAFieldTakesIt) {
    int done = 0;
    // A scrolling pane with a field in it, as the Layout pane is.
    auto* pane = new QScrollArea;
    auto* field = new QLineEdit;
    pane->setWidget(field);
    // The content becomes the pane's parent and so deletes it, just as the pane deletes its field;
    // the test frees neither.
    MenuBarLayoutEditorContentView content(pane, [&] { ++done; });
    content.resize(MenuBarLayoutEditorContentView::kPreferredSize);
    content.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(content.pane(), pane);
    EXPECT_EQ(pane->parentWidget(), &content);
    const auto* title = content.findChild<QLabel*>("layoutEditorTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Layout");
    auto* doneButton = content.findChild<QPushButton*>("layoutEditorDone");
    ASSERT_NE(doneButton, nullptr);
    EXPECT_EQ(doneButton->text(), "Done");
    EXPECT_LT(doneButton->x(), content.width() / 2) << "at the leading edge";
    EXPECT_GT(pane->y(), title->geometry().bottom() - 1) << "under the title";
    EXPECT_LT(pane->geometry().bottom(), doneButton->y()) << "above the footer";
    EXPECT_GT(pane->height(), content.height() / 2) << "the pane fills what the title and the footer leave";
    int submitted = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++submitted; });
    // Keys go to the focused widget of the active window, so the window is made active before the
    // focus is set.
    content.activateWindow();
    field->setFocus();
    // The field uses up its Return, so submitting text there does not also close the editor. With
    // the focus on the pane, the same key falls through to Done.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted, 1) << "a field of the pane takes its Return";
    EXPECT_EQ(done, 0);
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Return);
    EXPECT_EQ(done, 1) << "Return with the focus elsewhere in the pane";
}

TEST(NotchIndicatorPictureTest, ItsStripesAndBorderAreDrawnInTheContrastingColour) {
    QApplication& application = offscreenApplication();
    (void)application;
    NotchIndicatorView indicator(std::nullopt);
    indicator.resize(100, 30);
    // The mark is drawn in translucent white, so a black ground turns its opacities into fixed
    // greys: 0.5 gives about 128 and the border's 0.65 about 166.
    QPalette black = indicator.palette();
    black.setColor(QPalette::Window, Qt::black);
    indicator.setPalette(black);
    indicator.setAutoFillBackground(true);
    const QImage picture = indicator.grab().toImage();
    // On the middle row the stripe starting at -10 covers x 5 to 8 and the next one x 13 to 16; the border runs at
    // x 3 to 4; white at 0.5 and 0.65 over black.
    const auto grey = [&](int x) { return qGray(picture.pixel(x * picture.width() / 100, picture.height() / 2)); };
    EXPECT_NEAR(grey(6), 128, 24) << "a stripe";
    EXPECT_NEAR(grey(10), 0, 24) << "a gap";
    EXPECT_NEAR(grey(14), 128, 24) << "the next stripe";
    EXPECT_GT(grey(3), 100) << "the border";
    EXPECT_NEAR(grey(1), 0, 24) << "outside the shape";
}

}  // namespace
}  // namespace vell::test
