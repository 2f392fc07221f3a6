/*
 * Tests hiding, showing and warping the pointer on a simulated Mac under virtual time.
 * `MouseHelpers` counts nested hides, passes only the outermost hide and show to the platform, and
 * arms a watchdog that shows the pointer again if a show is missed. A recording cursor placed
 * between the helpers and the simulator notes the platform calls, so tests can tell a call that
 * was made from one that was held back. Tests check those calls, the pointer's real visibility,
 * the shared count and the log lines together. The binding has to be in place before any helper is
 * called.
 */
#include "Vell/Foundation/MouseHelpers.h"

#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventTapPort.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/Events/SimulatedCursor.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Simulator/Service/LocalLink.h"
#include "Vell/Foundation/CursorState.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gmock/gmock.h>

#include <mutex>
#include <optional>
#include <thread>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The simulated pointer, with a note of every hide and show that reaches it.
class RecordingCursor final : public Cursor {
public:
    // Keeps a reference only, so the wrapped cursor must outlive this one.
    explicit RecordingCursor(Cursor& cursor) : cursor_(cursor) {}

    Point location() override { return cursor_.location(); }
    CGError warp(Point location) override { return cursor_.warp(location); }
    CGError hide() override {
        // Noted before the call is passed on, so a hide or show that fails is recorded as well;
        // the failure tests depend on that.
        note("hide");
        return cursor_.hide();
    }
    CGError show() override {
        note("show");
        return cursor_.show();
    }
    bool isVisible() override { return cursor_.isVisible(); }

