/*
 * Tests the About pane with the parts it relies on: the icon's tilt, the "Copied" feedback, the
 * updates section, the text of the last check and the update consent sheet. The tilt and the
 * last-check text are plain functions compared by value, while the feedback and the sheet run on a
 * virtual-time loop. The pane itself is built on a simulated Mac with a fake updates source:
 * clicks on its widgets must reach that source, and changes to the source's observables must show
 * in the widgets. Anything that waits or answers later needs the test to advance or drain the loop
 * before it looks.
 */
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Bundle/Bundle.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/UI/Kit/ZelMenu.h"
#include "Vell/UI/Settings/AboutIconTilt.h"
#include "Vell/UI/Settings/AboutSettingsPane.h"
#include "Vell/UI/Settings/UpdateConsentSheet.h"
#include "Vell/UI/Settings/UpdateSettingsSection.h"
#include "Vell/UI/Settings/UpdateSettingsSource.h"
#include "Vell/UI/Settings/VersionCopyFeedback.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Support/WidgetLookup.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST(AboutIconTiltTest, TheIconLeansTowardThePointerAndRestsWithoutItOrWithReducedMotion) {
    // The points lie on a square from 0 to 180 with its middle at 90, 90, where nothing leans. At
    // an edge the lean is 14 and the offset 10 against it: 180, 90 gives 14 and -10 across, and 0,
    // 180 gives -14 both ways with the offset 10, -10. The fifth case hovers over a corner with
    // reduced motion and must equal the last one, which has no pointer.
    const struct {
        std::optional<Point> hover;
        bool reduceMotion;
        AboutIconTilt tilt;
    } cases[] = {
        {Point{90, 90}, false, {0, 0, 0.28, 22, {0, 0}}},
        {Point{180, 90}, false, {0, 14, 0.28, 22, {-10, 0}}},
        {Point{90, 0}, false, {14, 0, 0.28, 22, {0, 10}}},
        {Point{0, 180}, false, {-14, -14, 0.28, 22, {10, -10}}},
        {Point{180, 0}, true, {0, 0, 0.08, 6, {0, 0}}},
        {std::nullopt, false, {0, 0, 0.08, 6, {0, 0}}},
    };
    for (const auto& each : cases) {
        // In the failure message -1 stands for a missing pointer.
        EXPECT_EQ(aboutIconTilt(each.hover, each.reduceMotion), each.tilt)
            << (each.hover ? each.hover->x : -1) << ", " << (each.hover ? each.hover->y : -1);
    }
}

class VersionCopyFeedbackTest : public test::VirtualTimeFixture {
protected:
    VersionCopyFeedback feedback{loop};
};

TEST_F(VersionCopyFeedbackTest, ItLastsUntilOnePointTwoSecondsAfterTheLatestCopyAndAnEndedWaitChangesNothing) {
    std::vector<bool> heard;
    // The subscription has to be kept in a variable, as observing lasts only as long as it does.
    const Subscription changes = feedback.didCopyVersion().observe([&](bool copied) { heard.push_back(copied); });
    feedback.copied();
    time.advance(500ms);
    // The second copy, at 0.5 s, starts the wait anew: the first would have ended at 1.2 s, and
    // the second ends at 1.7 s. The value is already true, so observers hear nothing, which is why
    // the list holds one true and one false.
    feedback.copied();
    time.advance(1100ms);
    EXPECT_TRUE(feedback.didCopyVersion().get()) << "1.6 s: the first wait was cancelled";
    time.advance(100ms);
    EXPECT_FALSE(feedback.didCopyVersion().get()) << "1.7 s: 1.2 s after the second copy";
    EXPECT_THAT(heard, ElementsAre(true, false));

    feedback.copied();
    // Cancelling ends only the wait. The value is not put back, so it is still true long after 1.2
    // s.
    feedback.cancel();
    time.advance(2s);
    EXPECT_TRUE(feedback.didCopyVersion().get()) << "the pane went: the wait ended, the feedback stays";
}

// The updates as a test keeps them, counting what is asked of them.
class FakeUpdateSettings final : public UpdateSettingsSource {
public:
    bool checksAutomatically() override { return checks; }
    void setChecksAutomatically(bool on) override { checks = on; }
    bool downloadsAutomatically() override { return downloads; }
    void setDownloadsAutomatically(bool on) override { downloads = on; }
    std::vector<std::string> channelLabels() const override { return labels; }
    std::size_t currentChannel() const override { return channel; }
    // Makes the index current before recording it, so currentChannel agrees with the last choice.
    void chooseChannel(std::size_t index) override { chosen.push_back(channel = index); }
    const Observable<bool>& canCheckForUpdates() const override { return canCheck; }
    const Observable<std::optional<WallInstant>>& lastUpdateCheckDate() const override { return lastCheck; }
    void checkForUpdates() override { ++userChecks; }
    void startUpdater() override { ++starts; }

