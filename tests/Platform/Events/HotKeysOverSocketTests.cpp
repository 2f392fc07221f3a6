/*
 * Checks hot keys across two processes: the test process registers a combination over a socket
 * link, a separate `key` command types it, and the resulting events come back over that link while
 * the run loop turns. The fixture owns the simulator process, the loop, the link and one event
 * handler, which appends to a shared vector that the first test waits on. The second test looks
 * only at the command's exit status and error text.
 */
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Simulated/Events/SimulatedHotKeys.h"
#include "Simulator/Link/SocketLink.h"
#include "tests/Simulator/LinkWait.h"
#include "tests/Simulator/SimulatorProcess.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

constexpr EventHotKeyID kHotKey{0x5A656C20, 3};

// Vell in this process holds a hot key on a simulated Mac served by a real vell-sim; the person types with
// `vell-sim key` from another process.
class HotKeysOverSocketTest : public ::testing::Test {
protected:
    // The body runs after the member initialisers, so the link is connected and the handler
    // installed before the loop becomes the main one.
    HotKeysOverSocketTest() { loop.makeMain(); }

    test::ToolResult key(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"key"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return simulator.run(command);
    }

    // Declaration order matters: the link takes the loop's address, the hot keys take the link and
    // the handler fills the vector, so each is built after, and destroyed before, what it uses.
    sim::test::SimulatorProcess simulator;
    RunLoop loop;
    std::unique_ptr<sim::SocketLink> link = simulator.connectAsVell(&loop);
    SimulatedHotKeys hotKeys{*link};
    std::vector<HotKeyEvent> received;
    Subscription receiving = *hotKeys.installEventHandler([this](const HotKeyEvent& event) {
        received.push_back(event);
        return hotKeyStatus::noErr;
    }).installation;
};

TEST_F(HotKeysOverSocketTest, TheRegistrantGetsItsCombinationPressedAndReleased) {
    const HotKeyRegistration registration = hotKeys.registerHotKey(49, carbonModifiers::cmdKey | carbonModifiers::shiftKey, kHotKey);
    ASSERT_EQ(registration.status, hotKeyStatus::noErr);
    ASSERT_TRUE(registration.reference);

    // Command alone is not the registered command and shift, so this press must deliver nothing;
    // both awaited events come from the next one, whose modifiers are named in another order.
    ASSERT_EQ(key({"49", "--modifiers", "cmd"}).status, 0);
    ASSERT_EQ(key({"49", "--modifiers", "shift,cmd"}).status, 0);
    ASSERT_TRUE(sim::test::runUntilOverLink(loop, *link, [&] { return received.size() == 2; }));
    EXPECT_THAT(received, ::testing::ElementsAre(HotKeyEvent{HotKeyEvent::Kind::pressed, kHotKey},
                                                 HotKeyEvent{HotKeyEvent::Kind::released, kHotKey}));

    // The combination is still held, so asking under another id, 4 instead of 3, does not free it.
    EXPECT_EQ(hotKeys.registerHotKey(49, carbonModifiers::cmdKey | carbonModifiers::shiftKey, {kHotKey.signature, 4}),
              (HotKeyRegistration{hotKeyStatus::eventHotKeyExistsErr, std::nullopt}));
    EXPECT_EQ(hotKeys.unregisterHotKey(*registration.reference), hotKeyStatus::noErr);
    EXPECT_EQ(hotKeys.unregisterHotKey(*registration.reference), hotKeyStatus::eventHotKeyInvalidErr);
}

TEST_F(HotKeysOverSocketTest, KeyTakesOnlyWholeCodesAndKnownModifiers) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"space"}, {"-1"}, {"49", "--modifiers", "cmd,hyper"}, {"49", "--modifiers", ""}, {"49", "50"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const test::ToolResult result = key(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err, ::testing::StartsWith("vell-sim: "));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

}  // namespace
}  // namespace vell
