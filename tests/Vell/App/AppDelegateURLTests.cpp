#include "Vell/App/AppDelegate.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/App/AppStateFixture.h"
#include "tests/Vell/URLScheme/AlertAnswers.h"

#include <gmock/gmock.h>

#include <cstring>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Copies the value's bytes as they lie in memory, so the size of `T` has to suit the type code:
// "long" goes with a 32-bit integer, "shor" with a 16-bit one. Nothing here checks that the two
// agree.
template <class T>
AppleEventDescriptor descriptor(const char* type, T value) {
    std::vector<std::uint8_t> data(sizeof(T));
    std::memcpy(data.data(), &value, sizeof(T));
    return {fourCharCode(type), std::move(data)};
}

// The bytes go in without a terminating zero; the descriptor's length is the length of the text.
AppleEventDescriptor text(const std::string& value, const char* type = "utf8") {
    return {fourCharCode(type), std::vector<std::uint8_t>(value.begin(), value.end())};
}

// An empty optional leaves the entry out of the event altogether, which differs from an entry with
// an empty or zero value.
AppleEvent urlEvent(std::optional<AppleEventDescriptor> directObject, std::optional<AppleEventDescriptor> sender) {
    AppleEvent event{appleEvents::kInternetEventClass, appleEvents::kGetURL, {}, {}};
    if (directObject) event.parameters[appleEvents::kDirectObject] = std::move(*directObject);
    if (sender) event.attributes[appleEvents::kSenderPID] = std::move(*sender);
    return event;
}

// "vell" URLs other applications on the simulated Mac send Vell. Senders are modelled applications whose code the
// Mac reports signed by their scenario team; the person answers the consent alert as the test says. The system
// log has no warning level: warnings reach it as errors.
class AppDelegateURLTest : public test::AppStateTest {
protected:
    // Starts with the URI switch on, one whitelisted sender that registers the scheme "trusted",
    // and one sender that is neither whitelisted nor registers a scheme. The handler's lines from
    // these steps are read away at the end, so each test begins with an empty log.
    AppDelegateURLTest() {
        defaults.set("SettingsURIEnabled", PlistValue(true));
        trusted = launchSender("com.example.trusted", {"trusted"});
        SettingsURIHandler::addToWhitelist(trusted.bundleIdentifier, std::nullopt, notifications, defaults);
        stranger = launchSender("com.example.stranger", {});
        settle();
        handlerLines.sinceLastLook();
    }

    // The result pairs the bundle identifier with the process the simulated Mac gave it, which is
    // what the delegate is expected to work out from an event.
    SettingsURISender launchSender(const std::string& bundleIdentifier, std::vector<std::string> schemes) {
        const sim::Pid pid =
            world.launch({.bundleIdentifier = bundleIdentifier, .name = "Sender", .urlSchemes = std::move(schemes)});
        return {bundleIdentifier, pid};
    }
    // The URL as `from` sends it, its process in a 32-bit integer; the person answers the alerts it brings up as
    // the test says.
    void open(const std::string& url, std::optional<SettingsURISender> from) {
        // The order matters: the alert has to be up before it can be answered, and the settling
        // afterwards lets the request that waited for the answer go on or be dropped.
        send(url, from);
        alerts.answerAll();
        settle();
    }
    // The same, with any alert it brings up left open.
    void send(const std::string& url, std::optional<SettingsURISender> from) {
        std::optional<AppleEventDescriptor> sender;
        // Without a sender the event gets no attribute at all, so the delegate has nothing to
        // identify.
        if (from) sender = descriptor("long", static_cast<std::int32_t>(from->processIdentifier));
        delegate.handleURLAppleEvent(urlEvent(text(url), sender));
        settle();
    }

    AppDelegate delegate{appState, {platform.workspace(), platform.windowServer(), platform.screens(), platform.distributedNotifications(), notifications, platform.host()}, &defaults};
    // Apart from `lines`, which the base fixture reads under "AppState".
    test::CategoryLogLines handlerLines{"SettingsURIHandler"};
    test::AlertAnswers alerts;
    SettingsURISender trusted;
    SettingsURISender stranger;
};