    // The two switches start with opposite values, so a pane that bound them the wrong way round
    // would show it.
    bool checks = false;
    bool downloads = true;
    std::vector<std::string> labels{"Stable", "Beta"};
    std::size_t channel = 1;
    std::vector<std::size_t> chosen;
    // Starts false, so the check button begins disabled until a test sets it.
    Observable<bool> canCheck{false};
    Observable<std::optional<WallInstant>> lastCheck{std::nullopt};
    int userChecks = 0;
    int starts = 0;
};

// The About pane on a simulated Mac, its pasteboard and links the Mac's, drawn offscreen.
class AboutSettingsPaneTest : public sim::test::SimulatedMacTest {
protected:
    template <class Widget = QWidget>
    static Widget& part(const QWidget& root, const char* name) {
        return test::namedPart<Widget>(root, name);
    }
    // The pane works on the fixture's own updates, so a test can change them after the pane is
    // built. The pane has to be destroyed before the fixture, which holds because each test keeps
    // it in a local variable.
    std::unique_ptr<AboutSettingsPane> makePane() {
        auto pane = std::make_unique<AboutSettingsPane>(AboutSettingsPaneDependencies{
            .updates = updates, .workspace = platform.workspace(), .pasteboard = platform.pasteboard(),
            .host = platform.host(), .bundle = Bundle::main(), .constants = constants, .mainLoop = loop});
        pane->resize(760, 700);
        pane->show();
        QCoreApplication::processEvents();
        return pane;
    }

    // Qt needs an application object before the first widget is created, so this is taken before
    // any test can build a pane.
    QApplication& application = test::offscreenApplication();
    const Constants constants{Bundle::main()};
    FakeUpdateSettings updates;
};

TEST_F(AboutSettingsPaneTest, TheCopyButtonPutsExactlyTheVersionLineOnThePasteboardAndSaysCopiedForAWhile) {
    const auto pane = makePane();
    const QString line = AboutSettingsPane::versionLine(Bundle::main());
    EXPECT_TRUE(line.startsWith("Version ")) << line.toStdString();
    EXPECT_EQ(part<QLabel>(*pane, "aboutVersion").text(), line);
    auto& copy = part<QPushButton>(*pane, "copyVersionButton");
    EXPECT_EQ(copy.toolTip(), "Copy version info");
    // Puts other text on the pasteboard first, so that the version line found there can only come
    // from the click.
    platform.pasteboard().setString("something else");

    copy.click();
    EXPECT_EQ(world.pasteboardText(), line.toStdString());
    EXPECT_EQ(platform.pasteboard().string(), line.toStdString());
    EXPECT_EQ(copy.toolTip(), "Copied");
    EXPECT_EQ(copy.accessibleName(), "Copied");
    // The same 1.2 s as the feedback's wait, after which the button's tool tip goes back.
    time.advance(1200ms);
    EXPECT_EQ(copy.toolTip(), "Copy version info");
}

TEST_F(AboutSettingsPaneTest, TheLinksOpenTheirAddressesAndTheMoreMenuOffersTheProjectLinks) {
    const auto pane = makePane();
    test::MenuDriver driver;
    // The choice is given to the driver before the menu is opened, and the titles it saw are read
    // afterwards. A "-" among the titles is a separator.
    driver.choose({"Report a Bug"});
    part<ZelMenu>(*pane, "moreLinks").openMenu();
    EXPECT_THAT(test::MenuDriver::titlesShown(driver.shownMenus().front()),
                ElementsAre("Acknowledgements", "-", "Contribute", "Report a Bug"));
    part<QPushButton>(*pane, "translateLink").click();
    std::vector<std::string> opened;
    for (const auto& url : world.openedURLs()) opened.push_back(url.url);
    // Reporting a bug opens an address only if the constants have one, so one or two addresses are
    // expected. The translation link is clicked last and is therefore at the back either way.
    ASSERT_EQ(opened.size(), constants.issuesURL() ? 2u : 1u);
    EXPECT_EQ(opened.back(), Constants::translationURL().absoluteString());
    EXPECT_EQ(part<QPushButton>(*pane, "supportLink").text().toStdString(), "Support " + displayName());
}

