/*
 * Checks what a get request sends back and by which way. A reply is JSON carried in the "data"
 * query item of the caller's callback URL; a broadcast posts a distributed notification with just
 * an acknowledgement. The tests store settings first, send the request through the handler on the
 * fixture's context, then read the URLs and notifications that the simulated Mac recorded.
 * Expected replies are mostly compared as whole JSON objects, so an extra or missing entry fails
 * as a wrong value does.
 */
#include "Platform/Bundle/Bundle.h"
#include "Platform/Coding/Json.h"
#include "Vell/Foundation/URL.h"
#include "Vell/URLScheme/SettingsURIRoutes.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"
#include "tests/Vell/URLScheme/SettingsRoutesFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

// Gets, with an application registering the scheme "myapp" that takes the callbacks.
class SettingsURIGetTest : public test::SettingsRoutesTest {
protected:
    // Without an application registered for the scheme, the callbacks would have no taker; the
    // first test checks that they reach this one.
    SettingsURIGetTest() {
        world.launch({.bundleIdentifier = "com.example.myapp", .name = "MyApp", .urlSchemes = {"myapp"}});
    }

    // Returns what the handler reports. With a callback that is whether the reply was delivered,
    // even if the reply is an error; with a broadcast an error reply gives false. The callback
    // comes second here, but third in the request the handler takes.
    bool get(std::optional<std::string> key, std::optional<std::string> callback, bool broadcast = false,
             std::optional<std::string> display = std::nullopt, std::optional<std::string> requestId = "abc") {
        return SettingsURIHandler::handleGet(
            context, {std::move(key), std::move(display), std::move(callback), broadcast, std::move(requestId)});
    }
    // The reply the last callback carried in its "data" item.
    json lastReply() {
        // Relies on a callback having been opened already. The reply is the last query item
        // because it is added after those the callback URL brought along.
        const auto opened = URL::parse(world.openedURLs().back().url);
        return json::parse(opened->queryItems()->back().value.value());
    }
    // A failed delivery is noted but does not stop the test, so the reply read next would then be
    // that of an earlier request.
    json replyTo(const std::string& key, std::optional<std::string> display = std::nullopt) {
        EXPECT_TRUE(get(key, "myapp://done", false, std::move(display))) << key;
        return lastReply();
    }
};

TEST_F(SettingsURIGetTest, ASingleSettingIsSentToTheCallbackAsOneMoreDataItemWithSortedKeys) {
    defaults.set("AutoRehide", true);
    EXPECT_TRUE(get("autoRehide", "myapp://done?x=1"));
    // Compared as text, so the order of the keys counts: "data", "key", "requestId", "status", and
    // inside the data "type" before "value".
    const std::string reply = R"({"data":{"type":"boolean","value":true},"key":"autoRehide","requestId":"abc",)"
                              R"("status":"success"})";
    const auto expected = URL::parse("myapp://done")->settingQueryItems({{"x", "1"}, {"data", reply}});
    EXPECT_THAT(world.openedURLs(), ElementsAre(sim::World::OpenedURL{expected.absoluteString(), "com.example.myapp"}));
    // The expected URL above is built with the same URL type, so an encoding error could hide on
    // both sides. This literal pins it: the reply's opening {"data":{"type" becomes
    // %7B%22data%22%3A%7B%22type%22.
    EXPECT_TRUE(world.openedURLs().back().url.starts_with("myapp://done?x=1&data=%7B%22data%22%3A%7B%22type%22"));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Settings URI Get: Sent callback via scheme: myapp"));
    EXPECT_THAT(world.distributedNotifications(), IsEmpty());
}

