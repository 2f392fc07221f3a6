/*
 * Exercises HotkeyRegistry on a simulated Mac: combinations are registered, the person types them,
 * and each handler adds its name to a shared list. The registry reaches the system through a
 * wrapper that can fail the installation of the event handler. A scripted menu presenter lets a
 * test act in the middle of menu tracking, while the registry has given up its hot keys. Changes
 * to the registrations go through withLockedState, which hands out the state that unregistering
 * needs. Failures are checked both by what is returned and by the log.
 */
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/MenuPresenter.h"
#include "Vell/Input/HotkeyRegistry.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Input/KeyCombinations.h"

#include <gmock/gmock.h>

#include <functional>

namespace vell {
namespace {

using ::testing::ElementsAre;

// The simulated Mac's hot keys, whose handler installation can be made to fail.
class FailingInstallation final : public HotKeys {
public:
    // Keeps a reference, so the real hot keys must outlive this object.
    explicit FailingInstallation(HotKeys& real) : real_(real) {}

    HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id) override {
        return real_.registerHotKey(keyCode, modifiers, id);
    }
    OSStatus unregisterHotKey(EventHotKeyRef reference) override { return real_.unregisterHotKey(reference); }
    HotKeyHandlerInstallation installEventHandler(HotKeyEventHandler handler) override {
        // Counts attempts, failed ones included. A scripted failure returns a status and no
        // handler, and the real hot keys never hear of it.
        ++installations;
        if (failuresLeft > 0) {
            --failuresLeft;
            return {-108, std::nullopt};
        }
        return real_.installEventHandler(std::move(handler));
    }

    int failuresLeft = 0;
    int installations = 0;

private:
    HotKeys& real_;
};

// A presenter that runs `whileOpen` as the menu shows and then dismisses it.
class ScriptedPresenter final : public MenuPresenter {
public:
    const MenuItem* track(const Menu&, Point) override {
        // Runs inside the call that shows the menu, so whatever the script does falls between the
        // start and the end of tracking. Returning null means that no item was chosen.
        if (whileOpen) whileOpen();
        return nullptr;
    }
    std::function<void()> whileOpen;
};

// The registry of Vell on a simulated Mac, where the person types and another application may hold combinations.
class HotkeyRegistryTest : public sim::test::SimulatedMacTest {
protected:
    HotkeyRegistryTest() { MenuPresenter::install(&presenter); }
    // The presenter is installed for the whole process, so it is taken out before the member it
    // points to is destroyed.
    ~HotkeyRegistryTest() override { MenuPresenter::install(nullptr); }

    // Gives the identifier of the registration, or nothing when it failed.
    std::optional<std::uint32_t> add(const std::optional<KeyCombination>& combination, const std::string& name,
                                     HotkeyRegistry::EventKind kind = HotkeyRegistry::EventKind::keyDown) {
        return registry.registerHotkey(combination, kind, [this, name] { ran.push_back(name); });
    }
    void type(std::uint32_t keyCode, EventFlags modifiers) {
        world.typeKey(keyCode, modifiers);
        settle();
    }
    // Ends a registration completely. Unregistering comes first because it looks the registration
    // up by its identifier; erasing before that would leave the system's hot key in place. Both
    // steps share one locked state.
    void end(std::uint32_t id) {
        registry.withLockedState([&](HotkeyRegistry::MutableState& state) {
            registry.unregister(state, id);
            state.registrations.erase(id);
        });
    }
    sim::Pid otherApplication() { return world.launch({.bundleIdentifier = "com.example.launcher", .name = "Launcher"}); }

    FailingInstallation hotKeys{platform.hotKeys()};
    // Optional so that a test can end the registry early, after which `registry` refers to nothing
    // and must not be used. It is declared after `hotKeys` and so destroyed before it.
    std::optional<HotkeyRegistry> registryStorage{std::in_place, hotKeys};
    HotkeyRegistry& registry = *registryStorage;
    ScriptedPresenter presenter;
    std::vector<std::string> ran;
    test::CategoryLogLines logged{"HotkeyRegistry"};
};

TEST_F(HotkeyRegistryTest, EveryAttemptUsesUpAnIdentifierFailedOnesIncluded) {
    // Identifiers are shared by the process, so the test counts from wherever they stand. "space"
    // gets first + 1, the refused repeat uses up first + 2, and "h" therefore gets first + 3.
    const std::uint32_t first = HotkeyRegistry::nextID();
    EXPECT_EQ(add(std::nullopt, "none"), std::nullopt);
    EXPECT_EQ(add(kCommandSpace, "space"), first + 1);
    EXPECT_EQ(add(kCommandSpace, "again"), std::nullopt) << "the system holds the combination already";
    EXPECT_EQ(add(kControlOptionH, "h"), first + 3);
    EXPECT_EQ(HotkeyRegistry::nextID(), first + 4);
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR Hotkey does not have a valid key combination",
                                                    "ERROR Hotkey registration failed with status -9878"));
}