    std::vector<std::string> calls() const {
        // Returns a copy made under the lock, since hides and shows may be noted from other
        // threads meanwhile.
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void note(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    Cursor& cursor_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

struct LogLine {
    LogLevel level;
    std::string message;
    bool operator==(const LogLine&) const = default;
    // Lets a failed expectation print the line readably, with the level by name.
    friend std::ostream& operator<<(std::ostream& out, const LogLine& line) {
        return out << logLevelName(line.level) << " " << line.message;
    }
};

// The simulated Mac's platform, with its pointer's hides and shows noted.
class RecordingPlatform final : public SimulatedPlatform {
public:
    using SimulatedPlatform::SimulatedPlatform;

    Cursor& cursor() override { return recording; }

    // The qualified call reaches the base class's cursor. A plain `cursor()` would pick the
    // override above and hand the recorder a reference to itself.
    RecordingCursor recording{SimulatedPlatform::cursor()};
};

LogLine debug(std::string message) { return {LogLevel::debug, std::move(message)}; }
LogLine info(std::string message) { return {LogLevel::info, std::move(message)}; }
// The system log has no warning type: warnings and errors both arrive as errors.
LogLine error(std::string message) { return {LogLevel::error, std::move(message)}; }

class MouseHelpersTest : public sim::test::SimulatedMacTest {
protected:
    // The binding ends first, cancelling any watchdog, and the cancelled watchdog finishes while time is still
    // virtual.
    ~MouseHelpersTest() override {
        binding.reset();
        time.runUntilIdle();
    }

    // Keeps only what `MouseHelpers` logged, so messages from other parts do not disturb the exact
    // comparisons.
    std::vector<LogLine> lines() const {
        std::vector<LogLine> found;
        for (const auto& record : systemLog.records()) {
            if (record.category == "MouseHelpers") found.push_back({record.level, record.message});
        }
        return found;
    }

    // Asks the simulated Mac and not the helpers' own count: after a failed show the two need not
    // agree.
    bool pointerVisible() { return simulatedCursor.isVisible(); }

    // Reads the process-wide state under its own mutex, as a watchdog or another thread may be
    // changing it.
    static std::int64_t hideCount() {
        auto& state = MouseHelpers::CursorState::shared();
        std::lock_guard lock(state.mutex);
        return state.hideCount;
    }

    // The number that tells a current watchdog from an overtaken one; a test saves it to play a
    // late watchdog by hand.
    static std::int64_t currentGeneration() {
        auto& state = MouseHelpers::CursorState::shared();
        std::lock_guard lock(state.mutex);
        return state.generation;
    }

    test::SystemLogRecorder systemLog;
    SimulatedCursor simulatedCursor{vell};
    RecordingPlatform recordingPlatform{std::make_unique<sim::LocalLink>(service, loop)};
    RecordingCursor& cursor = recordingPlatform.recording;
    EventSystem& events = recordingPlatform.events();
    // Optional so that the destructor can end it before the other members go. It is declared last
    // because it is built from the platform above.
    std::optional<PlatformBinding> binding{std::in_place, recordingPlatform};
};

TEST_F(MouseHelpersTest, NestedHidesReachThePlatformOnlyOnTheFirstHideAndTheLastShow) {
    MouseHelpers::hideCursor();
    MouseHelpers::hideCursor();
    EXPECT_FALSE(pointerVisible());
    MouseHelpers::showCursor();
    EXPECT_FALSE(pointerVisible()) << "one hide is still outstanding";
    EXPECT_THAT(cursor.calls(), ElementsAre("hide"));

    MouseHelpers::showCursor();
    EXPECT_TRUE(pointerVisible());
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show"));
    EXPECT_EQ(hideCount(), 0);

    // Well past the one-second default, so a watchdog that was still armed would have added a show
    // or a log line by now.
    time.advance(5s);  // the watchdog was cancelled while asleep: it ends without a word
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show"));
    EXPECT_THAT(lines(), ElementsAre(debug("Cursor watchdog scheduled for 1.0 seconds")))
        << "the second hide's watchdog would not fire later than the first's";
}

TEST_F(MouseHelpersTest, AHideWithoutAShowIsUndoneByTheWatchdog) {
    MouseHelpers::hideCursor();
    MouseHelpers::hideCursor();
    // One millisecond before and then exactly at the deadline, which pins the default to one
    // second.
    time.advance(999ms);
    EXPECT_FALSE(pointerVisible());

    time.advance(1ms);
    EXPECT_TRUE(pointerVisible());
    EXPECT_EQ(hideCount(), 0) << "whatever the callers still hold";
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show"));

    // These are the shows the two callers still owed. The count is already 0, so they are logged
    // and do not reach the platform, and the count does not go negative.
    MouseHelpers::showCursor();
    MouseHelpers::showCursor();
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show"));
    EXPECT_THAT(lines(), ElementsAre(debug("Cursor watchdog scheduled for 1.0 seconds"),
                                     info("Cursor force-shown (reason: watchdog timeout)"),
                                     debug("showCursor called with count already zero"),
                                     debug("showCursor called with count already zero")));
}

// A hide moves the watchdog only when its own deadline is later than the armed one. In the last
// case the first hide sets 30 s, and a hide at 20 s asks for 250 ms, which would be 20.25 s; the
// earlier deadline stays, 10 s after the second hide. In the third, 0.6 s plus the default of 1 s
// is later than 1 s, so a second watchdog is scheduled.
TEST_F(MouseHelpersTest, EachHideExtendsTheWatchdogAndNoneShortensIt) {
    struct Hide {
        Duration after;  // since the previous hide
        std::optional<Duration> watchdogTime;
    };
    const struct {
        const char* name;
        std::vector<Hide> hides;
        Duration shownAfter;  // since the last hide
        std::vector<std::string> scheduled;
    } cases[] = {
        {"long, then default", {{0s, 30s}, {0s, std::nullopt}}, 30s, {"30.0 seconds"}},
        {"default, then long", {{0s, std::nullopt}, {0s, 30s}}, 30s, {"1.0 seconds", "30.0 seconds"}},
        {"default, later default", {{0s, std::nullopt}, {600ms, std::nullopt}}, 1s, {"1.0 seconds", "1.0 seconds"}},
        {"long, later short", {{0s, 30s}, {20s, 250ms}}, 10s, {"30.0 seconds"}},
    };
    for (const auto& testCase : cases) {
        // The log runs on across the cases, so each compares only the lines added after this
        // point. The forced show that ends a case also clears the count for the next.
        const auto linesBefore = lines().size();
        for (const auto& hide : testCase.hides) {
            time.advance(hide.after);
            MouseHelpers::hideCursor(hide.watchdogTime);
        }
        time.advance(testCase.shownAfter - 1ms);
        EXPECT_FALSE(pointerVisible()) << testCase.name;
        time.advance(1ms);
        EXPECT_TRUE(pointerVisible()) << testCase.name;

        std::vector<LogLine> expected;
        for (const auto& duration : testCase.scheduled) {
            expected.push_back(debug("Cursor watchdog scheduled for " + duration));
        }
        expected.push_back(info("Cursor force-shown (reason: watchdog timeout)"));
        // Taken once, because `lines()` builds a new vector on every call and both iterators must
        // come from the same one.
        const auto all = lines();
        EXPECT_EQ(std::vector(all.begin() + static_cast<std::ptrdiff_t>(linesBefore), all.end()), expected)
            << testCase.name;
    }
}

TEST_F(MouseHelpersTest, AWatchdogThatAShowOvertookChangesNothing) {
    MouseHelpers::hideCursor();
    const auto overtaken = currentGeneration();
    MouseHelpers::showCursor();
    // It woke and passed its cancellation check just before the show; it runs after it, and after a new hide.
    MouseHelpers::hideCursor(30s);
    // Called with the generation saved before the show, so it no longer matches the current one
    // and must leave the new hide alone. Without that comparison the pointer would appear 30
    // seconds too early.
    MouseHelpers::forceShowCursor("watchdog timeout", overtaken);

    EXPECT_FALSE(pointerVisible()) << "the newer hide stands";
    EXPECT_EQ(hideCount(), 1);
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show", "hide"));
    EXPECT_EQ(lines().back(), debug("Stale cursor watchdog fired (reason: watchdog timeout), ignoring"));

    // A single show is enough, which confirms that the overtaken watchdog did not touch the count.
    MouseHelpers::showCursor();
    EXPECT_TRUE(pointerVisible());
}

TEST_F(MouseHelpersTest, AFailedHideCountsNothingAndArmsNoWatchdog) {
    // Makes only the next hide fail; the later one in this test succeeds.
    failNext("cursor.hide", 1004);
    MouseHelpers::hideCursor();
    EXPECT_EQ(hideCount(), 0);
    // Longer than the default watchdog time, so one armed in spite of the failure would have
    // called show by now.
    time.advance(2s);
    MouseHelpers::showCursor();
    EXPECT_THAT(cursor.calls(), ElementsAre("hide"));
    EXPECT_THAT(lines(), ElementsAre(error("CGDisplayHideCursor failed with error code 1004"),
                                     debug("showCursor called with count already zero")));

    MouseHelpers::hideCursor();
    EXPECT_FALSE(pointerVisible()) << "the next hide tries again";
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "hide"));
}

TEST_F(MouseHelpersTest, AFailedShowIsRetriedByAWatchdogThatFiresWithinASecond) {
    const struct {
        std::optional<Duration> watchdogTime;
        Duration retriedAfter;  // since the failed show, half a second after the hide
    } cases[] = {
        {std::nullopt, 1s},  // the hide's watchdog would fire in 0.5 s: a one-second one replaces it
        {30s, 29500ms},      // the hide's watchdog fires later than that: it stays
    };
    for (const auto& testCase : cases) {
        MouseHelpers::hideCursor(testCase.watchdogTime);
        time.advance(500ms);
        failNext("cursor.show", 1000);
        MouseHelpers::showCursor();
        // The helpers must report the failure before the watchdog retries, so the last log line is
        // checked while the pointer is still hidden.
        EXPECT_EQ(lines().back(), error("CGDisplayShowCursor failed with error code 1000, watchdog kept armed"));
        EXPECT_FALSE(pointerVisible());

        time.advance(testCase.retriedAfter - 1ms);
        EXPECT_FALSE(pointerVisible());
        time.advance(1ms);
        EXPECT_TRUE(pointerVisible());
        EXPECT_EQ(lines().back(), info("Cursor force-shown (reason: watchdog timeout)"));
    }
}

TEST_F(MouseHelpersTest, AFailedForcedShowIsRetriedUntilItSucceeds) {
    MouseHelpers::hideCursor();
    // Armed before time moves, so the watchdog's own show is the one that fails. It arms itself
    // again and succeeds a second later, which is why two shows are recorded.
    failNext("cursor.show", 1002);
    time.advance(1s);
    EXPECT_FALSE(pointerVisible());
    EXPECT_EQ(lines().back(), error("Force show cursor failed (reason: watchdog timeout, error: 1002, rearmed: true)"));

    time.advance(1s);
    EXPECT_TRUE(pointerVisible());
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show", "show"));
    EXPECT_EQ(lines().back(), info("Cursor force-shown (reason: watchdog timeout)"));
}

// The platform counts hides too: hiding again a pointer whose show failed would leave its count one above
// ours, and the pointer hidden after every show had been made.
TEST_F(MouseHelpersTest, AHideWhileAFailedShowAwaitsItsRetryDoesNotHideThePointerTwice) {
    MouseHelpers::hideCursor();
    failNext("cursor.show", 1000);
    MouseHelpers::showCursor();
    // Not passed on to the platform, which still holds the first hide. The show after it is
    // therefore the only one needed to bring the pointer back.
    MouseHelpers::hideCursor();
    MouseHelpers::showCursor();

    EXPECT_TRUE(pointerVisible());
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show", "show"));
    time.advance(5s);
    EXPECT_TRUE(pointerVisible());
    EXPECT_THAT(cursor.calls(), ElementsAre("hide", "show", "show")) << "no watchdog is left to fire";
}

TEST_F(MouseHelpersTest, HidesAndShowsFromManyThreadsStayBalanced) {
    constexpr int kThreads = 4;
    constexpr int kPairs = 200;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([] {
            for (int pair = 0; pair < kPairs; ++pair) {
                // Watchdog times cycle through 1, 2 and 3 seconds, so hides sometimes extend the
                // armed deadline and sometimes leave it.
                MouseHelpers::hideCursor(std::chrono::seconds(pair % 3 + 1));
                MouseHelpers::showCursor();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    time.runUntilIdle();

    EXPECT_EQ(hideCount(), 0);
    EXPECT_TRUE(pointerVisible());
    const auto calls = cursor.calls();
    // How many calls get through depends on how the threads overlap: from 2, if the hides stay
    // nested throughout, to 1600, if none of the 800 pairs overlap. In any case they must come in
    // pairs and alternate, starting with a hide, which holds only if count and platform call
    // change together.
    ASSERT_EQ(calls.size() % 2, 0u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i], i % 2 == 0 ? "hide" : "show") << "call " << i;
    }
    // Longer than the longest watchdog time used, 3 s, so a leftover one would fire here and add a
    // call.
    time.advance(5s);
    EXPECT_EQ(cursor.calls().size(), calls.size()) << "every watchdog was cancelled";
}

class MouseHelpersWarpTest : public MouseHelpersTest {
protected:
    // The tap is already built when this body runs, and it has to be enabled before the first warp
    // so that no event is missed.
    MouseHelpersWarpTest() { tap->setEnabled(true); }

    // Every mouse-moved event the session sees, with the state of the source it was made from.
    std::vector<std::pair<Point, std::int64_t>> moves;
    // Declared after `moves`, which its callback fills, so the tap is destroyed first. It only
    // listens and sits at the end of the chain, so it does not alter the events it counts.
    std::unique_ptr<EventTapPort> tap = events.createTap(
        EventTapLocation::sessionEventTap(), EventTapPlacement::tailAppend, EventTapOptions::listenOnly,
        eventMaskBit(EventType::mouseMoved), [this](const Event& event) -> std::optional<Event> {
            moves.emplace_back(event.location(), event.integerField(EventField::eventSourceStateID));
            return event;
        });
};

TEST_F(MouseHelpersWarpTest, MovesThePointerAndFallsBackToAMouseMovedEvent) {
    // The three rows cover the whole chain: the warp works, the warp fails and an event is posted
    // instead, or the event's source cannot be made either and the pointer stays where it was.
    const struct {
        const char* name;
        std::vector<std::string> failingCalls;
        bool moved;
        bool posted;
        std::vector<LogLine> expected;
    } cases[] = {
        {"warped", {}, true, false, {}},
        {"posted",
         {"cursor.warp"},
         true,
         true,
         {error("CGWarpMouseCursorPosition failed (error: 1000), falling back to CGEvent mouseMoved")}},
        {"neither",
         {"cursor.warp", "events.createSource"},
         false,
         false,
         {error("CGWarpMouseCursorPosition failed (error: 1000), falling back to CGEvent mouseMoved"),
          error("Failed to create fallback mouseMoved event")}},
    };
    double x = 100;
    for (const auto& testCase : cases) {
        // Goes straight to the simulated cursor, before any failure is armed, so the start
        // position is known and no failure is used up by the setup.
        simulatedCursor.warp({10, 10});
        moves.clear();
        const auto linesBefore = lines().size();
        for (const auto& call : testCase.failingCalls) failNext(call, 1000);

        // Targets run 150, 200, 250, so a position left over from an earlier case cannot pass for
        // the new one.
        const Point target{x += 50, 300};
        MouseHelpers::warpCursor(target);
        // Gives a posted event time to pass through the tap and move the pointer before either is
        // checked.
        settle();

        EXPECT_EQ(simulatedCursor.location(), (testCase.moved ? target : Point{10, 10})) << testCase.name;
        if (testCase.posted) {
            EXPECT_THAT(moves, ElementsAre(std::pair(target, std::int64_t{0}))) << "from the combined session state";
        } else {
            // A successful warp posts no mouse-moved event of its own, so an event here would mean
            // the fallback ran needlessly.
            EXPECT_THAT(moves, IsEmpty()) << testCase.name;
        }
        const auto all = lines();
        EXPECT_EQ(std::vector(all.begin() + static_cast<std::ptrdiff_t>(linesBefore), all.end()), testCase.expected)
            << testCase.name;
    }
}

}  // namespace
}  // namespace vell