TEST_F(SettingsURIGetTest, ASettingIsDescribedByItsKindWithTheValueTheModelsHave) {
    defaults.set("TooltipDelay", 1.5);
    // A raw value that no strategy has. The reply then carries the number 7 and the type, without
    // a name; with 2 stored, further down, the name "focusedApp" is there.
    defaults.set("RehideStrategy", std::int64_t{7});
    // Stored for the plain display alone. Asked without a display, "gridColumns" still answers 4,
    // not the 6 stored here, while "zelBarLayout" asked with this display's UUID answers "grid".
    DisplayZelBarConfiguration stored;
    stored.zelBarLayout = ZelBarLayout::grid;
    stored.gridColumns = 6;
    defaults.set("DisplayZelBarConfigurations", encodeDisplayConfigurations({{uuidOf(plain), stored}}));
    const json range = {{"min", 0.0}, {"max", 5.0}};
    const std::pair<const char*, json> cases[] = {
        {"showOnClick", {{"type", "boolean"}, {"value", true}}},  // never stored: the models start from on
        {"tooltipDelay", {{"type", "double"}, {"value", 1.5}, {"range", range}}},
        {"rehideInterval", {{"type", "double"}, {"value", 15.0}, {"range", {{"min", 1.0}, {"max", 300.0}}}}},
        {"rehideStrategy", {{"rawValue", 7}, {"type", "enum"}}},
        {"gridColumns", {{"type", "integer"}, {"value", 4}, {"range", {{"min", 2}, {"max", 10}}}}},
    };
    for (const auto& [key, data] : cases) {
        SCOPED_TRACE(key);
        const json reply = replyTo(key);
        EXPECT_EQ(reply.at("key"), key);
        EXPECT_EQ(reply.at("data"), data);
    }
    EXPECT_EQ(replyTo("zelBarLayout", uuidOf(plain)).at("data"),
              (json{{"value", "grid"}, {"rawValue", 2}, {"type", "enum"},
                    {"validValues", {{"horizontal", 0}, {"vertical", 1}, {"grid", 2}}}}));
    defaults.set("RehideStrategy", std::int64_t{2});
    EXPECT_EQ(replyTo("rehideStrategy").at("data").at("value"), "focusedApp");
    const json version = replyTo("version");
    // The expectation reads the running bundle just as the reply should, with the same "unknown"
    // for a missing entry, so the test holds whether or not the test program has version entries.
    const Bundle& bundle = Bundle::main();
    EXPECT_EQ(version.at("data"), (json{{"value", bundle.infoString("CFBundleShortVersionString").value_or("unknown")},
                                        {"build", bundle.infoString("CFBundleVersion").value_or("unknown")},
                                        {"type", "string"}}));
}

TEST_F(SettingsURIGetTest, WhatCannotBeAnsweredIsAnErrorReplyThatTheCallbackStillCarries) {
    // Belongs to no attached display and has nothing stored in this test.
    const std::string away = "11111111-2222-3333-4444-555555555555";
    // The same UUID in other letter case is not found, so display UUIDs are matched exactly.
    const std::string lowerCase = lowerCaseUUIDOf(plain);
    const struct {
        const char* name;
        std::optional<std::string> key;
        std::optional<std::string> display;
        const char* error;
        std::string details;
    } cases[] = {
        {"no key", std::nullopt, std::nullopt, "No key specified", "Provide key=<name>"},
        {"a key of no kind", "AutoRehide", std::nullopt, "Setting not found or invalid key", "Key: AutoRehide"},
        {"a per-display key on an unknown display", "gridColumns", away, "Setting not found or invalid key",
         "Key: gridColumns"},
        {"a display without its UUID", "display", std::nullopt, "Display UUID required",
         "Provide display=<uuid> when key=display"},
        {"a display in lower case", "display", lowerCase, "Display not found", "UUID: " + lowerCase},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_TRUE(get(testCase.key, "myapp://done", false, testCase.display)) << "delivered counts as success";
        // The whole reply is compared, so an error carries neither "key" nor "data", and the
        // details repeat what was asked for.
        EXPECT_EQ(lastReply(), (json{{"requestId", "abc"}, {"status", "error"}, {"error", testCase.error},
                                     {"details", testCase.details}}));
    }
}

TEST_F(SettingsURIGetTest, ACallbackInASchemeThatReachesThisMacsOwnFilesOrPagesIsNeverOpened) {
    const std::pair<const char*, const char*> cases[] = {
        {"FILE:///tmp/x", "ERROR Settings URI Get: Callback URL scheme not allowed: file"},
        {"x-apple-reminderkit://open", "ERROR Settings URI Get: Callback URL scheme not allowed: x-apple-reminderkit"},
        {"JAVASCRIPT:alert", "ERROR Settings URI Get: Callback URL scheme not allowed: javascript"},
        {"data:text/plain,x", "ERROR Settings URI Get: Callback URL scheme not allowed: data"},
        {"done", "ERROR Settings URI Get: Callback URL missing scheme: done"},
        {"", "ERROR Settings URI Get: Callback URL missing scheme: "},
        {"myapp://a b", "ERROR Settings URI Get: Invalid callback URL format: myapp://a b"},
    };
    for (const auto& [callback, line] : cases) {
        SCOPED_TRACE(callback);
        // The broadcast is asked for as well, to show that a refused callback does not fall back
        // to it.
        EXPECT_FALSE(get("autoRehide", callback, true));
        EXPECT_THAT(lines.sinceLastLook(), ElementsAre(line));
    }
    EXPECT_THAT(world.openedURLs(), IsEmpty());
    EXPECT_THAT(world.distributedNotifications(), IsEmpty()) << "a callback given is the only way tried";
}