TEST_F(HotkeyRegistryTest, AKeyDownRegistrationRunsOnThePressAloneAndAKeyUpOneOnTheRelease) {
    add(kCommandSpace, "down");
    add(kControlOptionH, "up", HotkeyRegistry::EventKind::keyUp);
    type(kSpace, EventFlags::command);
    type(4, EventFlags::control | EventFlags::option);
    // With Shift added this is another combination, so it must not run the handler of
    // Command-Space.
    type(kSpace, EventFlags::command | EventFlags::shift);
    EXPECT_THAT(ran, ElementsAre("down", "up"));
}

TEST_F(HotkeyRegistryTest, EventsItCannotAttributeAreNotHandled) {
    const auto down = add(kCommandSpace, "down");
    const auto up = add(kControlOptionH, "up", HotkeyRegistry::EventKind::keyUp);
    ASSERT_TRUE(down && up);
    using Kind = HotKeyEvent::Kind;
    // An event is handled if the signature, the identifier and the kind all match a registration.
    // The last four cases each break one of these: the first two of them the kind, the third the
    // signature, the fourth the identifier.
    const struct {
        HotKeyEvent event;
        OSStatus status;
    } cases[] = {
        {{Kind::pressed, {HotkeyRegistry::kSignature, *down}}, hotKeyStatus::noErr},
        {{Kind::released, {HotkeyRegistry::kSignature, *up}}, hotKeyStatus::noErr},
        {{Kind::released, {HotkeyRegistry::kSignature, *down}}, hotKeyStatus::eventNotHandledErr},
        {{Kind::pressed, {HotkeyRegistry::kSignature, *up}}, hotKeyStatus::eventNotHandledErr},
        {{Kind::pressed, {0x4F746872, *down}}, hotKeyStatus::eventNotHandledErr},  // another signature
        {{Kind::pressed, {HotkeyRegistry::kSignature, *up + 100}}, hotKeyStatus::eventNotHandledErr},
    };
    for (const auto& [event, status] : cases) EXPECT_EQ(registry.handleEvent(event), status) << event.hotKeyID.id;
    EXPECT_THAT(ran, ElementsAre("down", "up"));
}

TEST_F(HotkeyRegistryTest, AFailedHandlerInstallationIsTriedAgainAtTheNextRegistration) {
    hotKeys.failuresLeft = 1;
    // Without an event handler a hot key could never run, so the registration is refused before
    // the system is asked for the combination.
    EXPECT_EQ(add(kCommandSpace, "space"), std::nullopt);
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR Hotkey event handler installation failed with status -108"));
    type(kSpace, EventFlags::command);
    EXPECT_TRUE(ran.empty()) << "nothing was registered";

    ASSERT_TRUE(add(kCommandSpace, "space"));
    add(kControlOptionH, "h");
    // The first attempt failed and the second worked; the registration of "h" adds no third.
    EXPECT_EQ(hotKeys.installations, 2) << "installed once it worked, then kept";
    type(kSpace, EventFlags::command);
    EXPECT_THAT(ran, ElementsAre("space"));
}

TEST_F(HotkeyRegistryTest, AHandlerMayEndItsOwnRegistration) {
    std::optional<std::uint32_t> id;
    // The handler holds `id` by reference and so sees the value assigned once registerHotkey has
    // returned. Ending the registration takes the locked state from inside the handler, so the
    // registry must not hold a lock there that cannot be taken again, and the handler must survive
    // the erasure of its own entry.
    id = registry.registerHotkey(kCommandSpace, HotkeyRegistry::EventKind::keyDown, [&] {
        ran.push_back("space");
        end(*id);
    });
    type(kSpace, EventFlags::command);
    type(kSpace, EventFlags::command);
    EXPECT_THAT(ran, ElementsAre("space"));
    EXPECT_TRUE(logged.sinceLastLook().empty());
}

