#include "Vell/App/ApplicationMain.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/OffscreenPlatformNotices.h"
#include "Platform/AppKit/OffscreenScreens.h"
#include "Platform/AppKit/PointerDragPresenter.h"
#include "Platform/AppKit/QtMainLoop.h"
#include "Platform/AppKit/QtMenuPresenter.h"
#include "Platform/AppKit/QuitSignals.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/App/AppDelegate.h"
#include "Vell/App/AppState.h"
#include "Vell/App/AppWindows.h"
#include "Vell/App/ApplicationMainMenu.h"
#include "Vell/App/LaunchEnvironment.h"
#include "Vell/App/Relaunch.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Settings/AppLanguageOverride.h"
#include "Vell/Windowing/WindowLayer.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace vell {

namespace {

std::string executablePath(const Bundle& bundle) {
    return (bundle.executablesPath() / bundle.infoString("CFBundleExecutable").value_or("Vell")).string();
}

// A restart ends the process directly, not through a termination request.
void exitProcess(int status) { QCoreApplication::exit(status); }

}  // namespace

// The application is assembled here, in this order: Qt's plug-in arguments and variables set aside, the main run loop
// and the quit signals (before any other thread starts, so every thread leaves them to the loop), the platform and its
// binding, the language the person chose for the application, Qt and the window layer that shows its windows on the
// window server, the facilities the managers share, the application state with every manager, its delegate and windows;
// then it launches and runs until it quits.
int runApplication(int argc, char** argv) {
    // Kept for the life of the process and never ended: the standard defaults domains, made on first use and
    // kept until the process ends, watch their files through it, and work still waiting on it when the
    // application quits stays there.
    ignoreQtPluginOverrides(argc, argv);
    static RunLoop& loop = *new RunLoop;
    loop.makeMain();
    AppDelegate* quitHandler = nullptr;
    const QuitSignals quitSignals(loop, [&quitHandler] {
        if (quitHandler) quitHandler->applicationShouldTerminate();
    });
    std::unique_ptr<Platform> connected;
    try {
        connected = connectPlatform(ProcessRole::application);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Vell: %s\n", error.what());
        return 1;
    }
    // The platform, and the captures below, are kept for the life of the process as the application state that
    // works through them is: a capture still in flight when the application quits goes on to its next step on the
    // worker pool or the main loop, and must find them there rather than have its resumption dropped with an
    // actor's queue (its suspended frames would then never be resumed or freed) or reach them gone.
    static Platform& platform = *connected.release();
    const PlatformBinding binding(platform);
    UserDefaults& defaults = Defaults::store();
    // Before any of its texts is made: the language the person chose for the application, ahead of the system's.
    AppLanguageOverride(defaults, StringCatalog::main().languages()).applyAtLaunch();
    // The application draws with Qt, on no display unless one is asked for: the window server shows its windows.
    quietOffscreenPlatformNotices();
    auto offscreenScreens = std::make_unique<OffscreenScreens>(platform.screens().screens());
    QApplication application(argc, argv);
    offscreenScreens.reset();
    const WindowLayer windowLayer(platform, loop);
    // Vell stays in the menu bar when its last window closes; the delegate decides what closing means.
    QApplication::setQuitOnLastWindowClosed(false);
    // Menus and the alerts of no window draw in the colours of the appearance the system has when they open, as
    // the windows do.
    const auto systemPalette = [&host = platform.host()] { return windowPalette(host); };
    QtMenuPresenter menuPresenter(systemPalette);
    MenuPresenter::install(&menuPresenter);
    Alert::setStandalonePalette(systemPalette);
    PointerDragPresenter dragPresenter;
    DragPresenter::install(&dragPresenter);

    const Bundle& bundle = Bundle::main();
    NotificationCenter notifications(loop);
    const Constants constants(bundle);
    static const Bridging& bridging = *new Bridging(platform.windowServer());
    static WindowCapture& windowCapture = *new WindowCapture(platform.screenCapture());
    static ScreenCapture& screenCapture =
        *new ScreenCapture(platform.screenCapture(), bridging, platform.workspace(), windowCapture);
    const StringCatalog strings(bundle);

    const std::shared_ptr<AppState> appState = AppState::create({.platform = platform,
                                                                 .notifications = notifications,
                                                                 .constants = constants,
                                                                 .screenCapture = screenCapture,
                                                                 .strings = strings,
                                                                 .defaults = defaults,
                                                                 .systemDefaults = Defaults::currentHostGlobalDomain()});
    // The delegate, and with it the application state, is kept for the life of the process and never released:
    // the state's managers and the work they started keep it too, and none of them runs once the application
    // has quit.
    static AppDelegate* const keptDelegate =
        new AppDelegate(appState, {platform.workspace(), platform.windowServer(), platform.screens(),
                                   platform.distributedNotifications(), notifications, platform.host()});
    AppDelegate& delegate = *keptDelegate;
    Application::shared().setDelegate(&delegate);
    Application::shared().setMainMenu(makeApplicationMainMenu(displayName(bundle)));
    quitHandler = &delegate;
    const AppWindows windows(*appState, platform.windowServer(), platform.workspace(), platform.host(), platform.events(),
                             platform.keyboard(), platform.systemSound(), platform.pasteboard(), defaults,
                             platform.screens(), platform.accessibility());
    const Subscription quitRequests =
        platform.workspace().quitRequests().sink([&delegate](QuitRequest) { delegate.applicationShouldTerminate(); });
    const Subscription reopenRequests = platform.workspace().appleEvents().sink([&](const AppleEvent& event) {
        if (event.eventClass == appleEvents::kCoreEventClass && event.eventID == appleEvents::kReopenApplication) {
            delegate.applicationShouldHandleReopen(appState->hasVisibleAppUI());
        }
    });
    QObject::connect(&application, &QGuiApplication::lastWindowClosed,
                     [&delegate] { delegate.applicationShouldTerminateAfterLastWindowClosed(); });
    TaskHandle<void> relaunch;
    const Subscription relaunchRequests = appState->relaunchRequests().sink([&](RelaunchRequest) {
        relaunch = startTask(loop, relaunchApplication(appState, platform.workspace(), executablePath(bundle),
                                                       exitProcess));
    });

    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    QtMainLoop mainLoop(loop);
    const int status = mainLoop.exec();

    quitHandler = nullptr;
    Application::shared().setDelegate(nullptr);
    Application::shared().setMainMenu(nullptr);
    MenuPresenter::install(nullptr);
    Alert::setStandalonePalette(nullptr);
    DragPresenter::install(nullptr);
    return status;
}

}  // namespace vell