TEST_F(SettingsURIGetTest, ABroadcastCarriesOnlyTheAcknowledgementAndFailsForAnErrorReply) {
    EXPECT_FALSE(get("autoRehide", std::nullopt, false));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("ERROR Settings URI Get: No response mechanism provided - "
                                                          "provide callback=<url> or broadcast=true"));
    // Sent without a request identifier, so that the one in the notification must have been made
    // by the handler.
    EXPECT_TRUE(get("autoRehide", std::nullopt, true, std::nullopt, std::nullopt));
    // The call fails because the reply is an error, yet its acknowledgement is posted all the
    // same; hence the 2 notifications below.
    EXPECT_FALSE(get("nonsense", std::nullopt, true));
    settle();
    ASSERT_EQ(world.distributedNotifications().size(), 2u);
    for (const auto& posted : world.distributedNotifications()) {
        EXPECT_EQ(posted.name, "com.dravik.Vell.settingsURIGetResponse");
        // The notification holds its JSON as text under "json", so it has to be parsed a second
        // time.
        const json acknowledgement = json::parse(posted.userInfo.at("json").get<std::string>());
        EXPECT_EQ(acknowledgement.at("status"), "ack");
        EXPECT_EQ(acknowledgement.at("message"), "Use callback URL to receive full settings data");
    }
    // The first notification belongs to the request that gave no identifier; the second one
    // carries "abc".
    const json fresh = json::parse(world.distributedNotifications()[0].userInfo.at("json").get<std::string>());
    EXPECT_TRUE(UUID::parse(fresh.at("requestId").get<std::string>())) << "a request without one gets a new UUID";
    EXPECT_THAT(world.openedURLs(), IsEmpty());
}

TEST_F(SettingsURIGetTest, TheDisplayRepliesDescribeTheConnectedScreensAndAStoredButDisconnectedOne) {
    const std::string away = "11111111-2222-3333-4444-555555555555";
    DisplayZelBarConfiguration stored;
    stored.useZelBar = true;
    stored.zelBarLocation = ZelBarLocation::zelIcon;
    // Settings stored for a display that is not attached. The fields left alone keep the model's
    // starting values, which the reply shows as "horizontal" and 4 columns.
    defaults.set("DisplayZelBarConfigurations", encodeDisplayConfigurations({{away, stored}}));

    const json builtInInfo = replyTo("display", uuidOf(builtIn)).at("data");
    EXPECT_EQ(builtInInfo, (json{{"uuid", uuidOf(builtIn)}, {"name", screenOf(builtIn).localizedName},
                                 {"isConnected", true}, {"isPrimary", true}, {"hasNotch", true},
                                 {"resolution", "1512x982"}, {"useZelBar", false},
                                 {"useVellBarForAlwaysHidden", false}, {"zelBarLocation", "dynamic"},
                                 {"alwaysShowHiddenItems", false}, {"zelBarLayout", "horizontal"}, {"gridColumns", 4}}));
    // A disconnected display is described from its stored settings alone: there is no "isPrimary",
    // "hasNotch" or "resolution", and a fixed text stands in for its name.
    EXPECT_EQ(replyTo("display", away).at("data"),
              (json{{"uuid", away}, {"name", "Disconnected Display"}, {"isConnected", false}, {"useZelBar", true},
                    {"useVellBarForAlwaysHidden", false}, {"zelBarLocation", "zelIcon"},
                    {"alwaysShowHiddenItems", false}, {"zelBarLayout", "horizontal"}, {"gridColumns", 4}}));

    // Lists the attached screens, the built-in one first, each in the form the single "display"
    // reply has.
    const json displays = replyTo("displays").at("data").at("displays");
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0], builtInInfo);
    EXPECT_EQ(displays[1].at("isPrimary"), false);
    EXPECT_EQ(displays[1].at("resolution"), "1920x800");

    const json all = replyTo("all");
    EXPECT_FALSE(all.contains("key"));
    // A fixed count: adding a global setting to this reply, or taking one away, means changing the
    // number here too.
    EXPECT_EQ(all.at("data").at("global").size(), 30u);
    // In this reply the displays are keyed by UUID, so the entries do not repeat it; the rest must
    // equal the single reply.
    json builtInWithoutUUID = builtInInfo;
    builtInWithoutUUID.erase("uuid");
    EXPECT_EQ(all.at("data").at("displays").at(uuidOf(builtIn)), builtInWithoutUUID);
    // The stored but disconnected display is left out here, although asking for it by its UUID
    // finds it.
    EXPECT_EQ(all.at("data").at("displays").size(), 2u) << "only connected screens";
    EXPECT_TRUE(all.at("data").at("appVersion").contains("build"));
}

}  // namespace
}  // namespace vell
