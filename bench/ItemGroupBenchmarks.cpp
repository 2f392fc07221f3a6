// Resolving the groups of a bar of many items: a fifth of the items in stored groups of five, the rest owned by
// applications of four items each, so that automatic groups form beside the stored ones. The time per item should
// stay flat as the bar grows.

#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct GroupedBar {
    std::vector<vell::MenuBarItemTag> tags;
    std::vector<vell::MenuBarItemGroup> groups;
};

GroupedBar groupedBar(int count) {
    GroupedBar bar;
    std::vector<std::string> members;
    for (int index = 0; index < count; ++index) {
        const std::string owner = "com.example.app" + std::to_string(index / 4);
        bar.tags.push_back({vell::MenuBarItemTag::Namespace::string(owner), "Item" + std::to_string(index)});
        if (index % 5 != 0) continue;
        members.push_back(bar.tags.back().tagIdentifier());
        if (members.size() < 5) continue;
        bar.groups.push_back({vell::UUID::random(), std::nullopt, members, false});
        members.clear();
    }
    return bar;
}

void BM_ResolveGroups(benchmark::State& state) {
    const GroupedBar bar = groupedBar(static_cast<int>(state.range(0)));
    std::size_t resolved = 0;
    for (auto _ : state) {
        const auto groups = vell::MenuBarItemGroupPolicy::resolve(bar.tags, bar.groups, {});
        resolved = groups.size();
        benchmark::DoNotOptimize(groups.data());
    }
    state.counters["groups"] = static_cast<double>(resolved);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResolveGroups)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
