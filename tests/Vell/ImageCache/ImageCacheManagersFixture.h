#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/XPC/XPCSession.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/App/ServiceConnections.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppPermissions.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestDiagnosticEnvironment.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/Settings/PermissionsFixture.h"

#include <memory>
#include <string>

namespace vell::test {

// What surrounds the image cache in the application, made without it on the in-process simulated Mac in virtual
// time: the test assembly over the test's own defaults domains, item service and capture service, with a menu-bar
// manager installed and not started; the permissions; and an image cache over them, not yet set up. Nothing is
// granted at first.
class ImageCacheManagersTest : public PermissionsTest {
protected:
    // The item service does not run here: its logging sync gives up after three requests, each failed by the
    // session's 60-s request time-out, 2 s apart; the test's connections must not end before it.
    ~ImageCacheManagersTest() override {
        time.advance(std::chrono::seconds(5));
        imageCache.reset();
        managers.reset();
        services.reset();
        settle();
        time.advance(3 * XPCSession::kDefaultRequestTimeout + 2 * Pellis::Connection::kLoggingSyncRetryDelay);
        settle();
    }

    // What an image cache is made from, as the application hands it over.
    MenuBarItemImageCache::Dependencies imageCacheDependencies() {
        return managers->imageCacheDependencies(appPermissions.screenRecording(), services->corvin);
    }
    MenuBarItemImageCache& imageCacheUnderTest() { return *imageCache; }

    // The panels of the menu-bar manager are widgets.
    QApplication& application = offscreenApplication();
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    const Constants constants{Bundle::main()};
    const TemporaryFolder logFolder{"logs"};
    const TemporaryFolder profilesFolder{"Profiles"};
    std::shared_ptr<DiagnosticLogger> logger =
        DiagnosticLogger::create(testDiagnosticEnvironment("Vell", logFolder.path()));
    std::unique_ptr<ServiceConnections> services = std::make_unique<ServiceConnections>(logger);
    MenuBarItemReader reader = itemReaderOver(platform, services->pellis, defaults);
    AppPermissions& appPermissions = makePermissions();
    std::unique_ptr<ItemManagerAssembly> managers = [this] {
        auto assembly = std::make_unique<ItemManagerAssembly>(ItemManagerAssembly::Parts{
            .platform = platform,
            .reader = reader,
            .notifications = notifications,
            .defaults = defaults,
            .systemDefaults = systemDefaults,
            .profileManager = std::make_unique<ProfileManager>(profilesFolder.path()),
        });
        assembly->installMenuBarManager(constants);
        return assembly;
    }();
    std::unique_ptr<MenuBarItemImageCache> imageCache =
        std::make_unique<MenuBarItemImageCache>(imageCacheDependencies(), &screenCapture);
};

}  // namespace vell::test