TEST_F(HotkeyRegistryTest, WhileAMenuTracksNoHotKeyRunsAndAfterwardsTheSameIdentifiersWork) {
    const auto id = add(kCommandSpace, "space");
    presenter.whileOpen = [&] {
        // Typed before the other application registers, so silence here means that the registry
        // let go of the combination, not that someone else took it.
        type(kSpace, EventFlags::command);
        const sim::Pid other = otherApplication();
        EXPECT_EQ(world.registerHotKey(other, {kSpace, carbonModifiers::cmdKey}, {1, 1}, [](auto, auto) {}).status,
                  hotKeyStatus::noErr)
            << "the combination is free while the menu is open";
        // The other application has to give the combination back before the menu closes, or the
        // registry could not register it again.
        world.quit(other);
    };
    Menu("Vell").popUp({10, 10});
    EXPECT_TRUE(ran.empty());
    type(kSpace, EventFlags::command);
    EXPECT_THAT(ran, ElementsAre("space"));
    // The entry is still under its old identifier and holds a system reference again, so callers
    // need not learn of the interruption.
    EXPECT_TRUE(registry.withLockedState([&](auto& state) { return state.registrations.at(*id)->hotKeyRef.has_value(); }));
}

TEST_F(HotkeyRegistryTest, AHotKeyTheSystemRefusesAfterTheMenuIsDroppedAndForgotten) {
    const auto space = add(kCommandSpace, "space");
    add(kControlOptionH, "h");
    sim::Pid other = 0;
    presenter.whileOpen = [&] {
        other = otherApplication();
        // This application keeps running, so Command-Space is taken when the menu closes. The
        // refusal must not stop "h" from being restored.
        world.registerHotKey(other, {kSpace, carbonModifiers::cmdKey}, {1, 1}, [](auto, auto) {});
    };
    Menu("Vell").popUp({10, 10});
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR Hotkey registration failed with status -9878"));
    type(4, EventFlags::control | EventFlags::option);
    EXPECT_THAT(ran, ElementsAre("h"));

    // The entry went with the refusal, so a later end by its owner finds no registration. That is
    // logged and otherwise harmless.
    end(*space);
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR No registered key combination for id " + std::to_string(*space)));
}

TEST_F(HotkeyRegistryTest, AFailedUnregistrationKeepsTheReferenceAndSaysWhy) {
    const auto id = add(kCommandSpace, "space");
    failNext("hotKeys.unregister", -9879);
    // Unregisters without erasing the entry. As the system refused, it still holds the hot key,
    // and the kept entry is what lets the next press find its handler.
    registry.withLockedState([&](HotkeyRegistry::MutableState& state) { registry.unregister(state, *id); });
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR Hotkey unregistration failed with status -9879"));
    type(kSpace, EventFlags::command);
    EXPECT_THAT(ran, ElementsAre("space"));
}

TEST_F(HotkeyRegistryTest, ARegistrationTheSystemFailsIsRefusedWithItsStatus) {
    failNext("hotKeys.register", -9878);
    EXPECT_EQ(add(kCommandSpace, "space"), std::nullopt);
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR Hotkey registration failed with status -9878"));
    // The failure applied to one call, and it left nothing behind that would block the same
    // combination now.
    EXPECT_TRUE(add(kCommandSpace, "space"));
}

TEST_F(HotkeyRegistryTest, ARegistryThatEndsGivesBackItsHotKeysAndHandler) {
    add(kCommandSpace, "space");
    registryStorage.reset();
    const sim::Pid other = otherApplication();
    // Succeeds only if the registry released the combination when it was destroyed.
    EXPECT_EQ(world.registerHotKey(other, {kSpace, carbonModifiers::cmdKey}, {1, 1}, [](auto, auto) {}).status,
              hotKeyStatus::noErr);
    // Opening a menu would call into the gone registry if it were still listening for menu
    // tracking, and the press that follows would do so if its event handler were still installed.
    Menu("Vell").popUp({10, 10});
    type(kSpace, EventFlags::command);
    EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace vell