// Covers the integer widths, the coercions and the values that name no process. A double does not
// hold the integer in its first four bytes, so the "doub" case passes only through a conversion of
// its value, while "comp" is read by its first four bytes. A whole number converts and a half does
// not.
TEST_F(AppDelegateURLTest, TheSenderIsTheRunningApplicationWhoseProcessTheSenderAttributeNames) {
    const auto pid = trusted.processIdentifier;
    const struct {
        const char* name;
        std::optional<AppleEventDescriptor> attribute;
        bool named;
    } cases[] = {
        {"long", descriptor("long", std::int32_t(pid)), true},
        {"comp: its first four bytes", descriptor("comp", std::int64_t(pid)), true},
        {"magn", descriptor("magn", std::uint32_t(pid)), true},
        {"shor: too small for the process", descriptor("shor", std::int16_t(pid)), false},
        {"doub: coerced", descriptor("doub", double(pid)), true},
        {"a fraction does not coerce", descriptor("doub", pid + 0.5), false},
        {"text coerced", text(std::to_string(pid), "TEXT"), true},
        {"zero", descriptor("long", std::int32_t(0)), false},
        {"negative", descriptor("long", std::int32_t(-pid)), false},
        {"no running application", descriptor("long", std::int32_t(pid + 999)), false},
        {"a type that does not coerce", AppleEventDescriptor{fourCharCode("bool"), {1}}, false},
        {"no attribute", std::nullopt, false},
    };
    for (const auto& testCase : cases) {
        // `senderOf` is asked directly, so neither the whitelist nor the switch plays a part in
        // the outcome.
        const auto sender = delegate.senderOf(urlEvent(text("vell://search"), testCase.attribute));
        EXPECT_EQ(sender.has_value(), testCase.named) << testCase.name;
        if (sender) {
            EXPECT_EQ(*sender, trusted) << testCase.name;
        }
    }
}

TEST_F(AppDelegateURLTest, OnlyAVellURLIsTakenWhateverTheCaseOfItsSchemeAndTheRestIsDroppedSilently) {
    // In turn: no direct object, a number in place of text, text that is no URL, another scheme,
    // and a scheme that merely begins with "vell".
    for (const auto& event : {urlEvent(std::nullopt, std::nullopt), urlEvent(descriptor("long", 7), std::nullopt),
                              urlEvent(text("not a url"), std::nullopt), urlEvent(text("https://vell/search"), std::nullopt),
                              urlEvent(text("vellx://search"), std::nullopt)}) {
        delegate.handleURLAppleEvent(event);
    }
    settle();
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
    open("VELL://frobnicate?x=1", std::nullopt);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("ERROR Received unrecognized vell:// URL: vell://frobnicate (21 bytes)"));
}

