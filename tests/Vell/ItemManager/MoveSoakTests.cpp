/*
 * Drives one item manager through a long chain of random moves and checks after each one that
 * nothing stayed held. Each round picks two different live items, starts a move, lets a little
 * virtual time pass, may remove the moving item or quit its owner, then runs on to the deadline.
 * Errors of the move itself are accepted; a hidden pointer, a disabled event manager or a missing
 * permit is not. Faults and owner behaviour carry over from round to round until they are calmed
 * at the end, when blocked items are restored and the survivors counted.
 */
#include "Platform/Events/Cursor.h"
#include "Simulator/Protocol/Fault.h"
#include "Simulator/Protocol/OwnerBehaviour.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

// A move returns within its budget and the press-and-release guard's longest deadline.
constexpr Duration kLongestMove = 8s + 3s;

// An unset variable gives the fallback. Text that does not start with a number reads as 0 rather
// than as the fallback, so VELL_SOAK_MOVES=abc runs no moves at all.
std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Random moves of three applications' items on the simulated bar while events get lost or delayed, owners turn
// slow, deaf, refusing or unresponsive, and items or whole applications go away in the middle of a move. The seed
// and the number of moves come from VELL_SOAK_SEED and VELL_SOAK_MOVES.
class MoveSoakTest : public DividersOnBarTest {
protected:
    MoveSoakTest() {
        for (int application = 0; application < 3; ++application) {
            const std::string bundle = "com.example.soak" + std::to_string(application);
            owners.push_back(launch(bundle));
            for (int index = 0; index < 3; ++index) {
                const std::string name = "item" + std::to_string(application) + std::to_string(index);
                // Gives the nine items distinct places 0.1 apart: application 0, index 0 stands at
                // 0.1 and application 2, index 2 at 0.9.
                const double position = 0.1 * (1 + application * 3 + index);
                items[name] = {addItem(owners.back(), name, position), bundle, owners.back()};
            }
        }
        settle();
        answerEveryItem();
    }

    struct SoakItem {
        sim::StatusItemID id;
        std::string bundle;
        sim::Pid owner;
    };

    MenuBarItem item(const std::string& name) { return liveItem(loop, reader, name); }
    // Looks the item up by its ID each time, because it may have been removed or its application
    // may have quit since the map was filled.
    bool exists(const SoakItem& soak) const { return world.statusItem(soak.id) != nullptr; }
    std::vector<std::string> liveNames() const {
        std::vector<std::string> names;
        for (const auto& [name, soak] : items) {
            if (exists(soak)) names.push_back(name);
        }
        return names;
    }
    template <class T>
    const T& pick(const std::vector<T>& values) {
        // The list must not be empty, since size() - 1 would wrap round. Callers pass the three
        // owners, the five behaviours or at least two live names.
        return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
    }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random); }

    // The second fault takes seed + 1, so losses and delays are not drawn from the same seed, yet
    // both follow from the one in the trace.
    void armEventFaults(std::uint64_t seed) {
        world.faults().arm({.call = "events.post", .kind = sim::FaultKind::loseEvent, .probability = 0.05, .seed = seed});
        world.faults().arm({.call = "events.post",
                            .kind = sim::FaultKind::delayEvent,
                            .delay = 150ms,
                            .probability = 0.05,
                            .seed = seed + 1});
    }
    // Turns one owner slow, deaf, refusing, unresponsive or back to normal now and then.
    void disturbAnOwner() {
        const sim::Pid owner = pick(owners);
        const std::vector<sim::OwnerBehaviour> behaviours = {
            sim::OwnerBehaviour::normal, sim::OwnerBehaviour::ignoresPress, sim::OwnerBehaviour::refusesDrop,
            sim::OwnerBehaviour::deaf, sim::OwnerBehaviour::slow};
        world.setOwnerBehaviour(owner, pick(behaviours), 80ms);
        // This is a second draw, so it may hit another owner than the one above. Four times in
        // five it clears the flag, which is how an unresponsive owner recovers during the run.
        world.setUnresponsive(pick(owners), chance(0.2));
    }
    // Something the person's applications do while the move runs: an item goes, or its application quits.
    void disturbTheBar(const std::string& moving) {
        // The quit is only tried when the removal was not drawn, so its real chance is 0.95 × 0.02
        // = 1.9 percent a move.
        if (chance(0.05)) {
            world.removeStatusItem(items.at(moving).id);
            removed.insert(moving);
        } else if (chance(0.02)) {
            const sim::Pid owner = items.at(moving).owner;
            world.quit(owner);
            // A quit takes every item of that owner off the bar, so all its names are noted, not
            // just the moving one. Otherwise the last check would report them as lost.
            for (const auto& [name, soak] : items) {
                if (soak.owner == owner) removed.insert(name);
            }
        }
    }
    std::int64_t permits(Task<std::int64_t> reading) {
        auto handle = startTask(loop, std::move(reading));
        settle();
        return handle.result();
    }
    void calmEverything() {
        world.faults().clear();
        for (const sim::Pid owner : owners) {
            world.setOwnerBehaviour(owner, sim::OwnerBehaviour::normal);
            world.setUnresponsive(owner, false);
        }
        time.advance(5s);
        settle();
    }

    std::vector<sim::Pid> owners;
    std::map<std::string, SoakItem> items;
    std::set<std::string> removed;  // by the test, or with their application
    // The test seeds this before its first draw. Replaying a seed depends on the order of draws,
    // so an extra draw anywhere changes every later move of that seed.
    std::mt19937_64 random;
};

