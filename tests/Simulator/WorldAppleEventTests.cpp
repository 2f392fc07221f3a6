/*
 * Exercises Apple events between applications by calling the world service as one session and
 * watching what it pushes to another. The asking session opens URLs, reopens applications and
 * queries processes; the second introduces itself as an application and collects the events it
 * receives. Applications launched straight into the world have no connection, so their effects are
 * read from the world instead. Two separate tests cover the wire format and integer coercion
 * without any service.
 */
#include "Simulator/Protocol/AppleEventWire.h"
#include "Simulator/Service/Scenario.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

#include <cstring>
#include <limits>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

// Applications sending each other Apple events through the service: URLs opened on the Mac, from an application
// or from none, and reopening.
class WorldAppleEventTest : public WorldTest {
protected:
    // The body runs after all the members below are initialized, so the display is attached once
    // both sessions are open and the sender is running.
    WorldAppleEventTest() { world.attachDisplay(plainDisplay()); }

    // A connection that introduces itself as Vell, registering its scheme; the events pushed to it are kept.
    SessionId connectVell(Pid pid) {
        // The callback captures the fixture and writes to its event list, so that list must exist
        // before the session opens. Pushes of other kinds are ignored, and an event that fails to
        // decode is not tolerated here.
        const SessionId session = service.openSession([this](json push) {
            if (push.at("push") == "appleEvent") events.push_back(*appleEventWire::decode(push.at("event")));
        });
        // The scheme is given in capitals on purpose: the tests open it in other spellings and
        // expect it back in lower case.
        const Reply hello = service.handle(session, "session.hello",
                                           {{"process", {{"pid", pid}, {"bundleIdentifier", "com.dravik.Vell"},
                                                         {"name", "Vell"}, {"urlSchemes", {"VELL"}}}}});
        EXPECT_TRUE(hello.ok()) << hello.message;
        return session;
    }
    // These calls come from a session that never says hello, so no application stands behind the
    // request unless its arguments name one.
    Reply control(std::string_view method, json args) { return service.handle(asker, method, std::move(args)); }
    std::optional<std::int32_t> senderOf(const AppleEvent& event) {
        const AppleEventDescriptor* spid = event.attribute(appleEvents::kSenderPID);
        if (!spid) return std::nullopt;
        return spid->coercedInt32();
    }

    // Declaration order matters, as members are initialized from top to bottom. The service
    // precedes the sessions opened on it, and the event list and the pid precede the connection
    // that uses them.
    WorldService service{world};
    std::vector<AppleEvent> events;
    SessionId asker = service.openSession([](json) {});
    const Pid vell = 90001;
    SessionId vellSession = connectVell(vell);
    const Pid sender = world.launch({.bundleIdentifier = "com.example.sender", .name = "Sender",
                                     .teamIdentifier = "TEAM1", .urlSchemes = {"Sender-Callback"}});
};

