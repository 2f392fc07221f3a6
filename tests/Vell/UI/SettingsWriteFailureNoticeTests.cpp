#include "Platform/Defaults/PreferencesLocation.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Settings/SettingsWriteFailureNotice.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/FullDiskStandIn.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <optional>

namespace vell {
namespace {

using ::testing::HasSubstr;

// The notice in a window, over a domain of the test's own, the failures delivered by the test's main loop in
// virtual time.
class SettingsWriteFailureNoticeTest : public test::VirtualTimeFixture {
protected:
    SettingsWriteFailureNoticeTest() { window.show(); }

    void deliver() {
        time.runUntilIdle();
        QCoreApplication::processEvents();
    }
    QString shownMessage() const { return notice.pill() ? notice.pill()->messageLabel()->text() : QString(); }

    QApplication& application = test::offscreenApplication();
    test::TemporaryHome home{"write-failure-notice"};
    UserDefaults defaults{"com.dravik.Vell.write-failure-notice"};
    QWidget window;
    SettingsWriteFailureNotice& notice = *new SettingsWriteFailureNotice(defaults, loop, &window);
};

// Each write from a pane once either ended the application or, caught, would have asked for a modal each time.
TEST_F(SettingsWriteFailureNoticeTest, ShowsOneNoticeFromTheFirstUnsavedChangeUntilEveryChangeIsStored) {
    deliver();
    EXPECT_TRUE(notice.isHidden());
    EXPECT_EQ(notice.pill(), nullptr);

    std::optional<test::FullDiskStandIn> full(std::in_place);
    EXPECT_FALSE(defaults.set("ShowOnHover", true));
    deliver();
    ASSERT_FALSE(notice.isHidden());
    ASSERT_NE(notice.pill(), nullptr);
    const SettingsWarningPill* const first = notice.pill();
    EXPECT_EQ(first->titleLabel()->text(), "Settings can\u2019t be saved");
    const std::string file = preferencesFilePath(defaults.domain()).string();
    EXPECT_EQ(shownMessage().toStdString(),
              "Vell can\u2019t write to " + file + " (File too large). Changes you make apply until Vell quits.");

    EXPECT_FALSE(defaults.set("ShowOnHover", false));
    EXPECT_FALSE(defaults.set("RehideInterval", 78.0));
    deliver();
    EXPECT_EQ(notice.pill(), first) << "one notice for one cause, however many writes";

    full.reset();
    EXPECT_TRUE(defaults.set("RehideInterval", 79.0));
    deliver();
    EXPECT_TRUE(notice.isHidden());
}

// A window opened after the failure tells of it at once.
TEST_F(SettingsWriteFailureNoticeTest, ANoticeMadeWhileAChangeIsUnsavedShowsIt) {
    {
        const test::FullDiskStandIn full;
        EXPECT_FALSE(defaults.set("ShowOnHover", true));
    }
    const SettingsWriteFailureNotice& later = *new SettingsWriteFailureNotice(defaults, loop, &window);
    EXPECT_FALSE(later.isHidden());
    ASSERT_NE(later.pill(), nullptr);
    EXPECT_THAT(later.pill()->messageLabel()->text().toStdString(), HasSubstr("(File too large)"));
}

}  // namespace
}  // namespace vell
