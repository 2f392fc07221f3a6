/*
 * Checks the JSON form of hook scripts and automations, and the settings that keep the two global
 * hooks. Decoding is strict: one bad hook makes the whole record unreadable. The settings read
 * both hooks when they are constructed, so stored data must be in place before that. Assigning a
 * hook writes its key, assigning none removes it, and data that cannot be decoded or encoded
 * leaves the stored bytes alone.
 */
#include "Platform/Coding/Json.h"
#include "Vell/Settings/AutomationHookSettings.h"
#include "Vell/Settings/HookScope.h"
#include "Vell/Settings/ProfileAutomation.h"
#include "tests/Vell/Settings/SettingsModelFixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>


#include <limits>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes two hex digits for each byte, as the data seeds need them; "{" gives 7b. The unsigned
// type keeps bytes above 7f from turning negative.
std::string hex(const std::string& text) {
    std::string digits;
    for (const unsigned char c : text) digits += fmt::format("{:02x}", c);
    return digits;
}

// One handler covers both text that is no JSON and JSON of the wrong shape, because both errors
// derive from the same library exception. An empty result means failure, which is not the same as
// an automation without hooks.
std::optional<ProfileAutomation> decodeAutomation(const std::string& text) {
    try {
        return nlohmann::json::parse(text).get<ProfileAutomation>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The time-out may be a whole number or a real, and further keys are passed over. The kinds are
// otherwise not mixed: true is no number, 1 is no boolean, and null does not stand for a missing
// path.
TEST(HookScriptCoding, ReadsOnlyObjectsWithAllThreeKeysOfTheirOwnKinds) {
    const HookScript hook{"/usr/local/bin/hook", 30, true};
    struct Case {
        const char* json;
        std::optional<HookScript> read;
    };
    for (const Case& c : {
             Case{R"({"path":"/usr/local/bin/hook","timeoutSeconds":30,"isEnabled":true})", hook},
             Case{R"({"path":"/usr/local/bin/hook","timeoutSeconds":30.0,"isEnabled":true,"extra":[1]})", hook},
             Case{R"({"path":"/usr/local/bin/hook","isEnabled":true})", std::nullopt},
             Case{R"({"path":null,"timeoutSeconds":30,"isEnabled":true})", std::nullopt},
             Case{R"({"path":"/usr/local/bin/hook","timeoutSeconds":true,"isEnabled":true})", std::nullopt},
             Case{R"({"path":"/usr/local/bin/hook","timeoutSeconds":30,"isEnabled":1})", std::nullopt},
             Case{R"({"path":7,"timeoutSeconds":30,"isEnabled":true})", std::nullopt},
             Case{R"(["/usr/local/bin/hook",30,true])", std::nullopt},
         }) {
        SCOPED_TRACE(c.json);
        std::optional<HookScript> read;
        try {
            // Failing to decode is an expected outcome here: `read` stays empty and is compared
            // with the empty result of the case.
            read = nlohmann::json::parse(c.json).get<HookScript>();
        } catch (const nlohmann::json::exception&) {
        }
        EXPECT_EQ(read, c.read);
    }
}

TEST(ProfileAutomationCoding, LeavesAbsentHooksOutAndFailsWholeOnABadHook) {
    const HookScript post{"/post", 5, false};
    // The missing hook is left out and not written as null. The keys come out in alphabetical
    // order, and the 5 as 5.0 because the time-out is a floating-point number.
    EXPECT_EQ(nlohmann::json(ProfileAutomation{std::nullopt, post}).dump(),
              R"({"postHook":{"isEnabled":false,"path":"/post","timeoutSeconds":5.0}})");
    EXPECT_EQ(nlohmann::json(ProfileAutomation{}).dump(), "{}");

    EXPECT_TRUE(decodeAutomation("{}")->isEmpty());
    // Null is accepted when reading and means the same as a missing hook, although it is not
    // written that way.
    EXPECT_EQ(decodeAutomation(R"({"preHook":null,"postHook":{"path":"/post","timeoutSeconds":5,"isEnabled":false}})"),
              (ProfileAutomation{std::nullopt, post}));
    EXPECT_EQ(decodeAutomation(R"({"preHook":{"path":"/pre","isEnabled":true}})"), std::nullopt)
        << "a hook without its time-out spoils the record";
    EXPECT_EQ(decodeAutomation("[]"), std::nullopt);
    EXPECT_EQ(rawValue(HookScope::global), "global");
    EXPECT_EQ(rawValue(HookPhase::post), "post");
}

class AutomationHookSettingsTest : public test::SettingsModelTest {
protected:
    static constexpr const char* kPre = "GlobalPreProfileHook";
    static constexpr const char* kPost = "GlobalPostProfileHook";

    // Returns the raw bytes under the key as text, so a test can see that they were left alone
    // even where they do not decode.
    std::optional<std::string> stored(const char* key) {
        const auto data = modelDefaults().dataValue(key);
        return data ? std::optional(std::string(data->begin(), data->end())) : std::nullopt;
    }
};

TEST_F(AutomationHookSettingsTest, NothingStoredReadsAsNoHooksAndWritesNothing) {
    AutomationHookSettings settings(modelDefaults());
    EXPECT_EQ(settings.globalPreHook(), std::nullopt);
    EXPECT_EQ(settings.globalPostHook(), std::nullopt);
    EXPECT_THAT(writtenKeys(), IsEmpty());
}

TEST_F(AutomationHookSettingsTest, StoredHooksLoadWithoutBeingWrittenBackAndAnUnreadableOneStaysStored) {
    // Has no isEnabled, so it does not decode as a hook.
    const std::string unreadable = R"({"path":"/post","timeoutSeconds":9})";
    seed(kPre, "-data", hex(R"({"path":"/pre","timeoutSeconds":1000,"isEnabled":true})"));
    seed(kPost, "-data", hex(unreadable));
    AutomationHookSettings settings(modelDefaults());
    EXPECT_EQ(settings.globalPreHook(), (HookScript{"/pre", 1000, true})) << "the time-out is not bounded";
    EXPECT_EQ(settings.globalPostHook(), std::nullopt);
    EXPECT_EQ(AutomationHookSettings::loadGlobalHook(HookPhase::post, modelDefaults()), std::nullopt);
    EXPECT_THAT(writtenKeys(), IsEmpty());
    // The hook reads as none, yet its bytes remain, as loading neither removes nor replaces them.
    EXPECT_EQ(stored(kPost), unreadable);
}

TEST_F(AutomationHookSettingsTest, EveryAssignmentWritesWhileObserversHearOnlyChanges) {
    AutomationHookSettings settings(modelDefaults());
    test::ObservedValues<std::optional<HookScript>> heard(settings.observableGlobalPreHook());
    const HookScript hook{"/pre", 0, false};

    settings.setGlobalPreHook(hook);
    // Removes the key behind the settings' back. The equal assignment that follows must bring it
    // back, which shows that writing does not depend on a change, while the observer hears the
    // hook just once.
    modelDefaults().remove(kPre);
    settings.setGlobalPreHook(hook);
    EXPECT_TRUE(stored(kPre)) << "an equal assignment writes the key again";
    EXPECT_THAT(heard.values(), ElementsAre(hook));
    EXPECT_EQ(AutomationHookSettings::loadGlobalHook(HookPhase::pre, modelDefaults()), hook);

    settings.setGlobalPostHook(HookScript{"/post", 2, true});
    // Assigning no hook removes the key instead of storing an empty value.
    settings.setGlobalPostHook(std::nullopt);
    EXPECT_EQ(stored(kPost), std::nullopt);
    EXPECT_EQ(stored(kPre).has_value(), true) << "each phase has its own key";
}

TEST_F(AutomationHookSettingsTest, AHookTheJSONFormCannotHoldLeavesTheStoredOneAsItIs) {
    AutomationHookSettings settings(modelDefaults());
    settings.setGlobalPreHook(HookScript{"/pre", 3, true});
    const auto before = stored(kPre);
    // JSON has no number for infinity, and the path in the next line is not valid UTF-8. Both
    // assignments must leave the bytes of the earlier hook in place.
    settings.setGlobalPreHook(HookScript{"/pre", std::numeric_limits<double>::infinity(), true});
    settings.setGlobalPreHook(HookScript{"/pre\xff", 3, true});
    EXPECT_EQ(stored(kPre), before);
}

}  // namespace
}  // namespace vell
