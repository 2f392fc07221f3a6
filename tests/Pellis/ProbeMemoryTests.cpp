/*
 * Follows how counts of missed extras-bar probes outlive the cache that made them. They lie in the
 * defaults under one key, as a dictionary from bundle identifier to consecutive misses. A stored
 * count puts a new record into back-off, probes raise or clear the record's count, and clean-ups
 * write changes back. Tests that begin with a stored memory therefore write it before
 * startCache(), and simulated time is advanced instead of waited for.
 */
#include "tests/Pellis/SourcePIDCacheFixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using Pellis::ProbeMemory;
using ::testing::IsEmpty;

constexpr std::string_view kKey = Pellis::ExtrasMenuBarProbeStore::kKey;

class ProbeMemoryTest : public SourcePIDCacheTest {
protected:
    // Writes to the defaults directly, not through the probe store, so counts that a clean-up
    // would not store, such as 9 or 1, can be put there too.
    void store(const ProbeMemory& memory) {
        PlistDictionary dictionary;
        for (const auto& [bundleIdentifier, misses] : memory) dictionary.emplace(bundleIdentifier, misses);
        defaults.set(kKey, std::move(dictionary));
    }
    ProbeMemory stored() const { return probeStore.load(); }
    // Counts writes by their log line, as the stored value alone could not show that an unchanged
    // memory was written again.
    std::size_t saves() const { return countStartingWith("Stored extras-bar probe memory for ", "ExtrasMenuBarProbeStore"); }

    // Misses the record's probe until it has `misses` in a row, each as soon as its back-off allows.
    void missUntil(sim::Pid pid, int misses) {
        const auto record = recordFor(pid);
        while (record->state().consecutiveMisses < misses) {
            const auto retry = record->state().retryAfter;
            // Time moves only when the back-off still lies ahead, and then just to its end. The
            // application must have no items: a found bar sets the count back to 0, and the loop
            // would not finish.
            if (retry && *retry > ContinuousClock::now()) time.advance(*retry - ContinuousClock::now());
            cache->probe()(*record);
        }
    }
};

TEST_F(ProbeMemoryTest, AStoredCountPutsANewRecordInBackOffForFiveSecondsAtMostFourDeep) {
    const sim::Pid heavy = launchWithItems("com.example.heavy");
    const sim::Pid light = launchWithItems("com.example.light");
    const sim::Pid fresh = launchWithItems("com.example.fresh");
    // The stored 9 is taken as 4, the deepest start allowed. The stored 1 is under the smallest
    // remembered count of 2, so that record starts at 0 without back-off, like the one with no
    // entry.
    store({{"com.example.heavy", 9}, {"com.example.light", 1}});
    startCache();

    const auto started = ContinuousClock::now();
    EXPECT_EQ(recordFor(heavy)->state().consecutiveMisses, 4);
    EXPECT_EQ(recordFor(heavy)->state().retryAfter, started + 5s);
    for (const sim::Pid pid : {light, fresh}) {
        EXPECT_EQ(recordFor(pid)->state().consecutiveMisses, 0);
        EXPECT_FALSE(recordFor(pid)->state().retryAfter);
    }
    // After a restart the first probe comes 5 seconds on; a miss then counts from the stored depth.
    time.advance(5s);
    // This miss is the fifth because counting went on from 4, and it brings a back-off of 300
    // seconds.
    EXPECT_FALSE(cache->probe()(*recordFor(heavy)));
    EXPECT_EQ(recordFor(heavy)->state().consecutiveMisses, 5);
    EXPECT_EQ(recordFor(heavy)->state().retryAfter, ContinuousClock::now() + 300s);
}

