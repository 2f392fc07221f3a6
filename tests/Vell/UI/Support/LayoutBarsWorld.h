/*
 * Plays the sources of a layout section model with plain fields: a test sets what the model is to
 * read, and the calls it makes are counted or recorded here. The closures from dependencies() hold
 * a pointer to this object, apart from the one for the main screen, so the world must stay at its
 * address and outlive whatever keeps them. Passes and captures sleep on the loop, which leaves a
 * test time to look at the model while one is still under way.
 */
#pragma once

#include "Platform/Concurrency/Sleep.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/UI/Layout/LayoutBarsSectionModel.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace vell::test {

// What the section reads, played by the test: an item cache, dividers, a cache pass and an image capture that take
// virtual time, and the screens.
struct LayoutBarsWorld {
    explicit LayoutBarsWorld(Executor& loop) : loop(loop) {}

    // Counts the pass as it starts and changes the cache only after passDuration, so passes == 1
    // with an unchanged cache means a pass under way.
    Task<void> pass() {
        ++passes;
        co_await sleep(passDuration);
        // An empty publishes gives a pass that ends without touching the cache. A set one is
        // copied and kept, so a later pass publishes it again.
        if (publishes) cache.set(*publishes);
    }
    // The count rises at the start and images becomes 3 half a second later, which tells a capture
    // begun from one finished.
    Task<void> capture() {
        ++captures;
        co_await sleep(std::chrono::milliseconds(500));
        images = 3;
    }
    LayoutBarsSectionModelDependencies dependencies() {
        return {.itemCache = [this]() -> const ItemCache& { return cache.get(); },
                .observeItemCache = [this](std::function<void()> observer) { return cache.observe(std::move(observer)); },
                .areControlItemsMissing = [this] { return controlItemsMissing; },
                .dividerShows = [this](MenuBarSectionName section) -> std::optional<bool> {
                    // A section without an entry gives nullopt, which is not the same answer as
                    // false: by default alwaysHidden has a divider that does not show.
                    const auto divider = dividers.find(section);
                    if (divider == dividers.end()) return std::nullopt;
                    return divider->second;
                },
                .observeDividers = [this](std::function<void()> observer) {
                    // Only the last observer is kept, and the empty subscription returned does not
                    // clear it. A test must not call it once the object it captured is gone.
                    dividersChanged = std::move(observer);
                    return Subscription();
                },
                .sortSection = [this](MenuBarSectionName section) { sorted.push_back(section); },
                .cacheItems = [this] { return pass(); },
                .updateImages = [this] { return capture(); },
                .imageCount = [this] { return images; },
                .hasScreenRecording = [this] { return screenRecording; },
                .screenCount = [this] { return screens; },
                .screenWithActiveMenuBar = [this] { return activeScreen; },
                .mainScreen = [] { return std::optional<Screen>(); },
                .observeDisplayChanges = [this](std::function<void()> observer) {
                    displayChanged = std::move(observer);
                    return Subscription();
                },
                .diagLog = DiagLog("MenuBarLayoutPane"),
                .mainLoop = loop};
    }
    static ItemCache withItems() {
        ItemCache filled;
        filled.storage[MenuBarSectionName::visible] = {itemWithTag({MenuBarItemTag::Namespace::string("com.example.a"), "A", 5, 0})};
        filled.displayID = 1;
        return filled;
    }

    Executor& loop;
    ObservedProperty<ItemCache> cache{ItemCache{}};
    bool controlItemsMissing = false;
    std::map<MenuBarSectionName, bool> dividers{{MenuBarSectionName::visible, true}, {MenuBarSectionName::hidden, true}, {MenuBarSectionName::alwaysHidden, false}};
    std::vector<MenuBarSectionName> sorted;
    Duration passDuration = std::chrono::seconds(1);
    std::optional<ItemCache> publishes;
    bool screenRecording = true;
    std::size_t images = 0;
    int passes = 0;
    int captures = 0;
    std::size_t screens = 1;
    std::optional<Screen> activeScreen;
    // What the section last asked to run on a change of the displays or of the active application, and on a change
    // of whether a divider shows.
    std::function<void()> displayChanged;
    std::function<void()> dividersChanged;
};

}  // namespace vell::test
