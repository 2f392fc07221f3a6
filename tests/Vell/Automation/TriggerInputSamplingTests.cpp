/*
 * Drives a MenuBarItemTriggersManager on simulated time through its sampled inputs: script
 * outcomes, picture hashes of watched items and the set of items watched for attention. Most tests
 * install a trigger list with its features, let the resulting work run out, then ask for a refresh
 * and advance the clock by hand. Doubles supply the answers and record the requests, while a sink
 * on the evaluation passes notes when a pass ran and whether it was immediate. Script tests need
 * no host; picture and attention tests hand one over through setMoveHost or performSetup.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Foundation/ImageHashing.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Automation/LetteredTrigger.h"
#include "tests/Vell/Automation/TriggerMoveHostDouble.h"

#include <gmock/gmock.h>

#include <chrono>
#include <deque>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A trigger on the item "com.x:t" with these conditions, the first one leading.
MenuBarItemTrigger samplingTrigger(char letter, std::vector<TriggerCondition> conditions) {
    // The list must not be empty: front() and begin() + 1 are undefined on an empty vector. With a
    // single condition additionalConditions ends up empty.
    MenuBarItemTrigger trigger = letteredTrigger(letter, {"t"}, conditions.front());
    trigger.additionalConditions.assign(conditions.begin() + 1, conditions.end());
    return trigger;
}

TriggerCondition script(std::string path, std::string expected = "ok") {
    return {cnd::ScriptResult{.path = std::move(path), .expectedOutput = std::move(expected)}};
}

TriggerCondition watchedPicture(std::string identifier) {
    return {cnd::ImageChanged{.itemIdentifier = std::move(identifier)}};
}

// A script runner that answers each run after its scripted delay with its scripted outcome (none for no result),
// the last one again once the script runs out; every run is recorded.
struct ScriptRunnerDouble {
    struct Answer {
        std::optional<ScriptOutcome> outcome;
        Duration delay = Duration::zero();
    };
    struct Run {
        std::string path;
        std::set<std::string> expectedOutputs;
        double timeout;
        bool operator==(const Run&) const = default;
    };
    // At least one answer must stay in the deque, because a run reads front() without a check.
    // This default also answers the runs that install() causes, so a successful outcome is already
    // stored when a test sets its own answers.
    std::deque<Answer> answers{{ScriptOutcome{.exitCode = 0, .output = "ok\n", .matchedExpectedOutputs = {"ok"}}}};
    std::vector<Run> runs;

    MenuBarItemTriggersManager::ScriptRunner runner() {
        // The closure points back at this double, which must outlive the calls made through it.
        // The run is recorded and its answer copied before the sleep; afterwards the coroutine
        // reads its local copy, so replacing the answers during a run affects later runs and not
        // the one asleep.
        return [this](std::string path, std::set<std::string> expected, double timeout) -> Task<std::optional<ScriptOutcome>> {
            runs.push_back({std::move(path), std::move(expected), timeout});
            const Answer answer = answers.front();
            if (answers.size() > 1) answers.pop_front();
            co_await sleep(answer.delay);
            co_return answer.outcome;
        };
    }
};

// Declaration order matters: the manager is built from standardDefaults, and passObserver
// subscribes to the manager, so both must exist first. The manager starts without a host, which
// lets a test decide when the application appears.
class TriggerInputSamplingTest : public sim::test::SimulatedMacTest {
protected:
    FreshStandardDefaults standardDefaults;
    std::unique_ptr<MenuBarItemTriggersManager> manager = std::make_unique<MenuBarItemTriggersManager>(
        SystemStateMonitor::Dependencies::of(platform), standardDefaults.defaults(), false);
    std::shared_ptr<TriggerMoveHostDouble> host = std::make_shared<TriggerMoveHostDouble>();
    ScriptRunnerDouble scripts;
    ContinuousInstant start = ContinuousClock::now();
    // When each pass ran, after `start`, and whether it was immediate.
    std::vector<std::pair<Duration, bool>> passes;
    Subscription passObserver = manager->evaluationPasses().sink([this](const MenuBarItemTriggersManager::EvaluationPass& pass) {
        passes.emplace_back(ContinuousClock::now() - start, pass.immediate);
    });

    TriggerInputSamplingTest() {
        host->setItems({"t", "a", "b"});
        manager->setScriptRunner(scripts.runner());
    }
    // The observer goes first, then the manager. The clock then runs on so that tasks still
    // sleeping can finish while the doubles, being members, are still alive.
    ~TriggerInputSamplingTest() override {
        passObserver.cancel();
        manager.reset();
        time.advance(1h);
    }

    // The list installed with its features on, its own refreshes and pass over; then the clock and the record
    // start afresh.
    void install(std::vector<MenuBarItemTrigger> triggers, std::set<std::string> features) {
        manager->featureFlags().setEnabledRawValues(std::move(features));
        manager->setTriggers(std::move(triggers));
        time.advance(1min);
        restart();
    }
    void restart() {
        start = ContinuousClock::now();
        passes.clear();
        scripts.runs.clear();
        host->captureRequests.clear();
    }
};

TEST_F(TriggerInputSamplingTest, RequestsDuringAScriptRunFoldIntoOneMoreRun) {
    install({samplingTrigger('A', {script("/s.sh")})}, {"scriptResult"});
    // Set after install(), whose own run used the default answer. The first run covers 0 to 5 s
    // and the follow-up 5 to 10 s.
    scripts.answers = {{ScriptOutcome{.exitCode = 1}, 5s}, {ScriptOutcome{.exitCode = 2}, 5s}};
    manager->refreshScriptOutcomes();
    for (int request = 0; request < 3; ++request) {
        time.advance(1s);
        manager->refreshScriptOutcomes();
    }
    // Three steps of 1 s and these 2 s reach the 5 s mark, where the first run ends. Its exit code
    // 1 starts no pass because a follow-up is already owed.
    time.advance(2s);
    EXPECT_EQ(scripts.runs.size(), 2u) << "the follow-up starts as the first run ends";
    EXPECT_THAT(passes, IsEmpty()) << "no pass in between";
    EXPECT_TRUE(manager->isRunningScripts());
    time.advance(5s);
    EXPECT_EQ(scripts.runs.size(), 2u);
    EXPECT_THAT(passes, ElementsAre(std::pair{Duration(10s), false}));
    EXPECT_EQ(manager->scriptOutcomes().at("/s.sh").exitCode, 2);
    EXPECT_FALSE(manager->isRunningScripts());
}

TEST_F(TriggerInputSamplingTest, ScriptsAreWatchedByTrimmedPathWithEveryExpectedOutput) {
    MenuBarItemTrigger disabled = samplingTrigger('D', {script("/off.sh")});
    disabled.isEnabled = false;
    // Paths are trimmed and blank ones skipped, so both /s.sh conditions share a run. Expected
    // outputs stay as written: "yes " keeps its trailing space. The disabled trigger adds no path.
    install({samplingTrigger('A', {script("/s.sh", "ok"), script("  \t", "blank")}),
             samplingTrigger('B', {script(" /s.sh\n", "yes "), {cnd::VPNActive{}}}), disabled},
            {"scriptResult"});
    manager->refreshScriptOutcomes();
    time.advance(1s);
    EXPECT_THAT(scripts.runs, ElementsAre(ScriptRunnerDouble::Run{"/s.sh", {"ok", "yes "}, 10.0}))
        << "one run for both, the feature gate of the second trigger not applied";
}

TEST_F(TriggerInputSamplingTest, OnlyAChangedOrDroppedOutcomeStartsAPass) {
    const MenuBarItemTrigger watching = samplingTrigger('A', {script("/s.sh")});
    install({watching}, {"scriptResult"});
    struct Step {
        const char* name;
        std::optional<ScriptOutcome> answer;
        std::vector<std::pair<Duration, bool>> passes;
        std::optional<ScriptOutcome> stored;
    };
    const ScriptOutcome succeeded{.exitCode = 0, .output = "ok\n", .matchedExpectedOutputs = {"ok"}};
    // The rows build on one another, because the stored outcome carries over. The run during
    // install() left a success, so the first row changes nothing; exit code 3 then differs from 0,
    // and a run without a result is stored as exit code -1, which differs from 3.
    const std::vector<Step> steps = {
        {"the same outcome again", succeeded, {}, succeeded},
        {"another exit code", ScriptOutcome{.exitCode = 3}, {{Duration::zero(), false}}, ScriptOutcome{.exitCode = 3}},
        {"no result", std::nullopt, {{Duration::zero(), false}}, ScriptOutcome{.exitCode = -1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        scripts.answers = {{step.answer}};
        restart();
        manager->refreshScriptOutcomes();
        time.advance(1s);
        EXPECT_EQ(passes, step.passes);
        EXPECT_EQ(manager->scriptOutcomes().at("/s.sh"), step.stored);
    }

    restart();
    manager->featureFlags().setEnabled(false, TriggerFeature::scriptResult);
    manager->setTriggers({});
    time.advance(1s);
    EXPECT_THAT(scripts.runs, IsEmpty());
    EXPECT_TRUE(manager->scriptOutcomes().contains("/s.sh")) << "kept while the feature is off";

    // Restarted after the switch, so passes from the switch itself are off the record. The drop
    // happens inside refreshScriptOutcomes(): the outcomes are gone and the immediate pass has run
    // before the clock moves.
    manager->featureFlags().setEnabled(true, TriggerFeature::scriptResult);
    restart();
    manager->refreshScriptOutcomes();
    EXPECT_THAT(manager->scriptOutcomes(), IsEmpty());
    EXPECT_THAT(passes, ElementsAre(std::pair{Duration::zero(), true})) << "nothing left to watch";
}

TEST_F(TriggerInputSamplingTest, AWatchedItemThatLeavesTheBarLosesBothHashes) {
    manager->setMoveHost(host);
    host->images = {{"com.x:a", solidImage(4, 4, {255, 0, 0, 255})}, {"com.x:b", solidImage(4, 4, {0, 0, 255, 255})}};
    host->captureDelay = 200ms;
    install({samplingTrigger('A', {watchedPicture("com.x:a"), watchedPicture("com.x:b")})}, {"imageComparison"});
    EXPECT_EQ(manager->imageHashes().at("com.x:a"), averageImageHash(*host->images.at("com.x:a")));
    EXPECT_EQ(manager->exactImageHashes().at("com.x:b"), exactImageHash(*host->images.at("com.x:b")));

    // A missing picture removes the item from both maps, and that loss counts as a change: the one
    // pass comes at 200 ms, when the capture ends. The entry of com.x:b stays.
    host->images.erase("com.x:a");
    manager->refreshImageHashes();
    time.advance(1s);
    EXPECT_FALSE(manager->imageHashes().contains("com.x:a"));
    EXPECT_FALSE(manager->exactImageHashes().contains("com.x:a"));
    EXPECT_TRUE(manager->exactImageHashes().contains("com.x:b"));
    EXPECT_THAT(passes, ElementsAre(std::pair{Duration(200ms), false}));

    restart();
    // The first call starts a capture and the other two share one follow-up. The picture of
    // com.x:b is the same and com.x:a was already gone, so neither capture leads to a pass.
    manager->refreshImageHashes();
    manager->refreshImageHashes();
    manager->refreshImageHashes();
    time.advance(1s);
    EXPECT_EQ(host->captureRequests.size(), 2u) << "requests during a capture fold into one more";
    EXPECT_THAT(passes, IsEmpty()) << "nothing changed";

    restart();
    manager->featureFlags().setEnabled(false, TriggerFeature::imageComparison);
    manager->refreshImageHashes();
    manager->setTriggers({});
    time.advance(1s);
    EXPECT_THAT(host->captureRequests, IsEmpty());
    EXPECT_TRUE(manager->imageHashes().contains("com.x:b")) << "kept while the feature is off";
}

// The list changes before set-up, when the application is not there yet: once set up, the hashes follow the
// pictures.
TEST_F(TriggerInputSamplingTest, PicturesChangedAfterSetUpAreSeenThoughTheListChangedBefore) {
    host->images = {{"com.x:a", solidImage(4, 4, {255, 0, 0, 255})}};
    // Without a host there is nothing to capture. The refresh must not leave the refreshing state
    // on, or later requests would fold into a capture that is not running.
    install({samplingTrigger('A', {watchedPicture("com.x:a")})}, {"imageComparison"});
    EXPECT_FALSE(manager->isRefreshingImages());
    EXPECT_THAT(manager->imageHashes(), IsEmpty());

    manager->performSetup(host);
    time.advance(1s);
    const std::uint64_t first = manager->exactImageHashes().at("com.x:a");

    host->images["com.x:a"] = solidImage(4, 4, {0, 255, 0, 255});
    time.advance(30s);
    EXPECT_NE(manager->exactImageHashes().at("com.x:a"), first) << "the poll's refresh saw the new picture";
    EXPECT_FALSE(manager->isRefreshingImages());
}

TEST_F(TriggerInputSamplingTest, TheAttentionWatchIsWrittenOnlyWhenItChanges) {
    manager->setMoveHost(host);
    const std::vector<MenuBarItemTrigger> watching = {
        samplingTrigger('A', {{cnd::ItemSeekingAttention{.itemIdentifier = "com.x:a"}}}),
        samplingTrigger('B', {{cnd::ItemSeekingAttention{.itemIdentifier = ""}}, {cnd::VPNActive{}}})};
    host->attentionWatched = {"com.x:old"};
    install(watching, {});
    EXPECT_THAT(host->attentionWatched, IsEmpty()) << "emptied while the feature is off";
    const int writes = host->attentionWrites;

    // Switching the feature on and the two refreshes together cost one write. The condition with
    // the empty identifier adds nothing to the watched set.
    manager->featureFlags().setEnabled(true, TriggerFeature::attentionSeeking);
    manager->refreshAttentionSeekingItems();
    EXPECT_EQ(host->attentionWatched, std::unordered_set<std::string>{"com.x:a"});
    manager->refreshAttentionSeekingItems();
    EXPECT_EQ(host->attentionWrites, writes + 1) << "not written again while unchanged";

    host->seekingAttention = {"com.x:a"};
    EXPECT_EQ(manager->currentSystemState().itemsSeekingAttention, std::set<std::string>{"com.x:a"});
    manager->featureFlags().setEnabled(false, TriggerFeature::attentionSeeking);
    EXPECT_THAT(manager->currentSystemState().itemsSeekingAttention, IsEmpty());
}

TEST_F(TriggerInputSamplingTest, AReferenceHoldsBothHashesAndThePicture) {
    const auto captured = [this](const std::string& identifier) {
        std::optional<ImageComparisonReference> reference;
        // The inputs are parameters and not captures, because the closure is a temporary that is
        // gone after this statement while the task goes on. The parameter into refers to the local
        // above, so the detached task must finish within the second advanced below, before that
        // local dies.
        startTask(mainExecutor(), [](MenuBarItemTriggersManager& triggers, std::string wanted,
                                     std::optional<ImageComparisonReference>& into) -> Task<void> {
            into = co_await triggers.captureImageReference(std::move(wanted));
        }(*manager, identifier, reference)).detach();
        time.advance(1s);
        return reference;
    };
    host->images = {{"com.x:a", solidImage(3, 2, {10, 20, 30, 255})}};
    EXPECT_EQ(captured("com.x:a"), std::nullopt) << "without the application";

    manager->setMoveHost(host);
    EXPECT_EQ(captured("com.x:gone"), std::nullopt);
    const auto reference = captured("com.x:a");
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->perceptualHash, averageImageHash(*host->images.at("com.x:a")));
    EXPECT_EQ(reference->exactHash, exactImageHash(*host->images.at("com.x:a")));
    ASSERT_TRUE(reference->imageData);
    EXPECT_THAT(std::vector(reference->imageData->begin(), reference->imageData->begin() + 4),
                ElementsAre(0x89, 'P', 'N', 'G'));
}

}  // namespace
}  // namespace vell::test
