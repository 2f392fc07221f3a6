/*
 * Checks that a FactCachingLink answers a repeated question from what it kept, and asks the
 * simulated Mac again once the fact may have changed. Calls go from the caching link to a counting
 * link and from there to the service that holds the world, while notifications come back through
 * shared handlers. The tests change the world directly or by a call over the link, then compare
 * both the answer and the number of calls that got through. An unchanged count means that the
 * answer was a kept one.
 */
#include "Platform/Simulated/FactCachingLink.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/RecordingLink.h"
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vell {
namespace {

using nlohmann::json;

// Passes every call on to the link it holds and counts them by method; its pushes reach the handlers of the link
// made over it.
class CountingLink final : public sim::Link {
public:
    // Members are set before the body runs, so world_ already holds the link here. The parameter
    // has been moved from and is null, which is why the handlers are taken from *world_.
    explicit CountingLink(std::unique_ptr<sim::Link> world) : world_(std::move(world)) { shareHandlersOf(*world_); }

    sim::Reply call(std::string_view method, json args) override {
        // The call is counted before it is passed on, so one that the simulated Mac refuses counts
        // too.
        ++counts[std::string(method)];
        return world_->call(method, std::move(args));
    }
    // What is sent without waiting for a reply is left out of the counts.
    void send(std::string_view method, json args) override { world_->send(method, std::move(args)); }

    // The transparent comparison lets ask() look up a string_view without making a string of it.
    std::map<std::string, int, std::less<>> counts;

private:
    std::unique_ptr<sim::Link> world_;
};

// Vell's link to a simulated MacBook with a second display and an application with an item, through a link that
// counts what reaches the simulated Mac.
class FactCachingLinkTest : public sim::test::WorldTest {
protected:
    sim::ProcessIdentity vellIdentity() const {
        return sim::ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory);
    }

    // The answer, which must succeed, and how many calls of its method reached the simulated Mac so far.
    std::pair<json, int> ask(std::string_view method, json args = json::object()) {
        // The count is read after the call, so it includes this call if it got through. A method
        // that has not reached the counting link has no entry and counts as 0. A failed reply
        // marks the test as failed but does not stop it.
        const sim::Reply reply = link.call(method, std::move(args));
        EXPECT_TRUE(reply.ok()) << method << ": " << reply.message;
        const auto count = counting.counts.find(method);
        return {reply.result, count == counting.counts.end() ? 0 : count->second};
    }

    // Members are made in the order they are declared, and the later ones need the earlier: the
    // service needs the world's contents and the links need the service. Keep that order when
    // adding one.
    DisplayID builtIn = world.attachDisplay(macBookDisplay());
    DisplayID external = world.attachDisplay(plainDisplay());
    sim::Pid mail = launch("com.apple.mail");
    sim::StatusItemID mailItem = addItem(mail, "Mail");
    WindowID notesWindow = world.openWindow(launch("com.apple.Notes"), "Note", makeRect(100, 200, 400, 300), {});
    sim::WorldService service{world};
    std::unique_ptr<CountingLink> countingLink =
        std::make_unique<CountingLink>(std::make_unique<sim::LocalLink>(service, loop, vellIdentity()));
    // This reference must be bound before the next member moves the pointer away. The object
    // itself stays where it is, so the counts can still be read, while countingLink is null from
    // then on.
    CountingLink& counting = *countingLink;
    FactCachingLink link{std::move(countingLink)};
};

// Each fact is asked once and answered again until the simulated Mac says it changed: then it is asked again and
// the new answer given.
TEST_F(FactCachingLinkTest, EachFactIsAskedOnceAndAskedAgainAfterTheNotificationThatChangesIt) {
    struct Case {
        const char* name;
        const char* method;
        // The arguments are worked out at each ask and not when the table is built, because an
        // earlier case may have replaced the window or process they name.
        std::function<json()> args;
        std::function<void()> change;
    };
    // Picks the first display without the menu bar, as the bar stands at the time of the call.
    // With a single display it falls back to that one, and a case that moves the bar would then
    // change nothing.
    const auto anotherDisplay = [&] {
        for (const auto& display : world.displays()) {
            if (display.id != world.activeMenuBarDisplay()) return display.id;
        }
        return world.activeMenuBarDisplay();
    };
    // Looks the pid up at each call, since one case relaunches the application; firstMail keeps
    // the pid from before that.
    const auto mailNow = [&] { return world.processWithBundleIdentifier("com.apple.mail")->pid; };
    const sim::Pid firstMail = mail;
    const sim::Pid notes = world.processWithBundleIdentifier("com.apple.Notes")->pid;
    // The cases share one world and run in this order, each on top of the changes made before it.
    // Those that use mail or mailItem come before the relaunch, and the built-in display is
    // detached only after the cases that need a second display.
    const std::vector<Case> cases = {
        {"the active displays when a display is attached", "windowServer.activeDisplays", [] { return json::object(); },
         [&] { world.attachDisplay(plainDisplay(800)); }},
        {"the screens when the menu bar goes to another display", "screens.list", [] { return json::object(); },
         [&] { world.setActiveMenuBarDisplay(anotherDisplay()); }},
        {"the active Space when another Space shows", "windowServer.activeSpace", [] { return json::object(); },
         [&] {
             // Adding a Space does not show it; the switch that follows is what changes the active
             // Space.
             const SpaceID next = world.addSpace(world.activeMenuBarDisplay(), sim::SpaceKind::ordinary);
             world.switchSpace(world.activeMenuBarDisplay(), next);
         }},
        {"the windows on screen when an application opens one", "windowServer.onScreenWindowList",
         [] { return json::object(); }, [&] { world.openWindow(mail, "Message", makeRect(40, 60, 300, 200)); }},
        {"the menu bar's windows when an item comes", "windowServer.processMenuBarWindowList",
         [] { return json::object(); }, [&] { addItem(mail, "Mail 2"); }},
        {"a window's level when it stacks at another", "windowServer.windowLevel",
         [&] { return json{{"window", windowOf(mailItem).number}}; },
         [&] { world.setWindowLevel(windowOf(mailItem).number, 101); }},
        {"an item window's frame when the item beside it grows", "windowServer.screenRectForWindow",
         [&] { return json{{"window", windowOf(mailItem).number}}; },
         [&] { world.setLength(addItem(launch("com.apple.Safari"), "Safari", 0), 50); }},
        {"an application window's frame when Mission Control comes", "windowServer.screenRectForWindow",
         [&] { return json{{"window", notesWindow}}; }, [&] { world.setMissionControl(true); }},
        {"the windows on screen when a display shows another Space", "windowServer.onScreenWindowList",
         [] { return json::object(); },
         [&] {
             // The display is chosen once, so that the Space is added to the same display that
             // then switches to it.
             const DisplayID other = anotherDisplay();
             world.switchSpace(other, world.addSpace(other, sim::SpaceKind::ordinary));
         }},
        {"an item window's Spaces when a Space is added to its display", "windowServer.copySpacesForWindows",
         [&] { return json{{"mask", 7}, {"windows", json::array({windowOf(mailItem).number})}}; },
         [&] { world.addSpace(windowOf(mailItem).display, sim::SpaceKind::ordinary); }},
        {"an item window's Spaces when the bar goes to another display", "windowServer.copySpacesForWindows",
         [&] { return json{{"mask", 7}, {"windows", json::array({windowOf(mailItem).number})}}; },
         [&] { world.setActiveMenuBarDisplay(anotherDisplay()); }},
        {"the pointer when the person moves the mouse", "cursor.location", [] { return json::object(); },
         [&] { world.moveMouse({300, 12}); }},
        {"the screens when a display is attached", "screens.list", [] { return json::object(); },
         [&] { world.attachDisplay(plainDisplay(640)); }},
        {"the active menu bar's display when the menu bar goes to another", "windowServer.activeMenuBarDisplayIdentifier",
         [] { return json::object(); }, [&] { world.setActiveMenuBarDisplay(anotherDisplay()); }},
        {"the system appearance when the person switches to dark", "host.appearance", [] { return json::object(); },
         [&] { world.setAppearance("dark"); }},
        {"an application's record when it relaunches", "workspace.application",
         [&] { return json{{"pid", firstMail}}; }, [&] { world.relaunch(firstMail); }},
        {"an application's record when its activation policy changes", "workspace.application",
         [&] { return json{{"pid", mailNow()}}; },
         [&] { world.setActivationPolicy(mailNow(), ActivationPolicy::accessory); }},
        {"the running applications when one is activated", "workspace.runningApplications",
         [] { return json::object(); }, [&] { world.activate(launch("com.apple.TextEdit")); }},
        {"a display's bounds when the main one is detached", "windowServer.displayBounds",
         [&] { return json{{"display", external}}; }, [&] { world.detachDisplay(builtIn); }},
        {"an application's record when it quits and another starts with its pid", "workspace.application",
         [&] { return json{{"pid", notes}}; },
         [&] {
             // The question stays the same, with the same pid, but another application now answers
             // to it. A record still kept under that pid would describe the one that quit.
             world.quit(notes);
             world.launch({.bundleIdentifier = "com.example.Other", .name = "Other", .pid = notes});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts run on from case to case, so each case compares with its own starting count. The
        // first screens.list case, for example, ends at 2, and the later one starts from 2 or
        // more.
        const auto [before, askedBefore] = ask(c.method, c.args());
        const auto [again, askedAgain] = ask(c.method, c.args());
        EXPECT_EQ(again, before);
        EXPECT_EQ(askedAgain, askedBefore) << "kept";
        c.change();
        const auto [after, askedAfter] = ask(c.method, c.args());
        // The answer must differ, or the change did not touch the fact and the extra call would
        // prove nothing. The count must rise by exactly one.
        EXPECT_NE(after, before);
        EXPECT_EQ(askedAfter, askedBefore + 1);
    }
}

// A window's facts go with it; what was asked of the other windows stays.
TEST_F(FactCachingLinkTest, AClosedWindowIsAskedAboutAgainAndTheOthersAreNot) {
    const json notes{{"window", notesWindow}};
    const json mails{{"window", windowOf(mailItem).number}};
    ask("windowServer.screenRectForWindow", notes);
    // Taken after both windows have been asked about, so this count covers the two first
    // questions.
    const int asked = ask("windowServer.screenRectForWindow", mails).second;
    world.closeWindow(notesWindow);
    // Called directly because ask() expects success. The refused call still reaches the simulated
    // Mac and accounts for the one added below; the other window's answer adds none.
    EXPECT_FALSE(link.call("windowServer.screenRectForWindow", notes).ok()) << "gone";
    EXPECT_EQ(ask("windowServer.screenRectForWindow", mails).second, asked + 1) << "only the closed one asked again";
}

TEST_F(FactCachingLinkTest, AnOwnStatusItemIsAskedAgainOnceTheBarMovesItOrItsOwnCallChangesIt) {
    const json item = ask("statusBar.createItem", {{"length", 30}}).first.at("item");
    const auto [made, asked] = ask("statusBar.item", {{"item", item}});
    // This change comes from the world, so the link can learn of it only by a notification. The
    // later statusBar.setLength goes through the link itself.
    world.setLength(mailItem, 90);
    const auto [moved, askedAfterMove] = ask("statusBar.item", {{"item", item}});
    EXPECT_NE(moved.at("frame"), made.at("frame")) << "the item beside it grew";
    EXPECT_EQ(askedAfterMove, asked + 1);
    link.call("statusBar.setLength", {{"item", item}, {"length", 40}});
    const auto [longer, askedAfterLength] = ask("statusBar.item", {{"item", item}});
    EXPECT_EQ(longer.at("length"), 40);
    EXPECT_EQ(askedAfterLength, askedAfterMove + 1);
}

// A change of the bar that leaves an item's window where it was leaves what was asked of that window kept.
TEST_F(FactCachingLinkTest, WhatWasAskedOfAnItemWindowTheBarLeftInPlaceIsKept) {
    const json item = ask("statusBar.createItem", {{"length", 30}}).first.at("item");
    // This item can grow without moving the other two, whereas a longer mailItem moves the link's
    // own item. The test uses the first change to show what is kept and the second to show what is
    // dropped.
    const sim::StatusItemID leftmost = addItem(launch("com.apple.Safari"), "Safari");
    const json mails{{"window", windowOf(mailItem).number}};
    const auto [own, askedOwn] = ask("statusBar.item", {{"item", item}});
    const auto [mailFrame, askedFrame] = ask("windowServer.screenRectForWindow", mails);
    const Rect leftmostBefore = windowOf(leftmost).bounds;

    world.setLength(leftmost, 60);
    // Without a real change in the bar, the kept answers below would prove nothing, so the test
    // stops here if the window did not change.
    ASSERT_NE(windowOf(leftmost).bounds, leftmostBefore) << "the bar changed";
    // Answer and count are compared as a pair: the same frame fetched by a new call would fail
    // too.
    EXPECT_EQ(ask("statusBar.item", {{"item", item}}), std::pair(own, askedOwn)) << "kept: its window stayed";
    EXPECT_EQ(ask("windowServer.screenRectForWindow", mails), std::pair(mailFrame, askedFrame));

    world.setLength(mailItem, 90);
    const auto [moved, askedAfterMove] = ask("statusBar.item", {{"item", item}});
    EXPECT_NE(moved.at("frame"), own.at("frame"));
    EXPECT_EQ(askedAfterMove, askedOwn + 1);
    EXPECT_EQ(ask("windowServer.screenRectForWindow", mails).second, askedFrame + 1);
}

// Over a link that hears no pushes, only the caller's own calls can end what it kept.
TEST_F(FactCachingLinkTest, ItsOwnCallEndsWhatItChangesWithoutWaitingForTheNotification) {
    // Two caching links now lie between the caller and the world: this one and the fixture's. Both
    // have to drop the level 3 for the 8 to come back at the end.
    FactCachingLink deaf{std::make_unique<test::RecordingLink>(link)};
    const WindowID window = deaf.call("windowServer.orderInWindow",
                                      {{"title", "Panel"}, {"bounds", json::array({10, 40, 100, 80})}, {"level", 3}, {"ignoresMouseEvents", false}})
                                .result.get<WindowID>();
    EXPECT_EQ(deaf.call("windowServer.windowLevel", {{"window", window}}).result, 3);
    deaf.call("windowServer.setWindowLevel", {{"window", window}, {"level", 8}});
    EXPECT_EQ(deaf.call("windowServer.windowLevel", {{"window", window}}).result, 8);
}

// A fault armed for a kept call strikes its next call, and what the struck call answered is not kept.
TEST_F(FactCachingLinkTest, AFaultArmedForAKeptCallStrikesItsNextCallAndItsAnswerIsNotKept) {
    const json display{{"display", builtIn}};
    const auto [uuid, asked] = ask("windowServer.displayUUID", display);
    // The UUID is already kept at this point, so the fault can strike only if the link lets the
    // next call through. With n calls so far, the struck one makes n + 1, the recovery n + 2, and
    // the last question stays at n + 2.
    world.faults().arm({.call = "windowServer.displayUUID", .kind = sim::FaultKind::missingValue, .times = 1});
    const auto [struck, askedWhileArmed] = ask("windowServer.displayUUID", display);
    EXPECT_NE(struck, uuid);
    EXPECT_EQ(askedWhileArmed, asked + 1);
    const auto [recovered, askedAfter] = ask("windowServer.displayUUID", display);
    EXPECT_EQ(recovered, uuid);
    EXPECT_EQ(askedAfter, askedWhileArmed + 1) << "the struck answer was not kept";
    EXPECT_EQ(ask("windowServer.displayUUID", display).second, askedAfter) << "the good one is";
}

// Making an event holds nothing in the world: each kind is asked once, and a fault armed on it still refuses it.
TEST_F(FactCachingLinkTest, AnEventOfAKindIsMadeOnceByTheSimulatedMacAndARefusalArmedOnItStillStrikes) {
    const json press{{"state", 1}, {"type", 1}};
    const json marker{{"type", 0}};
    // Answers are kept by arguments as well as by method: the same press adds no call, while the
    // marker adds one.
    const int asked = ask("events.createEvent", press).second;
    EXPECT_EQ(ask("events.createEvent", press).second, asked) << "kept";
    EXPECT_EQ(ask("events.createEvent", marker).second, asked + 1) << "another kind is asked for";
    EXPECT_FALSE(link.call("events.createEvent", {{"state", 7}, {"type", 1}}).ok()) << "no such source state";

    // Two strikes, one for each kind already kept, so both must be refused although a good answer
    // was at hand. The fault is then used up and the next press succeeds.
    world.faults().arm({.call = "events.createEvent", .kind = sim::FaultKind::errorCode, .times = 2});
    EXPECT_FALSE(link.call("events.createEvent", press).ok());
    EXPECT_FALSE(link.call("events.createEvent", marker).ok());
    // Whether this press reaches the simulated Mac is left open; the test asks only that the one
    // after it adds no call.
    const int askedAfterFault = ask("events.createEvent", press).second;
    EXPECT_EQ(ask("events.createEvent", press).second, askedAfterFault) << "kept again once the fault is used up";
}

}  // namespace
}  // namespace vell
