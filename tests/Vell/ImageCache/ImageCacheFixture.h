#pragma once

#include "Platform/Concurrency/Sleep.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/ImageCache/ImageCacheManagersFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vell::test {

// An image cache on the in-process simulated Mac in virtual time, over what `Base` makes it from (the test
// assembly, or the application state for the application's own tests), capturing through the test's screen
// capture, with screen recording granted and the cache's lines kept (its WARNING lines read "ERROR", the system
// log's level for them). The cache is not set up until a test sets it up.
template <class Base>
class ImageCacheTestOn : public Base {
protected:
    ImageCacheTestOn() {
        this->decide(true, true);
        this->time.advance(Permission::kPollInterval);
        this->settle();
    }
    // A refill left waiting ends with the cache.
    ~ImageCacheTestOn() override {
        cache.currentUpdateTask.cancel();
        this->settle();
    }

    void setUpCache() {
        cache.start();
        this->settle();
    }

    // An item of a new application on the bar, `length` points wide, as the item cache holds it.
    MenuBarItem addBarItem(const std::string& name, double length = 30) {
        const sim::Pid pid = this->launch("com.example." + name);
        const sim::StatusItemID id = this->addItem(pid, name, std::nullopt, length);
        this->settle();
        return itemOfWindow(this->windowOf(id).number, pid);
    }
    MenuBarItem itemOfWindow(WindowID windowID, std::optional<ProcessID> sourcePID) {
        const auto info = WindowInfo::fromWindowID(this->bridging, windowID);
        EXPECT_TRUE(info) << "no window " << windowID;
        return this->reader.resolved(*info, sourcePID);
    }
    // The item cache of the item manager, on the built-in display.
    void setSections(std::vector<MenuBarItem> visible, std::vector<MenuBarItem> hidden = {},
                     std::vector<MenuBarItem> alwaysHidden = {}) {
        ItemCache items;
        items.displayID = this->builtIn;
        items.storage[MenuBarSectionName::visible] = std::move(visible);
        items.storage[MenuBarSectionName::hidden] = std::move(hidden);
        items.storage[MenuBarSectionName::alwaysHidden] = std::move(alwaysHidden);
        this->managers->itemManager().itemCache.set(std::move(items));
    }
    // Runs the task to its end, letting virtual time move in small steps, up to a second, while it waits; then,
    // without moving virtual time, waits in real time for what it still waits for off the loop and the worker pool
    // (the capture service's answer), so a loaded machine neither runs out of steps nor moves the clock under a
    // capture in flight.
    template <class T>
    T await(Task<T> task) {
        auto handle = startTask(this->loop, std::move(task));
        for (int step = 0; step < 1000 && !handle.isFinished(); ++step) {
            this->settle();
            if (!handle.isFinished()) this->time.advance(std::chrono::milliseconds(1));
        }
        if (!handle.isFinished()) test::runUntil(this->loop, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished()) << "task still suspended";
        return handle.result();
    }
    // Puts a live refresh in place that runs until it is stopped; the flag says when it was.
    std::shared_ptr<bool> startLiveRefresh() {
        auto stopped = std::make_shared<bool>(false);
        const auto refresh = [](std::shared_ptr<bool> stopped) -> Task<void> {
            co_await sleepUnlessCancelled(std::chrono::hours(1));
            *stopped = true;
        };
        cache.liveRefreshTask = startTask(this->loop, refresh(stopped));
        this->settle();
        return stopped;
    }
    // A picture with something to see.
    static CapturedImage picture(double scale = 2) { return CapturedImage{solidImage(4, 2, {200, 10, 10, 255}), scale}; }
    static MenuBarItemTag tagOf(const std::string& bundle, std::optional<WindowID> windowID = 7,
                                std::int64_t instanceIndex = 0) {
        return {MenuBarItemTag::Namespace::string(bundle), "Item", windowID, instanceIndex};
    }

    // The caches folder of the test's own, so that no set-up reads the cache file of the person running it.
    TemporaryFolder cachesFolder{"image-cache"};
    ScopedEnvironmentVariable cachesHome{"XDG_CACHE_HOME", cachesFolder.path().string()};
    MenuBarItemImageCache& cache = this->imageCacheUnderTest();
    CategoryLogLines cacheLines{"MenuBarItemImageCache"};
};

using ImageCacheTest = ImageCacheTestOn<ImageCacheManagersTest>;

}  // namespace vell::test