// The expected lines also show the order of the steps. A missing value is reported with no handler
// line, so before authorization; a disabled switch stops even the version request; and a
// `bundleId` in the query does not stand in for the missing sender attribute. Keys are matched by
// case: "autoRehide" is set and "AutoRehide" is refused, though the request was authorized.
TEST_F(AppDelegateURLTest, EachRouteAndGateStepLogsItsLine) {
    const struct {
        const char* name;
        bool enabled;
        const char* url;
        bool fromTrusted;
        std::vector<std::string> lines;
        std::vector<std::string> handlerLines;
    } cases[] = {
        {"missing value", true, "vell://set?key=autoRehide", true,
         {"ERROR Settings URI set: missing required parameters in vell://set (25 bytes)"}, {}},
        {"no host", true, "vell:settings", true, {"ERROR Received unrecognized vell:// URL: vell:// (13 bytes)"}, {}},
        {"switched off", false, "vell://set?key=autoRehide&value=true", true,
         {"DEBUG Settings URI is disabled, ignoring: vell://set (36 bytes)"}, {}},
        {"the version, switched off", false, "vell://get?key=version&broadcast=true", false,
         {"DEBUG Settings URI is disabled, ignoring: vell://get (37 bytes)"}, {}},
        {"the version needs no sender", true, "vell://get?key=version&broadcast=true", false, {},
         {"INFO Settings URI Get: Broadcasted response via distributed notification"}},
        {"no sender", true, "vell://set?key=autoRehide&value=true&bundleId=com.example.trusted", false,
         {"DEBUG Settings URI: Cannot determine sender bundle ID, ignoring: vell://set (65 bytes)"}, {}},
        {"set", true, "vell://set?key=autoRehide&value=true", true, {},
         {"DEBUG Settings URI: No team identifier found for com.example.trusted",
          "DEBUG Settings URI: Authorized request from com.example.trusted",
          "DEBUG Settings URI: set request - key=autoRehide, value=true, sender=com.example.trusted, display=none",
          "INFO Settings URI: Set autoRehide = true"}},
        {"a refused set", true, "vell://set?key=AutoRehide&value=true", true,
         {"ERROR Settings URI set: failed to set AutoRehide = true"},
         {"DEBUG Settings URI: No team identifier found for com.example.trusted",
          "DEBUG Settings URI: Authorized request from com.example.trusted",
          "DEBUG Settings URI: set request - key=AutoRehide, value=true, sender=com.example.trusted, display=none",
          "ERROR Settings URI: Invalid key 'AutoRehide'"}},
        {"a refused toggle", true, "vell://toggle?key=useZelBar&display=D", true,
         {"ERROR Settings URI toggle: failed to toggle useZelBar"},
         {"DEBUG Settings URI: No team identifier found for com.example.trusted",
          "DEBUG Settings URI: Authorized request from com.example.trusted",
          "DEBUG Settings URI: toggle request - key=useZelBar, sender=com.example.trusted, display=D",
          "ERROR Settings URI: Invalid display UUID format 'D'"}},
        {"get without a key", true, "vell://get", true, {"ERROR Settings URI get: failed to get unknown"},
         {"DEBUG Settings URI: No team identifier found for com.example.trusted",
          "DEBUG Settings URI: Authorized request from com.example.trusted",
          "ERROR Settings URI Get: No response mechanism provided - provide callback=<url> or broadcast=true"}},
        {"authorize when authorized", true, "vell://authorize", true, {},
         {"DEBUG Settings URI: No team identifier found for com.example.trusted",
          "DEBUG Settings URI: Authorized request from com.example.trusted"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Set anew for every case, since the defaults last through the loop and two of the cases
        // switch the URI off.
        defaults.set("SettingsURIEnabled", PlistValue(testCase.enabled));
        open(testCase.url, testCase.fromTrusted ? std::optional(trusted) : std::nullopt);
        EXPECT_THAT(lines.sinceLastLook(), ::testing::ElementsAreArray(testCase.lines));
        EXPECT_THAT(handlerLines.sinceLastLook(), ::testing::ElementsAreArray(testCase.handlerLines));
    }
    // The one sender used is whitelisted, and a request without a sender leaves nobody to ask
    // about.
    EXPECT_THAT(alerts.shown, IsEmpty());
}

// The second alert button refuses and the first allows. A refusal is remembered for the sender and
// not for the single request, so both the later set and the authorize are dropped without a new
// alert.
TEST_F(AppDelegateURLTest, ASenderNotYetAllowedIsAskedForOnceAndADenialHoldsUntilForgotten) {
    alerts.buttons = {"alertButton2"};
    open("vell://set?key=autoRehide&value=true", stranger);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty()) << "denied: the set never runs";
    // The set would have written this default, so its absence shows that nothing ran.
    EXPECT_FALSE(defaults.value("AutoRehide"));
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults), ElementsAre(trusted.bundleIdentifier));

    open("vell://set?key=autoRehide&value=false", stranger);
    open("vell://authorize", stranger);
    EXPECT_EQ(alerts.shown.size(), 1u) << "not asked again while Vell runs";
    EXPECT_FALSE(defaults.value("AutoRehide"));

    // Without this the request below would be dropped like the two before it and the second alert
    // would never appear.
    appState->settingsURIConsent().forgetDenials();
    alerts.buttons = {"alertButton1"};
    open("vell://set?key=autoRehide&value=false", stranger);
    EXPECT_EQ(defaults.value("AutoRehide"), PlistValue(false)) << "allowed: the set runs";
    // The allowed sender is stored after the one already there, so its later requests need no
    // alert.
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults),
                ElementsAre(trusted.bundleIdentifier, stranger.bundleIdentifier));
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.unexpected, 0);
}

// One application's flood brings up one prompt, and a whitelisted sender's request is carried out while it is open.
TEST_F(AppDelegateURLTest, AFloodFromASenderNotAllowedAsksOnceAndHoldsNoWhitelistedSenderBack) {
    // `send` is used because it leaves the alert open; `open` would answer it after the first
    // request. The values run from 30 to 59, so the 78 sent by the whitelisted sender cannot be
    // mistaken for one of them.
    for (int i = 0; i < 30; ++i) send("vell://set?key=rehideInterval&value=" + std::to_string(30 + i), stranger);
    EXPECT_TRUE(alerts.isShowing());
    send("vell://set?key=rehideInterval&value=78", trusted);
    EXPECT_EQ(defaults.value("RehideInterval"), PlistValue(78.0)) << "not behind the prompt";
    alerts.buttons = {"alertButton2"};
    EXPECT_EQ(alerts.answerAll(), 1) << "one prompt for the thirty requests";
    settle();
    // Still 78 after the refusal: none of the thirty requests was kept back and carried out late.
    EXPECT_EQ(defaults.value("RehideInterval"), PlistValue(78.0));
    EXPECT_THAT(handlerLines.sinceLastLook(),
                ::testing::Contains("INFO Settings URI: Waiting for the answer about com.example.stranger; dropping its "
                                    "further requests until then"));
}

