/*
 * These tests run AppWindows as the link between the application state and real Qt windows. A
 * request from the state makes a window, the window layer shows it on the simulated window server,
 * and the tests look at it from several sides: the owner's windows.window(), the server's list and
 * the application object's list. The first fixture holds the owner as a member, ready before a
 * test body runs. The second leaves it out, so that its test can watch what constructing it does.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/App/AppWindows.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/VellOnboardingView.h"
#include "Vell/Windowing/WindowCommands.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {
namespace {

using Window = ZelWindowIdentifier;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The application's windows as Qt windows, which the window layer shows on the simulated window server.
class AppWindowsTest : public test::AppStateTest {
protected:
    // The window server's windows of this process titled `title`.
    std::vector<const sim::Window*> serverWindows(const std::string& title) {
        std::vector<const sim::Window*> found;
        // The list covers windows of other processes too, hence the match on process as well as
        // title. The pointers are borrowed from the simulated server, so they are best fetched
        // again after a window opens or closes.
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* window = world.windows().find(number);
            if (window->owner == vellPid() && window->title == title) found.push_back(window);
        }
        return found;
    }
    // Looks only inside the settings window, which has to be open, and settles afterwards so that
    // the effects of the click are in place on return. A missing button ends this helper but not
    // the calling test.
    void press(const char* button) {
        auto* found = windows.window(Window::settings)->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        found->click();
        settle();
    }

    // Constructed before the windows and destroyed after them.
    WindowLayer layer{platform, loop};
    AppWindows windows{*appState, platform.windowServer(), platform.workspace(), platform.host(), platform.events(),
                       platform.keyboard(), platform.systemSound(), platform.pasteboard(), defaults,
                       platform.screens(), platform.accessibility()};
};

TEST_F(AppWindowsTest, AnOpenedWindowIsShownCentredOnTheMainDisplayUnderItsTitleUntilItIsDismissed) {
    const Rect display = world.display(builtIn)->frame;
    for (const Window identifier : {Window::settings, Window::permissions}) {
        const std::string name(rawValue(identifier));
        const std::string title = titleOf(identifier).toStdString();
        appState->openWindow(identifier);
        time.advance(100ms);
        settle();
        ZelWindow* shown = windows.window(identifier);
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->objectName().toStdString(), name);
        // Asserted before front() is called, which is undefined on an empty vector. The reference
        // taken next is to the server's window and not to the temporary vector, so it stays usable
        // below.
        ASSERT_EQ(serverWindows(title).size(), 1u) << name;
        const sim::Window& listed = *serverWindows(title).front();
        EXPECT_TRUE(listed.onScreen);
        // A tolerance of one, since centring can call for half a unit, which Qt's whole-number
        // window positions cannot hold.
        EXPECT_NEAR(listed.bounds.midX(), display.midX(), 1) << name;
        EXPECT_NEAR(listed.bounds.midY(), display.midY(), 1) << name;

        appState->dismissWindow(identifier);
        settle();
        // Dismissing removes the window on both sides: the owner no longer returns it and the
        // server no longer lists its title. The loop then opens the next one with nothing left
        // over.
        EXPECT_EQ(windows.window(identifier), nullptr);
        EXPECT_TRUE(serverWindows(title).empty()) << name;
    }
}

TEST_F(AppWindowsTest, TheSettingsWindowShowsItsSheetsWhileTheStateAsksAndTheirAnswersClearTheFlags) {
    appState->openWindow(Window::settings);
    settle();
    ZelWindow& settings = *windows.window(Window::settings);
    // The sheets are children of the window from the start and merely hidden, so they are found by
    // name even when not shown.
    const auto sheetShown = [&](const char* name) { return settings.findChild<QWidget*>(name)->isVisible(); };
    EXPECT_FALSE(sheetShown("updateConsentSheet"));
    EXPECT_FALSE(sheetShown("onboardingSheet"));

    // No settle() follows: the sheet appears while the flag is being set.
    appState->isUpdateConsentPresented.set(true);
    EXPECT_TRUE(sheetShown("updateConsentSheet"));
    // One press closes the consent sheet, stores the answer and, as no onboarding was stored as
    // seen, brings up the tour in its place.
    press("updateConsentCheck");
    EXPECT_FALSE(appState->isUpdateConsentPresented.get());
    EXPECT_EQ(defaults.boolValue("hasSeenUpdateConsent"), true);
    EXPECT_TRUE(appState->isOnboardingPresented.get()) << "the onboarding was never seen";
    EXPECT_TRUE(sheetShown("onboardingSheet"));

    EXPECT_FALSE(sheetShown("updateConsentSheet"));
    QWidget& tour = *settings.findChild<QWidget*>("onboardingSheet")->findChild<VellOnboardingView*>();
    EXPECT_EQ(tour.size(), QSize(608, 480));
    // The observer reads the stored key at the moment the flag drops, because a check made
    // afterwards could not tell which came first. If the flag never drops, the optional stays
    // empty and the comparison with true fails. The subscription is kept in a variable to last
    // through the presses below.
    std::optional<bool> seenWhenClosed;
    const Subscription closing = appState->isOnboardingPresented.observe(
        [&](bool presented) { if (!presented) seenWhenClosed = defaults.boolValue("hasSeenOnboarding"); });
    press("tourPrimaryButton");
    time.advance(std::chrono::milliseconds(400));
    press("tourPrimaryButton");
    // The tour goes on once accessibility is granted, which the permissions' polling finds.
    world.setAccessibilityTrusted("com.dravik.Vell", true);
    time.advance(std::chrono::seconds(3));
    settle();
    press("permissionsContinueButton");
    EXPECT_EQ(seenWhenClosed, true) << "stored before the sheet closes";
    EXPECT_FALSE(sheetShown("onboardingSheet"));
    EXPECT_TRUE(sheetShown("settingsView"));
}

TEST_F(AppWindowsTest, TheSettingsWindowOpensAtItsDefaultSizeOnTheSelectedPaneAndNeverGetsSmaller) {
    // Set before the opening, so the window's first title already has to be that of the selected
    // pane.
    appState->navigationState().settingsNavigationIdentifier.set(SettingsNavigationIdentifier::about);
    appState->openWindow(Window::settings);
    settle();
    ZelWindow& settings = *windows.window(Window::settings);
    EXPECT_EQ(settings.size(), QSize(950, 650));
    EXPECT_EQ(settings.minimumSize(), QSize(850, 600));
    EXPECT_EQ(settings.findChild<QLabel*>("settingsNavigationTitle")->text(), "About");
    EXPECT_EQ(settings.windowTitle(), titleOf(Window::settings));
}

TEST_F(AppWindowsTest, EverythingTheSettingsWindowShowsHidesItsDescriptionsAtOnceWithThePersonsSetting) {
    GeneralSettings& general = appState->settings().general();
    general.showSettingDescriptions.set(false);
    appState->openWindow(Window::settings);
    settle();
    // The content widget is reached as the parent of the onboarding sheet, which is there although
    // hidden. The test's own annotations go into its layout after the opening, so the setting must
    // also reach widgets added later.
    QWidget* content = windows.window(Window::settings)->findChild<QWidget*>("onboardingSheet")->parentWidget();
    // Created without a parent; adding it to the layout makes it a child of the content widget,
    // which then deletes it along with the window.
    auto* pane = new QWidget;
    content->layout()->addWidget(pane);
    auto* annotations = new QVBoxLayout(pane);
    auto* first = new AnnotationView(new QLabel("Show on hover"), "Hovering shows the hidden section.");
    auto* second = new AnnotationView(new QLabel("Show on scroll"), "Scrolling shows the hidden section.");
    annotations->addWidget(first);
    annotations->addWidget(second);
    EXPECT_FALSE(first->isDescriptionShown()) << "the setting as the window opened";
    // The expectations follow with no settle(), so the annotations have to change during set()
    // itself.
    general.showSettingDescriptions.set(true);
    EXPECT_TRUE(first->isDescriptionShown());
    EXPECT_TRUE(second->isDescriptionShown());
    general.showSettingDescriptions.set(false);
    EXPECT_FALSE(first->isDescriptionShown());
    EXPECT_FALSE(second->isDescriptionShown());
}

// The person's closing of the settings window (its close button, Command-W) dismisses it as the application's
// dismissal would: the application object no longer lists it, and opening it again makes a new one. Minimised, it
// stays listed, not visible, and opening it shows the same window again.
TEST_F(AppWindowsTest, AWindowThePersonClosesIsDismissedAndOneMinimisedShowsAgainWhenOpened) {
    // Pairs the identifier with the visibility flag, which tells a minimised window (listed,
    // false) from a closed one (not listed).
    const auto listedVisibly = [] {
        std::vector<std::pair<std::string, bool>> listed;
        for (const auto& window : Application::shared().windows.get()) {
            listed.emplace_back(window->identifier(), window->isVisible.get());
        }
        return listed;
    };
    const std::pair<std::string, bool> shown{"SettingsWindow", true};
    appState->openWindow(Window::settings);
    time.advance(100ms);
    settle();
    ZelWindow* first = windows.window(Window::settings);
    ASSERT_NE(first, nullptr);

    performWindowCommand(*first, WindowCommand::miniaturize);
    settle();
    EXPECT_FALSE(first->isVisible());
    EXPECT_THAT(listedVisibly(), ElementsAre(std::pair<std::string, bool>{"SettingsWindow", false}));
    // The application core follows the hidden window as closed, as its observer of the settings window's visibility
    // does, and asks for it again.
    appState->openWindows.set({});
    // With the set emptied, the state treats the window as closed and asks for it, where it would
    // otherwise only activate the application. The owner answers with the window it still holds,
    // hence the comparison of pointers.
    appState->openWindow(Window::settings);
    time.advance(100ms);
    settle();
    EXPECT_EQ(windows.window(Window::settings), first) << "the same window";
    EXPECT_TRUE(first->isVisible());
    EXPECT_THAT(listedVisibly(), ElementsAre(shown));

    // Becomes null when the window is destroyed, so the test can check for that without touching
    // `first` again.
    const QPointer<ZelWindow> closed(first);
    performWindowCommand(*first, WindowCommand::close);
    // An object given to deleteLater() goes only when its DeferredDelete event is delivered. The
    // test body runs outside a Qt event loop, so that event is sent by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(windows.window(Window::settings), nullptr);
    EXPECT_TRUE(closed.isNull()) << "gone once its closing was over";
    EXPECT_THAT(listedVisibly(), IsEmpty());
    EXPECT_TRUE(serverWindows(titleOf(Window::settings).toStdString()).empty());
    // Emptied again so that the next opening is a request and not a mere activation. This time the
    // owner has no window left and has to make one.
    appState->openWindows.set({});
    appState->openWindow(Window::settings);
    time.advance(100ms);
    settle();
    ASSERT_NE(windows.window(Window::settings), nullptr) << "made anew";
    EXPECT_THAT(listedVisibly(), ElementsAre(shown));
}

// The owner made as the application makes it, at the launch.
class AppWindowsSetUpTest : public test::AppStateTest {
protected:
    // A window of the window server's own, numbered as the window server numbers every window.
    sim::WindowNumber orderInProbe() { return world.openWindow(world.windowServerPid(), "Probe", makeRect(0, 0, 10, 10)); }

    WindowLayer layer{platform, loop};
};

// The owner is constructed inside the test, after the subscription and the first probe, so that
// both cover what its construction does.
TEST_F(AppWindowsSetUpTest, TheFirstSetUpOpensAndClosesEachWindowOnceAndTheWindowServerNeverShowsThem) {
    std::vector<std::string> listings;
    // The sink also receives the list as it stands on subscribing, which accounts for the first
    // empty entry. Opening and closing two windows adds four more, five in all.
    const Subscription listed = Application::shared().windows.publisher().sink([&](const auto& windows) {
        std::string listing;
        for (const auto& window : windows) listing += window->identifier() + (window->isVisible.get() ? " shown" : "");
        listings.push_back(listing);
    });
    // The server numbers its windows in sequence, so two probes enclose the construction. A second
    // number exactly one higher means that no other window was given to the server in between.
    const sim::WindowNumber before = orderInProbe();

    const AppWindows windows{*appState, platform.windowServer(), platform.workspace(), platform.host(), platform.events(),
                             platform.keyboard(), platform.systemSound(), platform.pasteboard(), defaults,
                             platform.screens(), platform.accessibility()};
    settle();
    EXPECT_THAT(listings, ElementsAre("", "SettingsWindow shown", "", "PermissionsWindow shown", ""));
    for (const Window identifier : {Window::settings, Window::permissions}) {
        EXPECT_EQ(windows.window(identifier), nullptr) << rawValue(identifier) << " is closed";
    }
    EXPECT_EQ(orderInProbe(), before + 1) << "the window server was given no window in between";
    // The windows were opened and closed by the owner itself, so the application state's requests
    // and its set of open windows stay empty.
    EXPECT_THAT(requested, IsEmpty()) << "the application state asked for nothing";
    EXPECT_THAT(dismissed, IsEmpty());
    EXPECT_THAT(appState->openWindows.get(), IsEmpty());

    // The windows closed during construction can still be opened. No time has to pass for this, as
    // the pause concerns the activation and not the showing.
    appState->openWindow(Window::permissions);
    settle();
    ASSERT_NE(windows.window(Window::permissions), nullptr) << "opened later by its identifier";
    EXPECT_TRUE(windows.window(Window::permissions)->isVisible());
}

}  // namespace
}  // namespace vell
