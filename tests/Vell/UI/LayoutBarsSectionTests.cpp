/*
 * Tests the menu bar layout section from the inside out: the function that picks a display title,
 * then the model that preloads the caches, then the whole widget. A world object supplies the
 * dependencies: a test sets its fields, starts the model or section, moves time, and reads back
 * log lines, counters or widget state. Changes to the world's cache reach the model by themselves,
 * but dividers and screens are plain fields, so a test must call the matching stored callback
 * after changing them. Time is virtual, which lets the three-second deadline be checked to the
 * millisecond without waiting.
 */
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Layout/LayoutBarsSection.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/UI/Support/LayoutBarsWorld.h"
#include "tests/Vell/UI/Support/SettingsPaneFixture.h"

#include <gmock/gmock.h>

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Section = MenuBarSectionName;
using test::LayoutBarsWorld;

// Every screen gets the same display ID, so the cases differ by name alone.
Screen namedScreen(const char* name) { return {.displayID = 1, .localizedName = name}; }

// One screen gives no title even when its name is known. With several, the active screen's name is
// used with its outer whitespace trimmed, and the main screen stands in only when there is no
// active one. An active screen whose name is blank gives no title: it doesn't fall back to the
// main screen, as the last case shows.
TEST(ActiveDisplayNameTest, NamesTheActiveMenuBarsScreenOnlyAmongSeveralAndOnlyWhenItHasAName) {
    const struct {
        std::size_t screens;
        std::optional<Screen> active;
        std::optional<Screen> main;
        std::optional<std::string> title;
    } cases[] = {
        {1, namedScreen("Built-in Display"), namedScreen("Built-in Display"), std::nullopt},
        {2, namedScreen("  Studio Display\n"), namedScreen("Built-in Display"), "Studio Display"},
        {2, std::nullopt, namedScreen("Built-in Display"), "Built-in Display"},
        {2, std::nullopt, std::nullopt, std::nullopt},
        {3, namedScreen(" \t "), namedScreen("Built-in Display"), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(activeDisplayName(testCase.screens, testCase.active, testCase.main), testCase.title)
            << testCase.screens << " screens";
    }
}

// The section's model alone on the main loop in virtual time, its lines read as "LEVEL message".
class LayoutBarsPreloadTest : public test::VirtualTimeFixture {
protected:
    // Reading the lines also consumes them, so each call reports only what was logged since the
    // previous look, including anything logged before this advance and not yet read.
    std::vector<std::string> linesAfter(Duration duration) {
        time.advance(duration);
        return lines.sinceLastLook();
    }

    LayoutBarsWorld world{loop};
    test::CategoryLogLines lines{"MenuBarLayoutPane"};
};

TEST_F(LayoutBarsPreloadTest, AnEmptyCacheIsWarmedOnceAndReportedAtTheDeadlineWithWhatTheImagesHold) {
    // The two cases differ in screen recording and display ID. Without screen recording no images
    // are captured, so the image line is absent and the deadline reports 0 images; a missing
    // display ID is printed as nil.
    const struct {
        bool screenRecording;
        std::optional<std::uint32_t> displayID;
        std::vector<std::string> untilDeadline;
        const char* deadline;
    } cases[] = {
        {true,
         std::nullopt,
         {"DEBUG Preload: itemCache after cacheItemsRegardless: managedItems=0, visible=0, hidden=0, alwaysHidden=0",
          "DEBUG Preload: imageCache after update: 3 images"},
         "ERROR Menu bar layout failed to load items after 3s timeout. cacheItems: 0, images: 3, displayID: nil"},
        {false,
         7,
         {"DEBUG Preload: itemCache after cacheItemsRegardless: managedItems=0, visible=0, hidden=0, alwaysHidden=0"},
         "ERROR Menu bar layout failed to load items after 3s timeout. cacheItems: 0, images: 0, displayID: 7"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.deadline);
        // A fresh world for each case starts the pass and capture counters at zero. The loop and
        // the log are still shared between cases.
        LayoutBarsWorld played{loop};
        played.screenRecording = testCase.screenRecording;
        // Sets only the display ID and leaves the cache without items, so the preload still starts
        // with hasItems=false.
        played.cache.modify([&](ItemCache& cache) { cache.displayID = testCase.displayID; });
        LayoutBarsSectionModel model(played.dependencies());
        model.appear();
        time.runUntilIdle();
        EXPECT_THAT(lines.sinceLastLook(),
                    ElementsAre(std::string("DEBUG Preloading menu bar layout caches (hasItems=false, screenRecording=") +
                                (testCase.screenRecording ? "true" : "false") + ")"));
        // 2999 ms and then 1 ms land exactly on 3 s, which pins the deadline from both sides: the
        // flag is still false at the first stop and true at the second.
        EXPECT_EQ(linesAfter(3s - 1ms), testCase.untilDeadline);
        EXPECT_FALSE(model.loadDeadlineReached());
        EXPECT_THAT(linesAfter(1ms), ElementsAre(testCase.deadline));
        EXPECT_TRUE(model.loadDeadlineReached());
        // A further minute must stay silent: an unsuccessful preload neither repeats its error nor
        // starts another pass by itself.
        EXPECT_THAT(linesAfter(1min), IsEmpty());
        EXPECT_EQ(played.passes, 1);
        EXPECT_EQ(played.captures, testCase.screenRecording ? 1 : 0);
        model.disappear();
    }
}

// The settings window's first set-up makes its pane and ends it in one turn of the main loop, before the preload
// it started has run at all.
TEST_F(LayoutBarsPreloadTest, AModelEndedBeforeItsPreloadRanLeavesTheRunNothingToDo) {
    {
        // The inner scope destroys the model before the loop gets a turn, and without a call to
        // disappear(). Whatever appear() queued then runs against a model that is gone, and must
        // neither log nor start a pass.
        LayoutBarsSectionModel model(world.dependencies());
        model.appear();
    }
    EXPECT_THAT(linesAfter(1min), IsEmpty());
    EXPECT_EQ(world.passes, 0);
}

TEST_F(LayoutBarsPreloadTest, LeavingDuringTheWaitEndsThePreloadWithoutAnotherLineOrCapture) {
    // A pass of 2.5 s is still under way when the model leaves at 2 s. Both the end of the pass
    // and the 3 s deadline then fall within the silent minute that follows.
    world.passDuration = 2500ms;
    LayoutBarsSectionModel model(world.dependencies());
    model.appear();
    EXPECT_EQ(linesAfter(2s).size(), 1u) << "only the preload's first line";
    model.disappear();
    EXPECT_THAT(linesAfter(1min), IsEmpty());
    EXPECT_FALSE(model.loadDeadlineReached());
    EXPECT_EQ(world.passes, 1) << "a pass that began runs to its end";
    EXPECT_EQ(world.captures, 0);
}

TEST_F(LayoutBarsPreloadTest, ItemsEndTheWaitAndAnEmptiedCacheStartsItAgainFromTheLoadingNotice) {
    world.publishes = LayoutBarsWorld::withItems();
    LayoutBarsSectionModel model(world.dependencies());
    model.appear();
    time.advance(1s);
    EXPECT_TRUE(model.hasItems());
    // Drops the lines of the successful preload so that the next check sees only what comes after
    // it.
    lines.sinceLastLook();
    EXPECT_THAT(linesAfter(1min), IsEmpty()) << "no line at the deadline once items came";
    EXPECT_FALSE(model.loadDeadlineReached());

    // Without this reset the next pass would publish items again, and the deadline checked below
    // would not be reached.
    world.publishes.reset();
    // Emptying the cache is enough to start a new preload while the model is on show; appear()
    // isn't called a second time.
    world.cache.set(ItemCache{});
    const std::vector<std::string> again = linesAfter(3s);
    ASSERT_EQ(again.size(), 4u) << "a new preload: its first line, the pass, the images and the deadline";
    EXPECT_TRUE(again.back().starts_with("ERROR Menu bar layout failed to load items after 3s timeout.")) << again.back();
    EXPECT_TRUE(model.loadDeadlineReached());
    world.cache.set(LayoutBarsWorld::withItems());
    time.runUntilIdle();
    EXPECT_FALSE(model.loadDeadlineReached()) << "the restarted preload clears the flag";
    // Time doesn't move on to another deadline here, so the flag must stay false: a new wait
    // begins as loading, not with the earlier failure.
    world.cache.set(ItemCache{});
    time.runUntilIdle();
    EXPECT_FALSE(model.loadDeadlineReached()) << "loading again";
    EXPECT_EQ(world.passes, 3);
    model.disappear();
    // Lets the loop finish what the ended preload left queued while the model still exists.
    time.runUntilIdle();
}

// The whole section offscreen, each bar a plain stand-in.
class LayoutBarsSectionTest : public test::SettingsPaneTest {
protected:
    LayoutBarsSection* showSection() {
        section = show(new LayoutBarsSection({.model = played.dependencies(), .makeBar = [](Section made) {
                                                  auto* bar = new QWidget;
                                                  // Only a pointer is passed, so fromUtf8 reads up to
                                                  // a terminating null and the raw names have to end
                                                  // with one.
                                                  bar->setObjectName(QString::fromUtf8(rawValue(made).data()));
                                                  // A bare QWidget has no size hint of its own; the
                                                  // minimum height gives each row a real extent in the
                                                  // layout.
                                                  bar->setMinimumHeight(48);
                                                  return bar;
                                              }}));
        return section;
    }
    // Names come in the iteration order of bars(), so ElementsAre on the result checks the order
    // of rows as well as their presence.
    std::vector<Section> rows() const {
        std::vector<Section> shown;
        for (const auto& [name, bar] : section->bars()) shown.push_back(name);
        return shown;
    }

    LayoutBarsWorld played{loop};
    LayoutBarsSection* section = nullptr;
};

TEST_F(LayoutBarsSectionTest, RowsFollowTheDividersAndEachSortButtonSortsItsOwnSectionOnce) {
    played.publishes = LayoutBarsWorld::withItems();
    // The visible row appears whether its second value is false, as here, or true, as further
    // down. The hidden row needs true, and the always-hidden row appears only while its divider is
    // listed.
    played.dividers = {{Section::visible, false}, {Section::hidden, true}, {Section::alwaysHidden, true}};
    played.cache.set(LayoutBarsWorld::withItems());
    showSection();
    EXPECT_THAT(rows(), ElementsAre(Section::visible, Section::hidden, Section::alwaysHidden));
    section->sortButtons().at(Section::hidden)->click();
    // Exactly one entry is expected, so a click handled twice or sent to another section would
    // fail here.
    EXPECT_THAT(played.sorted, ElementsAre(Section::hidden));
    EXPECT_EQ(section->sortButtons().at(Section::hidden)->toolTip(),
              "Sort the items in this section alphabetically by name.");

    played.dividers = {{Section::visible, true}, {Section::hidden, false}};
    // Stops the test if the section hasn't subscribed, since the next line calls the callback.
    ASSERT_TRUE(played.dividersChanged);
    played.dividersChanged();
    settleWindows();
    EXPECT_THAT(rows(), ElementsAre(Section::visible)) << "no hidden divider, no always-hidden section";
    played.dividers = {{Section::visible, true}, {Section::hidden, true}, {Section::alwaysHidden, true}};
    played.dividersChanged();
    settleWindows();
    EXPECT_THAT(rows(), ElementsAre(Section::visible, Section::hidden, Section::alwaysHidden))
        << "a divider that comes shows its row at once, with the cache as it was";
    EXPECT_EQ(section->findChild<QLabel*>("layoutBarsFooter")->text(),
              "Drag to arrange your menu bar items into different sections. Move the New Items badge to choose where "
              "newly detected items will appear. Items can also be arranged by ⌘ Command + dragging them in the menu "
              "bar. Click an item to open it. Hidden items are temporarily revealed.");
}

TEST_F(LayoutBarsSectionTest, TheActiveDisplaysTitleIsReadAgainWhenTheDisplaysOrTheActiveApplicationChange) {
    played.cache.set(LayoutBarsWorld::withItems());
    played.screens = 2;
    played.activeScreen = namedScreen("Built-in Display");
    showSection();
    EXPECT_TRUE(section->title()->isVisible());
    EXPECT_EQ(section->title()->text(), "Active display: Built-in Display");

    played.activeScreen = namedScreen("Studio Display");
    // The title is a stored text: changing the active screen alone leaves it as it was until a
    // notification makes the section read the screens again.
    EXPECT_EQ(section->title()->text(), "Active display: Built-in Display") << "no notification yet";
    ASSERT_TRUE(played.displayChanged);
    // No settling follows, so the title has to be updated before the callback returns.
    played.displayChanged();
    EXPECT_EQ(section->title()->text(), "Active display: Studio Display");
    played.screens = 1;
    played.displayChanged();
    EXPECT_FALSE(section->title()->isVisible());
}

TEST_F(LayoutBarsSectionTest, EmptyBarsAreDimmedBlurredAndInertUnderANoticeThatExplainsAtTheDeadline) {
    for (const bool dividersMissing : {false, true}) {
        SCOPED_TRACE(dividersMissing ? "dividers missing" : "dividers found");
        played.controlItemsMissing = dividersMissing;
        // The previous round ended with items in the same world, so the cache is emptied before
        // the section is shown; otherwise the second round would not open in the loading state.
        played.cache.set(ItemCache{});
        showSection();
        // A QWidget holds one graphics effect at a time, so the opacity sits on the parent and the
        // blur on the bars block inside it.
        QWidget* dimmed = section->barsBlock()->parentWidget();
        const auto* opacity = dynamic_cast<QGraphicsOpacityEffect*>(dimmed->graphicsEffect());
        ASSERT_NE(opacity, nullptr);
        EXPECT_DOUBLE_EQ(opacity->opacity(), 0.75);
        const auto* blur = dynamic_cast<QGraphicsBlurEffect*>(section->barsBlock()->graphicsEffect());
        ASSERT_NE(blur, nullptr);
        EXPECT_DOUBLE_EQ(blur->blurRadius(), 5);
        // This attribute also keeps mouse events from the widget's children, so setting it on the
        // parent makes the bars within inert too.
        EXPECT_TRUE(dimmed->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(section->loadingText()->isVisible());

        time.advance(3s);
        settleWindows();
        EXPECT_FALSE(section->loadingText()->isVisible());
        // At the deadline the loading notice gives way to one of two explanations: missing
        // dividers show the two divider texts, otherwise the general unable-to-load text appears.
        // The two never show together.
        EXPECT_EQ(section->dividersHiddenText()->isVisible(), dividersMissing);
        EXPECT_EQ(section->enableDividersText()->isVisible(), dividersMissing);
        EXPECT_EQ(section->unableToLoadText()->isVisible(), !dividersMissing);
        EXPECT_EQ(section->enableDividersText()->text().toStdString(),
                  "Check System Settings > Menu Bar and enable " + settingsAppName());

        played.cache.set(LayoutBarsWorld::withItems());
        settleWindows();
        EXPECT_FALSE(section->loadStateOverlay()->isVisible());
        // Removing an effect from a widget deletes it, so the opacity and blur pointers taken
        // above must not be used from here on.
        EXPECT_EQ(dimmed->graphicsEffect(), nullptr);
        EXPECT_EQ(section->barsBlock()->graphicsEffect(), nullptr);
        EXPECT_FALSE(dimmed->testAttribute(Qt::WA_TransparentForMouseEvents));
        delete section;
        settleWindows();
    }
}

TEST_F(LayoutBarsSectionTest, ASectionShownAgainShowsTheItemsThatCameWhileItWasAway) {
    showSection();
    EXPECT_TRUE(section->loadStateOverlay()->isVisible());
    section->hide();
    settleWindows();
    // The items arrive while the section is hidden, so showing it again has to bring the overlay
    // and the blur up to date with the cache.
    played.cache.set(LayoutBarsWorld::withItems());
    section->show();
    settleWindows();
    EXPECT_FALSE(section->loadStateOverlay()->isVisible());
    EXPECT_EQ(section->barsBlock()->graphicsEffect(), nullptr);
}

}  // namespace
}  // namespace vell
