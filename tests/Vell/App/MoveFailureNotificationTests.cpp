#include "Platform/Notifications/NotificationCenter.h"
#include "Simulator/Protocol/CallNames.h"
#include "Vell/App/AppState.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/App/Support/ItemManagerAppState.h"
#include "tests/Vell/ItemManager/ReportLog.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An application's item on the simulated bar and the application state's item manager, which reports its failed
// moves, with the user notifications connected to the state as the set-up connects them.
class MoveFailureNotificationTest : public ItemModelTest {
protected:
    MoveFailureNotificationTest() {
        manager.useCollaborators(collaboratorsOf(*appState));
        appState->userNotificationManager().start();
        settle();
    }
    // The item manager's tasks end on the loop once it is gone.
    ~MoveFailureNotificationTest() override {
        appState.reset();
        time.advance(std::chrono::seconds(1));
        settle();
    }

    void reportDropReverted(const MenuBarItem& failed) {
        finish(loop, manager.reportAutomaticMoveFailure(
                         failed, std::nullopt, MenuBarSectionName::hidden,
                         std::make_exception_ptr(EventError(EventError::Kind::dropReverted, failed)),
                         "control-item ordering"));
    }
    std::vector<std::string> reports() const {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator(reportLog.reportFolder())) {
            paths.push_back(entry.path().string());
        }
        return paths;
    }

    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    ReportLog reportLog;
    std::shared_ptr<AppState> appState =
        makeItemManagerAppState(platform, reader, notifications, defaults, systemDefaults, reportLog.log());
    MenuBarItemManager& manager = appState->itemManager();
    const sim::Pid owner = launch("com.example.app");
    const sim::StatusItemID statusItem = addItem(owner, "a");
};

// The person clicks the notification on the Mac, and the Finder shows the report it tells of.
TEST_F(MoveFailureNotificationTest, AClickOnTheNotificationShowsItsReportInTheFinder) {
    reportDropReverted(itemWithTag(
        {MenuBarItemTag::Namespace::string("com.example.app"), "a", windowOf(statusItem).number, 0}, 42));
    ASSERT_EQ(world.deliveredNotifications().size(), 1u);
    const std::vector<std::string> written = reports();
    ASSERT_EQ(written.size(), 1u);
    ASSERT_THAT(world.revealedFiles(), IsEmpty());

    ASSERT_TRUE(vell.call(sim::callNames::control::respondToNotification, {{"identifier", "MoveFailed"}}).ok());
    settle();

    EXPECT_THAT(world.revealedFiles(), ElementsAre(written.front()));
}

}  // namespace
}  // namespace vell::test