TEST_F(MoveSoakTest, EveryMoveEndsInTimeAndLeavesNothingHeldWhateverGoesWrong) {
    const std::uint64_t seed = environmentNumber("VELL_SOAK_SEED", 20261217);
    const std::uint64_t moves = environmentNumber("VELL_SOAK_MOVES", 40);
    SCOPED_TRACE("VELL_SOAK_SEED=" + std::to_string(seed));
    random.seed(seed);
    armEventFaults(seed);
    for (std::uint64_t move = 0; move < moves; ++move) {
        const auto names = liveNames();
        // With fewer than two items left there is no second one to aim at, and the search for a
        // different target below would never end.
        if (names.size() < 2) break;
        if (chance(0.3)) disturbAnOwner();
        const std::string moving = pick(names);
        std::string target = pick(names);
        while (target == moving) target = pick(names);
        const auto destination = chance(0.5) ? MoveDestination::leftOfItem(item(target))
                                             : MoveDestination::rightOfItem(item(target));
        const MoveOptions options{.maxMoveAttempts = 8, .hideCursorAcrossAttempts = true,
                                  .isUserInitiated = chance(0.5)};
        auto handle = startTask(loop, manager.move(item(moving), destination, std::nullopt, true, options));
        const ContinuousInstant start = ContinuousClock::now();
        // A head start of 0 to 60 ms, so that the disturbance falls at varying stages of the move.
        advanceAwaitingItemService(time, loop, reader.itemService(),
                                   std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(random)));
        disturbTheBar(moving);
        // Only what is left of the limit is granted: after a head start of 60 ms, at most 10.94 s.
        advanceAwaitingItemService(time, loop, reader.itemService(), kLongestMove - (ContinuousClock::now() - start),
                                   [&] { return handle.isFinished(); });
        SCOPED_TRACE("move " + std::to_string(move) + ": " + moving + " " + destination.logString());
        ASSERT_TRUE(handle.isFinished());
        try {
            handle.result();
        } catch (const EventError&) {
            // Any move error is an acceptable end; what it leaves behind is what counts.
        }
        time.advance(100ms);  // the gate and the permit are given back from tasks of their own
        settle();
        EXPECT_TRUE(platform.cursor().isVisible());
        EXPECT_EQ(managers->hidEventManager().disableCount(), 0);
        // One permit means free. Zero would mean the move kept it, two that it was given back
        // twice.
        EXPECT_EQ(permits(manager.moves().moveGatePermits()), 1);
        EXPECT_EQ(permits(manager.moves().eventSemaphore().value()), 1);
    }

    calmEverything();
    // As the application does before it quits.
    auto restore = startTask(loop, manager.restoreBlockedItems());
    advanceAwaitingItemService(time, loop, reader.itemService(), 120s, [&] { return restore.isFinished(); });
    ASSERT_TRUE(restore.isFinished());
    EXPECT_EQ(restore.result(), 0);
    // An item at x = -1 is blocked, so no surviving item may still stand there after the restore.
    for (const auto& name : liveNames()) EXPECT_NE(frameOf(items.at(name).id).minX(), -1) << name;
    for (const auto& [name, soak] : items) {
        if (!removed.contains(name)) {
            EXPECT_TRUE(exists(soak)) << name << " was lost";
        }
    }
}

}  // namespace
}  // namespace vell::test
