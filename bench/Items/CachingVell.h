#pragma once

#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/App/AppState.h"
#include "bench/Items/MenuBarScene.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/App/Support/ItemManagerAppState.h"

#include <memory>

namespace vell::bench {

// Vell's dividers in the scene's bar and an item manager owned by the application state, connected to it as the
// set-up connects it, with the application's settings in a home of the run's own; made once its reading has
// settled.
class CachingVell {
public:
    CachingVell(MenuBarScene& scene, UserDefaults& defaults);
    ~CachingVell();

    // One full pass that asks for the source processes, as the cache refresh starts it; whether it wrote the
    // item cache.
    bool pass();

    MenuBarItemManager& manager() { return manager_; }
    std::size_t cachedItemCount() const { return manager_.itemCache.get().managedItems().size(); }

private:
    // Passes until one reads what the last one cached.
    void settle();

    QApplication& application_ = test::offscreenApplication();
    NotificationCenter notifications_{RunLoop::main()};
    UserDefaults systemDefaults_{std::string(kGlobalDomainName), PreferencesHost::current};
    Pellis::Connection itemService_{DiagnosticLogger::shared()};
    MenuBarItemReader reader_;
    std::shared_ptr<AppState> appState_;
    MenuBarItemManager& manager_;
    std::int64_t cacheWrites_ = 0;
    Subscription cacheObserver_ = manager_.itemCache.observe([this] { ++cacheWrites_; });
};

}  // namespace vell::bench