// A callback is opened only in a scheme its sender registers: a version get, which asks no sender, keeps none. A
// version get is never authorized, so the log names its callback by its length alone.
TEST_F(AppDelegateURLTest, AGetKeepsItsCallbackOnlyInASchemeTheSendingApplicationRegisters) {
    const struct {
        const char* name;
        std::string url;
        bool fromTrusted;
        std::vector<std::string> lines;
        std::string handlerLine;
    } cases[] = {
        {"its own scheme", "vell://get?key=version&callback=Trusted%3A%2F%2Freply", true, {},
         "INFO Settings URI Get: Sent callback via scheme: trusted"},
        {"another application's scheme", "vell://get?key=version&callback=other%3A%2F%2Freply", true,
         {"ERROR Settings URI get: not opening callback of 13 bytes: its scheme is not one com.example.trusted "
          "registers",
          "ERROR Settings URI get: failed to get version"},
         "ERROR Settings URI Get: No response mechanism provided - provide callback=<url> or broadcast=true"},
        {"no sender", "vell://get?key=version&callback=trusted%3A%2F%2Freply&broadcast=true", false,
         {"ERROR Settings URI get: not opening callback of 15 bytes: its scheme is not one the unknown sender "
          "registers"},
         "INFO Settings URI Get: Broadcasted response via distributed notification"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        open(testCase.url, testCase.fromTrusted ? std::optional(trusted) : std::nullopt);
        EXPECT_THAT(lines.sinceLastLook(), ::testing::ElementsAreArray(testCase.lines));
        EXPECT_THAT(handlerLines.sinceLastLook(), ElementsAre(testCase.handlerLine));
    }
    // One URL for three requests: the two rejected callbacks were not opened. The accepted one
    // keeps the case it was sent with, though the log writes its scheme in lower case.
    EXPECT_THAT(world.openedURLs(),
                ElementsAre(::testing::Field(&sim::World::OpenedURL::url, ::testing::StartsWith("Trusted://reply?data="))));
}

// The switch is off throughout, yet each action from the whitelisted sender runs; the one without
// a sender is stopped and logged.
TEST_F(AppDelegateURLTest, ActionsNeedASenderThatPassesButNotTheSwitch) {
    test::offscreenApplication();  // the search panel is a Qt window
    defaults.set("SettingsURIEnabled", PlistValue(false));
    MenuBarManager& manager = *appState->menuBarManager();
    manager.searchPanel().setUp(*appState);  // as the set-up does: without the application it opens nothing
    open("vell://search", std::nullopt);
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("DEBUG Settings URI: Cannot determine sender bundle ID, ignoring: vell://search (13 bytes)"));
    EXPECT_FALSE(manager.searchPanel().isShown.get());

    // The same URL shows the panel and then hides it, so sending it twice checks both directions.
    open("vell://search", trusted);
    EXPECT_TRUE(manager.searchPanel().isShown.get());
    open("vell://search", trusted);
    EXPECT_FALSE(manager.searchPanel().isShown.get());

    DisplaySettingsManager& displays = appState->settings().displaySettings();
    // The toggle names no display in its URL; its effect is looked for in the main display's
    // configuration.
    const DisplayID active = platform.windowServer().mainDisplayID();
    open("vell://toggle-vellbar", trusted);
    EXPECT_TRUE(displays.configuration(active).useZelBar);
    open("vell://toggle-vellbar", trusted);
    EXPECT_FALSE(displays.configuration(active).useZelBar);

    open("vell://open-settings", trusted);
    // Opening the settings waits for the same delay as a reopen does, so the request appears once
    // the clock has moved.
    time.advance(AppDelegate::kSettingsOpeningDelay);
    settle();
    EXPECT_THAT(requested, ElementsAre(ZelWindowIdentifier::settings));
    EXPECT_THAT(alerts.shown, IsEmpty());
}

// Goes through the simulated Mac's control call in place of a hand-made event, so the delegate's
// registration for URL events is covered too.
TEST_F(AppDelegateURLTest, TheSimulatedMacDeliversAURLToVellWithItsSender) {
    // Has to come before the URL is sent, as delivery relies on what the delegate sets up here.
    delegate.applicationWillFinishLaunching();
    const auto delivered = vell.call("control.openURL",
                                     {{"url", "vell://open-settings"},
                                      {"from", {{"bundleIdentifier", trusted.bundleIdentifier}}},
                                      {"senderType", "doub"}});
    ASSERT_TRUE(delivered.ok()) << delivered.message;
    EXPECT_EQ(delivered.result, vellPid());
    settle();
    time.advance(AppDelegate::kSettingsOpeningDelay);
    settle();
    EXPECT_THAT(requested, ElementsAre(ZelWindowIdentifier::settings));
}

}  // namespace
}  // namespace vell