TEST_F(ProbeMemoryTest, CleanUpsStoreCountsOfTwoToFourAndOnlyWhenTheyChange) {
    const sim::Pid itemless = launchWithItems("com.example.itemless");
    startCache();
    EXPECT_EQ(saves(), 0u) << "nothing to store, nothing stored";

    missUntil(itemless, 1);
    cache->cleanup();
    EXPECT_THAT(stored(), IsEmpty()) << "one miss is not remembered";
    missUntil(itemless, 2);
    cache->cleanup();
    EXPECT_EQ(stored(), (ProbeMemory{{"com.example.itemless", 2}}));
    EXPECT_EQ(saves(), 1u);
    cache->cleanup();
    EXPECT_EQ(saves(), 1u) << "unchanged, not written again";
    // The record itself goes on to 6, but the stored count stops at 4.
    missUntil(itemless, 6);
    cache->cleanup();
    EXPECT_EQ(stored(), (ProbeMemory{{"com.example.itemless", 4}}));
    EXPECT_THAT(messages("ExtrasMenuBarProbeStore"),
                ::testing::Contains("Stored extras-bar probe memory for 1 applications"));

    // The first 300 seconds pass before the probe that finds the new bar. The second let the
    // periodic clean-up drop the entry without a call to cleanup().
    addItem(itemless, "status");
    time.advance(300s);  // the periodic clean-up persists too
    cache->probe()(*recordFor(itemless));
    time.advance(300s);
    EXPECT_THAT(stored(), IsEmpty()) << "a found bar forgets the misses";
}

// Per bundle identifier the smallest count of its running instances is stored; entries of applications that do
// not run stay as they are.
TEST_F(ProbeMemoryTest, TheSmallestCountOfRunningInstancesWinsAndOtherEntriesStay) {
    // Two processes share one bundle identifier and so one entry; only the first has an item for
    // its probe to find.
    const sim::Pid withItems = launchWithItems("com.example.twice", {"status"});
    launchWithItems("com.example.twice");
    const ProbeMemory memory{{"com.example.gone", 3}, {"com.example.twice", 3}};
    store(memory);
    startCache();
    EXPECT_EQ(stored(), memory) << "both instances start from the stored 3";

    // Both records start in the 5 second back-off of a stored count, which has to pass before the
    // probe can find the bar. The counts are then 0 and 3; the smaller one decides and is too low
    // to store.
    time.advance(5s);
    ASSERT_TRUE(cache->probe()(*recordFor(withItems)));
    cache->cleanup();
    EXPECT_EQ(stored(), (ProbeMemory{{"com.example.gone", 3}})) << "the instance with a bar has 0, which removes it";
}

TEST_F(ProbeMemoryTest, AMemoryPastOneThousandTwentyFourEntriesKeepsOnlyRunningApplications) {
    const sim::Pid running = launchWithItems("com.example.running");
    ProbeMemory memory;
    for (int index = 0; index < 1024; ++index) memory[fmt::format("com.example.gone{:04}", index)] = 2;
    store(memory);
    startCache();
    EXPECT_EQ(stored().size(), 1024u) << "at the limit nothing is cut";

    // The running application would be entry 1025. Only now are the others cut, all 1024 of them,
    // since none of those applications runs.
    missUntil(running, 2);
    cache->cleanup();
    EXPECT_EQ(stored(), (ProbeMemory{{"com.example.running", 2}}));
}

TEST_F(ProbeMemoryTest, AWronglyTypedMemoryReadsAsEmptyAndIsRewrittenClean) {
    const sim::Pid pid = launchWithItems("com.example.app");
    // A dictionary with text in place of a number, a bare string, and an array: the damage may sit
    // in the value or in the container.
    for (const PlistValue& damaged : {PlistValue(PlistDictionary{{"com.example.app", "3"}}), PlistValue("3"),
                                      PlistValue(PlistArray{PlistValue(std::int64_t{3})})}) {
        defaults.set(kKey, damaged);
        EXPECT_THAT(stored(), IsEmpty());
        // The old cache has to go first, so that the new one makes its records afresh from the
        // damaged value.
        cache.reset();
        startCache();
        EXPECT_EQ(recordFor(pid)->state().consecutiveMisses, 0);
        // The replacement comes about without a call to cleanup().
        EXPECT_EQ(defaults.value(kKey), PlistValue(PlistDictionary{})) << "replaced by a clean, empty dictionary";
    }
}

}  // namespace
}  // namespace vell::test
