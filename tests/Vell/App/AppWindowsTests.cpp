#include "Platform/Defaults/UserDefaults.h"
#include "Vell/App/AppWindows.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

#include <QPushButton>

namespace vell {
namespace {

using Window = ZelWindowIdentifier;
using namespace std::chrono_literals;

// The application's windows as Qt windows, which the window layer shows on the simulated window server.
class AppWindowsTest : public test::AppStateTest {
protected:
    // The window server's windows of this process titled `title`.
    std::vector<const sim::Window*> serverWindows(const std::string& title) {
        std::vector<const sim::Window*> found;
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* window = world.windows().find(number);
            if (window->owner == vellPid() && window->title == title) found.push_back(window);
        }
        return found;
    }
    void press(const char* button) {
        auto* found = windows.window(Window::settings)->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        found->click();
        settle();
    }

    WindowLayer layer{platform, loop};
    AppWindows windows{*appState, platform.windowServer(), platform.workspace(), defaults};
};

TEST_F(AppWindowsTest, AnOpenedWindowIsShownCentredOnTheMainDisplayUnderItsTitleUntilItIsDismissed) {
    const Rect display = world.display(builtIn)->frame;
    for (const auto& [identifier, title] : {std::pair{Window::settings, "Vell"}, std::pair{Window::permissions, "Permissions"}}) {
        const std::string name(rawValue(identifier));
        appState->openWindow(identifier);
        time.advance(100ms);
        settle();
        ZelWindow* shown = windows.window(identifier);
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->objectName().toStdString(), name);
        ASSERT_EQ(serverWindows(title).size(), 1u) << name;
        const sim::Window& listed = *serverWindows(title).front();
        EXPECT_TRUE(listed.onScreen);
        EXPECT_NEAR(listed.bounds.midX(), display.midX(), 1) << name;
        EXPECT_NEAR(listed.bounds.midY(), display.midY(), 1) << name;

        appState->dismissWindow(identifier);
        settle();
        EXPECT_EQ(windows.window(identifier), nullptr);
        EXPECT_TRUE(serverWindows(title).empty()) << name;
    }
}

TEST_F(AppWindowsTest, TheSettingsWindowShowsItsSheetsWhileTheStateAsksAndTheirAnswersClearTheFlags) {
    appState->openWindow(Window::settings);
    settle();
    ZelWindow& settings = *windows.window(Window::settings);
    const auto sheetShown = [&](const char* name) { return settings.findChild<QWidget*>(name)->isVisible(); };
    EXPECT_FALSE(sheetShown("updateConsentSheet"));
    EXPECT_FALSE(sheetShown("onboardingSheet"));

    appState->isUpdateConsentPresented.set(true);
    EXPECT_TRUE(sheetShown("updateConsentSheet"));
    press("updateConsentSheetButton");
    EXPECT_FALSE(appState->isUpdateConsentPresented.get());
    EXPECT_EQ(defaults.boolValue("hasSeenUpdateConsent"), true);
    EXPECT_TRUE(appState->isOnboardingPresented.get()) << "the onboarding was never seen";
    EXPECT_TRUE(sheetShown("onboardingSheet"));

    press("onboardingSheetButton");
    EXPECT_FALSE(appState->isOnboardingPresented.get());
    EXPECT_FALSE(sheetShown("onboardingSheet"));
}

}  // namespace
}  // namespace vell