TEST_F(WorldAppleEventTest, AURLGoesToTheApplicationRegisteringItsSchemeNamingTheSenderAsItsTypeSays) {
    // The descriptors hold a type and no data, because the type is compared directly and the value
    // is checked against the sender's pid. An empty type means no application is named at all,
    // while "none" names one that withholds its pid; both must leave the attribute out.
    const struct {
        std::optional<std::string> senderType;
        std::optional<AppleEventDescriptor> spid;
    } cases[] = {
        {"long", AppleEventDescriptor{descriptorTypes::kSInt32, {}}},
        {"shor", AppleEventDescriptor{descriptorTypes::kSInt16, {}}},
        {"doub", AppleEventDescriptor{descriptorTypes::kFloat64, {}}},
        {"none", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        // Emptied for each case so that the count of one below speaks for this delivery alone.
        events.clear();
        json args = {{"url", "Vell://toggle-hidden?x=1"}};
        if (testCase.senderType) {
            args["from"] = {{"bundleIdentifier", "com.example.sender"}};
            args["senderType"] = *testCase.senderType;
        }
        const Reply delivered = control("control.openURL", args);
        ASSERT_TRUE(delivered.ok()) << delivered.message;
        // The reply is the pid of the receiver, not of the sender.
        EXPECT_EQ(delivered.result, vell);
        ASSERT_EQ(events.size(), 1u);
        const AppleEvent& event = events[0];
        EXPECT_EQ(event.eventClass, fourCharCode("GURL"));
        EXPECT_EQ(event.eventID, fourCharCode("GURL"));
        // The scheme is matched without regard to case, but the URL arrives exactly as it was
        // written.
        EXPECT_EQ(event.parameter(appleEvents::kDirectObject)->stringValue(), "Vell://toggle-hidden?x=1");
        const AppleEventDescriptor* spid = event.attribute(appleEvents::kSenderPID);
        EXPECT_EQ(spid != nullptr, testCase.spid.has_value());
        if (!spid) continue;
        EXPECT_EQ(spid->type, testCase.spid->type);
        if (spid->type == descriptorTypes::kSInt16) {
            // The pid keeps just its low 16 bits, read as signed. A pid of 70000 would arrive as
            // 4464, which is 70000 minus 65536; one up to 32767 would arrive whole.
            EXPECT_EQ(spid->coercedInt32(), static_cast<std::int16_t>(sender)) << "a 16-bit identifier is cut";
        } else {
            EXPECT_EQ(spid->coercedInt32(), sender);
        }
    }
}

TEST_F(WorldAppleEventTest, AModelledApplicationTakesItsURLsAndAnUnregisteredSchemeOrABadSenderIsRefused) {
    // The receiver has no connection to push to, so the URL is recorded in the world and the reply
    // still gives the receiver's pid.
    EXPECT_EQ(control("control.openURL", {{"url", "sender-callback://reply"}}).result, sender);
    EXPECT_THAT(world.openedURLs(), ElementsAre(::testing::Field(&sim::World::OpenedURL::url, "sender-callback://reply")));
    EXPECT_FALSE(control("control.openURL", {{"url", "nobody://x"}}).ok());
    // The scheme is registered in both of these calls, so the refusal comes from the sender: first
    // a type that cannot carry a pid, then an application that is not running.
    EXPECT_FALSE(control("control.openURL", {{"url", "vell://x"}, {"from", {{"pid", sender}}}, {"senderType", "utf8"}}).ok());
    EXPECT_FALSE(control("control.openURL", {{"url", "vell://x"}, {"from", {{"bundleIdentifier", "com.example.gone"}}}}).ok());
    // Holds for every call above: neither the URL taken by the other application nor the refused
    // ones reached the connected session.
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(WorldAppleEventTest, ReopeningSendsAConnectedApplicationAReopenAndBringsAModelledOneToTheFront) {
    // The request succeeds for both kinds of application, but the proof differs: a pushed event
    // for the connected one, the frontmost process for the modelled one. An unknown bundle
    // identifier fails.
    ASSERT_TRUE(control("control.open", {{"bundleIdentifier", "com.dravik.Vell"}}).ok());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventClass, fourCharCode("aevt"));
    EXPECT_EQ(events[0].eventID, fourCharCode("rapp"));
    ASSERT_TRUE(control("control.open", {{"bundleIdentifier", "com.example.sender"}}).ok());
    EXPECT_EQ(world.frontmost(), sender);
    EXPECT_FALSE(control("control.open", {{"bundleIdentifier", "com.example.gone"}}).ok());
}

TEST_F(WorldAppleEventTest, TheMacTellsWhoSignedARunningProcessAndWhichSchemesItRegisters) {
    EXPECT_EQ(control("workspace.signingInformation", {{"pid", sender}}).result, (json{{"teamIdentifier", "TEAM1"}}));
    // The hello named no team, and this is answered with an explicit null in a successful reply.
    // An unknown pid gives an error instead.
    EXPECT_EQ(control("workspace.signingInformation", {{"pid", vell}}).result, (json{{"teamIdentifier", nullptr}}));
    const Reply gone = control("workspace.signingInformation", {{"pid", 4242}});
    EXPECT_EQ(gone.error, -67065);
    // Schemes registered in mixed or upper case are listed in lower case. Unlike signing
    // information, asking about an unknown pid gives an empty list.
    EXPECT_EQ(control("workspace.urlSchemes", {{"pid", sender}}).result, json({"sender-callback"}));
    EXPECT_EQ(control("workspace.urlSchemes", {{"pid", vell}}).result, json({"vell"}));
    EXPECT_EQ(control("workspace.urlSchemes", {{"pid", 4242}}).result, json::array());
}

TEST_F(WorldAppleEventTest, AScenarioApplicationCarriesItsTeamAndSchemesAcrossARelaunch) {
    const Pid scenario = launchApplicationFrom(world, {{"bundleIdentifier", "com.example.scenario"}, {"name", "Scenario"},
                                                       {"teamIdentifier", "TEAM2"}, {"urlSchemes", {"scn"}}});
    // The team and scheme are looked up after the relaunch, so they have to survive it. Searching
    // for "SCN" finds the process that registered "scn", and it must be the new one.
    const Pid relaunched = world.relaunch(scenario);
    EXPECT_EQ(world.process(relaunched)->teamIdentifier, "TEAM2");
    EXPECT_EQ(world.applicationRegisteringScheme("SCN")->pid, relaunched);
}

TEST(AppleEventWireTest, OnlyWellFormedEventsReadAndTheyReadBackAsSent) {
    AppleEvent event{fourCharCode("GURL"), fourCharCode("GURL"), {}, {}};
    // One parameter and one attribute are filled in, so the round trip covers both maps as well as
    // the two codes.
    event.parameters[appleEvents::kDirectObject] = {descriptorTypes::kUTF8Text, {'v', ':'}};
    event.attributes[appleEvents::kSenderPID] = {descriptorTypes::kSInt32, {1, 0, 0, 0}};
    EXPECT_EQ(appleEventWire::decode(appleEventWire::encode(event)), event);
    // The entries go from the outside in: no object at all, a class of five characters, a missing
    // id, data given as text instead of bytes, a two-character attribute key, and attributes that
    // are a list instead of an object.
    const json malformed[] = {
        json(),
        json::array(),
        {{"class", "GURLX"}, {"id", "GURL"}},
        {{"class", "GURL"}},
        {{"class", "GURL"}, {"id", "GURL"}, {"parameters", {{"----", {{"type", "utf8"}, {"data", "text, not bytes"}}}}}},
        {{"class", "GURL"}, {"id", "GURL"}, {"attributes", {{"sp", {{"type", "long"}, {"data", json::binary({1})}}}}}},
        {{"class", "GURL"}, {"id", "GURL"}, {"attributes", json::array()}},
    };
    // A malformed event must yield no value instead of a partly filled event. The dump shows which
    // entry failed.
    for (const json& wire : malformed) EXPECT_EQ(appleEventWire::decode(wire), std::nullopt) << wire.dump();
}

TEST(AppleEventDescriptorTest, CoercesToA32BitIntegerAsTheManagerDoes) {
    // Copies a value's own memory, so the data has the machine's byte order and exactly the width
    // of the type passed in. The casts in the table choose that width.
    const auto bytes = [](auto value) {
        std::vector<std::uint8_t> data(sizeof(value));
        std::memcpy(data.data(), &value, sizeof(value));
        return data;
    };
    // The limits are tried from both sides: 2147483647 and -2147483648 fit, 2147483648 does not,
    // whether it comes as an unsigned integer or a floating-point number. The largest value is
    // given as a double because a 32-bit float cannot hold it exactly. Text must be a number
    // throughout, so "42" reads as 42 while "4x" and empty text give nothing, as does a 32-bit
    // type with two bytes of data.
    const struct {
        const char* name;
        AppleEventDescriptor descriptor;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"long", {descriptorTypes::kSInt32, bytes(std::int32_t{-7})}, -7},
        {"ucom too large", {descriptorTypes::kUInt64, bytes(std::uint64_t{1} << 40)}, std::nullopt},
        {"magn too large", {descriptorTypes::kUInt32, bytes(std::uint32_t{0x80000000})}, std::nullopt},
        {"sing whole", {descriptorTypes::kFloat32, bytes(12.0f)}, 12},
        {"sing at 2^31", {descriptorTypes::kFloat32, bytes(2147483648.0f)}, std::nullopt},
        {"sing at -2^31", {descriptorTypes::kFloat32, bytes(-2147483648.0f)}, std::numeric_limits<std::int32_t>::min()},
        {"doub at the largest", {descriptorTypes::kFloat64, bytes(2147483647.0)}, std::numeric_limits<std::int32_t>::max()},
        {"doub at 2^31", {descriptorTypes::kFloat64, bytes(2147483648.0)}, std::nullopt},
        {"doub not finite", {descriptorTypes::kFloat64, bytes(1.0 / 0.0)}, std::nullopt},
        {"long of the wrong size", {descriptorTypes::kSInt32, {1, 2}}, std::nullopt},
        {"utf8 number", {descriptorTypes::kUTF8Text, {'4', '2'}}, 42},
        {"utf8 words", {descriptorTypes::kUTF8Text, {'4', 'x'}}, std::nullopt},
        {"empty text", {descriptorTypes::kText, {}}, std::nullopt},
    };
    for (const auto& testCase : cases) EXPECT_EQ(testCase.descriptor.coercedInt32(), testCase.value) << testCase.name;
}

}  // namespace
}  // namespace vell::sim::test
