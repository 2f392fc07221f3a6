// One rebuild of the search panel's list after the item cache changed: the display names forgotten and read again,
// the rows of every section made anew (headers and item rows, without their views, which the list makes only for
// the rows it shows) and the first item selected, over 100 and 1,000 items in the three sections, on the MacBook
// simulated in this process; beside one search of the same list by a five-character query, which finds the rows
// kept since that rebuild.
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/WorldService.h"
#include "Vell/Search/MenuBarSearchContentModel.h"
#include "tests/Vell/Search/SearchPanelTestSupport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vell {
namespace {

// Application names, readings like "Battery 87%" and longer names, each item with a window of its own.
std::map<MenuBarSectionName, std::vector<MenuBarItem>> generatedSections(int count) {
    static const std::vector<std::string> kNames{"Dropbox", "Battery", "Status of the synchronisation service",
                                                 "Café Météo", "Wi-Fi", "Docker Desktop", "Time Machine"};
    static const std::vector<MenuBarSectionName> kSections{MenuBarSectionName::visible, MenuBarSectionName::hidden,
                                                           MenuBarSectionName::alwaysHidden};
    std::map<MenuBarSectionName, std::vector<MenuBarItem>> sections;
    for (int index = 0; index < count; ++index) {
        const auto n = static_cast<std::size_t>(index);
        const std::string title = kNames[n % kNames.size()] + " " + std::to_string(index);
        sections[kSections[n % kSections.size()]].push_back(
            test::searchPanelTestItem(title, static_cast<WindowID>(1000 + index)));
    }
    return sections;
}

// The search panel set up on the recording host over a MacBook in this process, and its content's model.
struct SearchContent {
    explicit SearchContent(int itemCount) {
        world.attachDisplay({.size = {1512, 982}});
        panel.setUp(host);
        host.manageSections(generatedSections(itemCount));
        content = std::make_unique<MenuBarSearchContentModel>(
            MenuBarSearchContentModel::Dependencies{.panel = panel, .host = host,
                                                    .windowServer = platform.windowServer(),
                                                    .workspace = platform.workspace(),
                                                    .screens = platform.screens(), .system = platform.host(),
                                                    .displayID = platform.screens().screens().front().displayID},
            MenuBarSearchContentModel::RowViews{});
    }
    ~SearchContent() {
        content->endFollowing();
        DisplayNameCache::shared().removeAll();
    }

    std::size_t rowCount() const { return panel.model.displayedItems.get().size(); }

    VirtualTime time;
    RunLoop loop;
    // Before the models made below, which belong to the main actor.
    bool loopIsMain = (loop.makeMain(), true);
    sim::World world{loop};
    sim::WorldService service{world};
    SimulatedPlatform platform{std::make_unique<sim::LocalLink>(
        service, loop, sim::ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory))};
    PlatformBinding binding{platform};
    test::FreshStandardDefaults standard;
    UserDefaults& defaults = standard.defaults();
    NotificationCenter notifications{loop};
    AppNavigationState navigation{defaults};
    WindowCapture windowCapture{platform.screenCapture()};
    test::RecordingSearchHost host{notifications, defaults};
    MenuBarSearchPanel panel{navigation, platform, windowCapture};
    std::unique_ptr<MenuBarSearchContentModel> content;
};

// The item cache published again, as after a cache pass that found the bar changed: the list follows at once.
void BM_SearchContentRebuild(benchmark::State& state) {
    const int itemCount = static_cast<int>(state.range(0));
    SearchContent search(itemCount);
    const auto sections = generatedSections(itemCount);
    for (auto _ : state) {
        search.host.manageSections(sections);
        benchmark::DoNotOptimize(search.rowCount());
    }
    state.counters["rows"] = static_cast<double>(search.rowCount());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * itemCount);
}
BENCHMARK(BM_SearchContentRebuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A keystroke over the same list: the query alternates so that every iteration searches.
void BM_SearchContentKeystroke(benchmark::State& state) {
    const int itemCount = static_cast<int>(state.range(0));
    SearchContent search(itemCount);
    const std::vector<std::string> queries{"dropb", "batte"};
    std::size_t next = 0;
    for (auto _ : state) {
        search.panel.model.searchText.set(queries[next++ % queries.size()]);
        benchmark::DoNotOptimize(search.rowCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * itemCount);
}
BENCHMARK(BM_SearchContentKeystroke)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vell