TEST_F(AboutSettingsPaneTest, TheUpdatesSectionIsBoundToTheUpdatesWithoutDescriptions) {
    const auto pane = makePane();
    auto& checks = part<QCheckBox>(*pane, "automaticallyChecksForUpdates");
    auto& downloads = part<QCheckBox>(*pane, "automaticallyDownloadsUpdates");
    EXPECT_FALSE(checks.isChecked());
    EXPECT_TRUE(downloads.isChecked());
    // One click flips each box, so both values in the source end up opposite to how they began.
    checks.click();
    downloads.click();
    EXPECT_TRUE(updates.checks);
    EXPECT_FALSE(updates.downloads);

    const auto segments = part(*pane, "updateChannel").findChildren<QPushButton*>();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0]->text(), "Stable");
    // The source starts at channel 1, so the second segment is the checked one.
    EXPECT_TRUE(segments[1]->isChecked());
    // Clicking the segment that is already chosen must not reach the source, while clicking the
    // other one passes on its index, 0.
    segments[1]->click();
    EXPECT_TRUE(updates.chosen.empty()) << "the chosen channel again";
    segments[0]->click();
    EXPECT_THAT(updates.chosen, ElementsAre(0u));

    auto& check = part<QPushButton>(*pane, "checkForUpdatesButton");
    EXPECT_EQ(check.text(), "Update");
    EXPECT_EQ(check.accessibleName(), "Check for Updates");
    EXPECT_FALSE(check.isEnabled());
    // The button follows the observable while the pane is open, without being rebuilt.
    updates.canCheck.set(true);
    ASSERT_TRUE(check.isEnabled());
    check.click();
    EXPECT_EQ(updates.userChecks, 1);

    auto& last = part<QLabel>(*pane, "lastUpdateCheck");
    EXPECT_EQ(last.text(), "Last checked: Never");
    // The cast is unchecked, so the label has to carry an opacity effect at all times: 0.75 while
    // there has been no check and 1.0 once there is a date.
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(last.graphicsEffect())->opacity(), 0.75);
    updates.lastCheck.set(WallInstant{} + std::chrono::seconds(1'800'000'000));
    // Compared with the function's own result and not with fixed text, because the wording depends
    // on the locale and time zone of the machine running the test.
    EXPECT_EQ(last.text(), lastCheckedText(updates.lastCheck.get()));
    EXPECT_NE(last.text(), "Last checked: Never");
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(last.graphicsEffect())->opacity(), 1.0);
    EXPECT_TRUE(pane->findChildren<QLabel*>("annotation").isEmpty());
}

TEST(LastCheckedTextTest, TheDateInTheAbbreviatedDateAndStandardTimeOfTheLocale) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Built as local time and turned into an instant, so the text shows the same clock time in
    // whatever zone the test runs: 14:03:09 becomes 2:03:09 PM.
    const QDateTime local(QDate(2027, 1, 5), QTime(14, 3, 9));
    const WallInstant instant{std::chrono::milliseconds(local.toMSecsSinceEpoch())};
    const QString text = lastCheckedText(instant, english);
    // The start and the end are checked separately, which leaves open the kind of space that the
    // locale data puts before PM.
    EXPECT_TRUE(text.startsWith("Last checked: Jan 5, 2027, 2:03:09")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("PM")) << "without the time zone: " << text.toStdString();
    EXPECT_EQ(lastCheckedText(std::nullopt, english), "Last checked: Never");
}

// The update consent sheet answered by its buttons and the Return key, its answers given on the test's main loop.
class UpdateConsentSheetTest : public test::VirtualTimeFixture {
protected:
    // Comes before the sheet because members are initialised in order and the sheet is a widget,
    // which needs the application.
    QApplication& application = test::offscreenApplication();
    // Also declared before the sheet, whose callbacks append to it.
    std::vector<std::string> answers;
    UpdateConsentSheet sheet{[this](bool autoDownload) { answers.push_back(autoDownload ? "enable+download" : "enable"); },
                             [this] { answers.push_back("disable"); }};
};

TEST_F(UpdateConsentSheetTest, ReturnAnswersCheckAutomaticallyWithTheBoxOnlyOncePerPresentation) {
    EXPECT_EQ(sheet.width(), 380);
    sheet.show();
    // Return only sets the answer going; it is delivered when the loop runs, so the list is still
    // empty here.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_THAT(answers, ElementsAre()) << "the answer takes the sheet away once the key is handled";
    // A second Return and a click on the other button, both before the loop has run, must not add
    // to the first answer or replace it.
    QTest::keyClick(&sheet, Qt::Key_Return);
    sheet.findChild<QPushButton*>("updateConsentDontCheck")->click();
    time.runUntilIdle();
    EXPECT_THAT(answers, ElementsAre("enable+download"));
    EXPECT_FALSE(sheet.findChild<QPushButton*>("updateConsentCheck")->isEnabled());

    // Presenting again makes the sheet answerable once more and ticks the box. Unticking it turns
    // the next answer into "enable" without the download, and the third presentation is declined.
    sheet.present();
    EXPECT_TRUE(sheet.findChild<QCheckBox*>("updateConsentAutoDownload")->isChecked()) << "ticked afresh";
    sheet.findChild<QCheckBox*>("updateConsentAutoDownload")->click();
    sheet.findChild<QPushButton*>("updateConsentCheck")->click();
    time.runUntilIdle();
    sheet.present();
    sheet.findChild<QPushButton*>("updateConsentDontCheck")->click();
    time.runUntilIdle();
    EXPECT_THAT(answers, ElementsAre("enable+download", "enable", "disable"));
    // The message names the application exactly twice.
    EXPECT_EQ(sheet.findChild<QLabel*>("updateConsentMessage")->text().count(QString::fromStdString(displayName())), 2);
}

}  // namespace
}  // namespace vell
