/*
 * Checks the text forms in which profiles and the manifest are stored, by decoding literal texts,
 * encoding built values and feeding one into the other. A profile reads leniently, with defaults
 * for missing keys, but its first bad key fails it whole; a manifest sets a bad entry aside and
 * reads on. The table cases start from small valid JSON objects and damage one member. The virtual
 * clock matters because dates missing from a profile take the time of reading. The last test
 * covers how a layout works out the section of each item.
 */
#include "Platform/Coding/Json.h"
#include "Vell/Profiles/ProfileDecoder.h"
#include "Vell/Profiles/ProfileEncoder.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// 2025-01-31T08:15:00Z.
const WallInstant kJanuaryMorning = std::chrono::sys_days(std::chrono::year(2025) / 1 / 31) + 8h + 15min;

// Taken from what the encoder writes for a default profile, so it has the keys a written snapshot
// carries; a case can then drop or replace one and know that nothing else is wrong.
json generalSettingsObject() { return ProfileEncoder::profileJSON(Profile{.id = UUID::random()})["generalSettings"]; }

// The smallest layout that reads: these four keys are required, while itemSectionMap, itemOrder,
// newItemsPlacement and itemHotkeys may be missing.
json layoutObject() {
    return {{"savedSectionOrder", json::object()},
            {"pinnedHiddenBundleIDs", json::array()},
            {"pinnedAlwaysHiddenBundleIDs", json::array()},
            {"customNames", json::object()}};
}

// Works on its own copy, so calls can be nested to drop several keys; erasing a key that is not
// there changes nothing.
json withoutMember(json object, const std::string& key) {
    object.erase(key);
    return object;
}

json withMember(json object, const std::string& key, json value) {
    object[key] = std::move(value);
    return object;
}

// A profile text, and either the values that matter of what it reads as or the key path its error begins with.
struct ProfileTextCase {
    const char* description;
    std::string text;
    // Decides which way the case runs: with a value the text must fail with an error that starts
    // so; without one it must read, and check is called and has to be set.
    std::optional<std::string> errorStart;
    std::function<void(const Profile&)> check;
};

class ProfileFileTest : public test::VirtualTimeFixture {
protected:
    // The 42 seconds set the clock apart from the date in the texts, so a default date, 08:15:42,
    // cannot be taken for one that was read.
    ProfileFileTest() { time.setWallTime(kJanuaryMorning + 42s); }

    ProfileDecoder decoder;
    ProfileEncoder encoder;
};

TEST_F(ProfileFileTest, ProfileTextsReadLenientlyButFailWholeAtTheFirstBadKey) {
    const WallInstant readingTime = kJanuaryMorning + 42s;
    // The failing cases pin the key path and in some cases the reason, such as
    // "generalSettings.showZelIcon: key not found". The last case lists menuBarLayout before name,
    // yet its error must begin with name, because members are read in the profile's field order
    // and not in the order of the text.
    const std::vector<ProfileTextCase> cases = {
        {"an empty object is a whole profile of defaults", "{}", std::nullopt,
         [&](const Profile& profile) {
             EXPECT_EQ(profile.name, "Untitled");
             EXPECT_EQ(profile.createdAt, readingTime);
             EXPECT_EQ(profile.modifiedAt, readingTime);
             EXPECT_TRUE(profile.hotkeys.empty());
             EXPECT_TRUE(profile.displayConfigurations.empty());
             EXPECT_EQ(profile.globalDisplayConfiguration, DisplayZelBarConfiguration{});
             // Said as a number too: the comparison with a default object would still pass if the
             // default itself changed.
             EXPECT_EQ(profile.globalDisplayConfiguration.gridColumns, 4);
             EXPECT_TRUE(profile.confirmSpacingRelaunch);
             EXPECT_EQ(profile.unconfirmedSpacingProfileScope, SpacingProfileSaveScope::activeProfile);
             EXPECT_EQ(profile.appearanceConfiguration, Defaults::defaultAppearanceConfiguration());
             EXPECT_EQ(profile.generalSettings.zelIcon, Defaults::defaultZelIconSet());
             EXPECT_EQ(profile.advancedSettings.iconRefreshInterval, 0.25);
             EXPECT_TRUE(profile.menuBarLayout.savedSectionOrder.empty());
             // Absent is not the same as empty: effectiveItemSectionMap() uses a stored map even
             // when it is empty, but works one out when there is none.
             EXPECT_FALSE(profile.menuBarLayout.itemSectionMap.has_value());
             EXPECT_FALSE(profile.automation.has_value());
         }},
        {"null keys take their defaults", R"({"name": null, "automation": null, "menuBarLayout": null})", std::nullopt,
         [](const Profile& profile) {
             EXPECT_EQ(profile.name, "Untitled");
             EXPECT_FALSE(profile.automation.has_value());
         }},
        {"unknown keys are ignored", R"({"version": 3, "associatedDisplayUUID": 7, "name": "Desk"})", std::nullopt,
         [](const Profile& profile) { EXPECT_EQ(profile.name, "Desk"); }},
        {"a zone offset is turned to UTC", R"({"createdAt": "2025-01-31T10:15:00+02:00"})", std::nullopt,
         [](const Profile& profile) { EXPECT_EQ(profile.createdAt, kJanuaryMorning); }},
        {"an empty advanced object is the default advanced snapshot", R"({"advancedSettings": {}})", std::nullopt,
         [](const Profile& profile) {
             // An empty advanced object takes its defaults, whereas an empty general object fails
             // on a required key.
             EXPECT_EQ(profile.advancedSettings.searchSectionOrder,
                       (std::vector<std::string>{"visible", "hidden", "alwaysHidden"}));
             EXPECT_TRUE(profile.advancedSettings.showAllSectionsOnUserDrag);
         }},
        {"out-of-range raw values read as they stand",
         json{{"generalSettings", withMember(generalSettingsObject(), "rehideStrategyRawValue", 7)},
              {"advancedSettings", {{"sectionDividerStyle", 2}}}}.dump(),
         std::nullopt,
         [](const Profile& profile) {
             // These raw numbers are taken without a range check, unlike zelBarLocation and the
             // shape kind, which are refused below.
             EXPECT_EQ(profile.generalSettings.rehideStrategyRawValue, 7);
             EXPECT_EQ(profile.advancedSettings.sectionDividerStyle, 2);
         }},
        {"a general snapshot needs no last custom icon or temporary-show interval",
         json{{"generalSettings", withoutMember(withoutMember(generalSettingsObject(), "tempShowInterval"), "lastCustomZelIcon")}}
             .dump(),
         std::nullopt,
         [](const Profile& profile) {
             // Both keys are optional, so dropping them leaves the values empty; dropping
             // showOnHover from the same object fails.
             EXPECT_FALSE(profile.generalSettings.tempShowInterval.has_value());
             EXPECT_FALSE(profile.generalSettings.lastCustomZelIcon.has_value());
         }},
        {"a layout of its four required keys reads", json{{"menuBarLayout", layoutObject()}}.dump(), std::nullopt,
         [](const Profile& profile) {
             EXPECT_FALSE(profile.menuBarLayout.itemOrder.has_value());
             EXPECT_FALSE(profile.menuBarLayout.newItemsPlacement.has_value());
             EXPECT_FALSE(profile.menuBarLayout.itemHotkeys.has_value());
         }},
        {"text that is no JSON", "{\"name\": ", "data corrupted", nullptr},
        {"a document that is no object", "[]", "type mismatch", nullptr},
        {"an id that is no UUID", R"({"id": "6F9619FF-8B86-D011-B42D"})", "id:", nullptr},
        {"a name that is no text", R"({"name": 7})", "name:", nullptr},
        {"a date with fractional seconds", R"({"createdAt": "2025-01-31T08:15:00.5Z"})", "createdAt:", nullptr},
        {"a date without a zone", R"({"modifiedAt": "2025-01-31T08:15:00"})", "modifiedAt:", nullptr},
        {"a day the calendar lacks", R"({"modifiedAt": "2025-02-30T08:15:00Z"})", "modifiedAt:", nullptr},
        {"a date past what the clock holds", R"({"modifiedAt": "4050-01-31T08:15:01+01:00"})", "modifiedAt:", nullptr},
        {"an empty general object", R"({"generalSettings": {}})", "generalSettings.showZelIcon: key not found",
         nullptr},
        {"a general snapshot without showOnHover", json{{"generalSettings", withoutMember(generalSettingsObject(), "showOnHover")}}.dump(),
         "generalSettings.showOnHover: key not found", nullptr},
        {"a location no Zel bar has", json{{"generalSettings", withMember(generalSettingsObject(), "zelBarLocation", 9)}}.dump(),
         "generalSettings.zelBarLocation:", nullptr},
        {"an icon set that does not read", json{{"generalSettings", withMember(generalSettingsObject(), "zelIcon", json::object())}}.dump(),
         "generalSettings.zelIcon:", nullptr},
        {"a delay given as text", R"({"advancedSettings": {"tooltipDelay": "0.5"}})", "advancedSettings.tooltipDelay:",
         nullptr},
        {"hotkeys that are no Base64", R"({"hotkeys": {"ToggleHiddenSection": "not base64!"}})",
         "hotkeys.ToggleHiddenSection:", nullptr},
        {"a display configuration missing a required key", R"({"displayConfigurations": {"D1": {"useZelBar": true}}})",
         "displayConfigurations.D1:", nullptr},
        {"a global configuration that is no object", R"({"globalDisplayConfiguration": 4})",
         "globalDisplayConfiguration:", nullptr},
        {"confirmation given as a number", R"({"confirmSpacingRelaunch": 1})", "confirmSpacingRelaunch:", nullptr},
        {"a scope of no known name", R"({"unconfirmedSpacingProfileScope": "someProfiles"})",
         "unconfirmedSpacingProfileScope:", nullptr},
        {"an appearance with a shape kind out of range", R"({"appearanceConfiguration": {"shapeKind": 4}})",
         "appearanceConfiguration: shapeKind: Invalid MenuBarShapeKind: 4", nullptr},
        {"an empty layout object", R"({"menuBarLayout": {}})", "menuBarLayout.savedSectionOrder: key not found", nullptr},
        {"a placement of new items without a relation",
         json{{"menuBarLayout", withMember(layoutObject(), "newItemsPlacement", {{"sectionKey", "hidden"}})}}.dump(),
         "menuBarLayout.newItemsPlacement:", nullptr},
        {"a hook without its time-out", R"({"automation": {"preHook": {"path": "/a.scpt", "isEnabled": true}}})",
         "automation:", nullptr},
        {"the first bad key decides, in field order", R"({"menuBarLayout": 1, "name": 2, "hotkeys": 3})", "name:",
         nullptr},
    };
    for (const ProfileTextCase& profileCase : cases) {
        SCOPED_TRACE(profileCase.description);
        if (profileCase.errorStart) {
            try {
                decoder.decode(profileCase.text);
                ADD_FAILURE() << "read";
            } catch (const ProfileDecodingError& error) {
                // Searching backwards from position 0 can match only there, so a result of 0 means
                // that the error starts with the expected text.
                EXPECT_EQ(std::string(error.what()).rfind(*profileCase.errorStart, 0), 0u) << error.what();
            }
        } else {
            profileCase.check(decoder.decode(profileCase.text));
        }
    }
}

TEST_F(ProfileFileTest, AProfileWithoutAnIdReadsWithAFreshOneEachTime) {
    EXPECT_NE(decoder.decode("{}").id, decoder.decode("{}").id);
}

// Sets optional members and moves several values off their defaults, such as 6 grid columns
// against 4, so that a member left out or written as its default shows in the comparison with the
// stored form. A value changed here must be changed in the golden file as well.
Profile filledProfile() {
    GeneralSettingsSnapshot general;
    general.lastCustomZelIcon = ControlItemImageSet{ControlItemImageSet::Name::custom,
                                                    ControlItemImage::data({0x89, 'P', 'N', 'G'}),
                                                    ControlItemImage::symbol("eye")};
    general.zelBarLocation = 2;
    general.tempShowInterval = 4.5;
    AdvancedSettingsSnapshot advanced;
    advanced.searchSectionOrder = {"hidden", "visible"};
    advanced.tooltipDelay = 1.25;
    DisplayZelBarConfiguration display{.useZelBar = true, .gridColumns = 6, .itemSpacingOffset = -2};
    // The hotkey bytes spell the JSON text [4,3], as those of the profile's own hotkeys spell
    // [1,2]. The pinned always-hidden list stays empty, so that the written form includes an empty
    // list.
    MenuBarLayoutSnapshot layout{
        .savedSectionOrder = {{"visible", {"com.example.clock:Clock"}}, {"hidden", {"com.example.vpn:VPN:1"}}},
        .pinnedHiddenBundleIDs = {"com.example.vpn"},
        .pinnedAlwaysHiddenBundleIDs = {},
        .customNames = {{"com.example.vpn:VPN:1", "Tunnel"}},
        .itemSectionMap = std::map<std::string, std::string>{{"com.example.clock:Clock", "visible"}},
        .itemOrder = SectionOrder{{"visible", {"com.example.clock:Clock"}}},
        .newItemsPlacement = NewItemsPlacement{"visible", "com.example.clock:Clock",
                                               NewItemsPlacement::Relation::leftOfAnchor},
        .itemHotkeys = std::map<std::string, std::vector<std::uint8_t>>{{"com.example.vpn:VPN:1", {'[', '4', ',', '3', ']'}}},
    };
    return Profile{
        .id = *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"),
        .name = "Desk",
        .createdAt = kJanuaryMorning,
        .modifiedAt = kJanuaryMorning + 90s,
        .generalSettings = general,
        .advancedSettings = advanced,
        .hotkeys = {{"ToggleHiddenSection", {'[', '1', ',', '2', ']'}}},
        .displayConfigurations = {{"37D8832A-2D66-02CA-B9F7-8F30A301B230", display}},
        .confirmSpacingRelaunch = false,
        .unconfirmedSpacingProfileScope = SpacingProfileSaveScope::allProfiles,
        .menuBarLayout = layout,
        .automation = ProfileAutomation{.preHook = HookScript{"/Users/me/pre.scpt", 5, true}, .postHook = {}},
    };
}

TEST_F(ProfileFileTest, AFilledProfileIsWrittenAsTheStoredForm) {
    const std::string golden = test::readFile(VELL_FILLED_PROFILE_FILE);
    ASSERT_FALSE(golden.empty());
    // The encoder ends without a line break, while the stored file ends with one.
    EXPECT_EQ(encoder.encode(filledProfile()) + "\n", golden);
}

TEST_F(ProfileFileTest, AWrittenProfileReadsBackWithItsIdInUpperCaseAndDatesCutToTheSecond) {
    json document = ProfileEncoder::profileJSON(filledProfile());
    // The encoder writes upper case, so the lower-case id has to be put into the JSON by hand.
    document["id"] = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    Profile read = decoder.decode(document.dump());
    EXPECT_EQ(read.id, filledProfile().id);
    // With 700 ms added the time is 08:16:30.7. The written text must say 08:16:30, cut and not
    // rounded up to 31, and that is the value which reads back.
    read.modifiedAt += 700ms;
    const json written = json::parse(encoder.encode(read));
    EXPECT_EQ(written["id"], "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(written["modifiedAt"], "2025-01-31T08:16:30Z");
    EXPECT_EQ(decoder.decode(written.dump()).modifiedAt, kJanuaryMorning + 90s);
    // Once written, the fraction is gone, so a further round of reading and writing gives the same
    // text; otherwise saving an unchanged profile could alter its file.
    EXPECT_EQ(encoder.encode(decoder.decode(encoder.encode(read))), encoder.encode(read));
}

TEST_F(ProfileFileTest, HooklessAutomationIsLeftOutOfTheFile) {
    // No automation at all and an automation without hooks are different values in memory, but
    // neither writes the key, so both read back as none.
    for (const auto& automation : {std::optional<ProfileAutomation>{}, std::optional(ProfileAutomation{})}) {
        Profile profile = filledProfile();
        profile.automation = automation;
        EXPECT_FALSE(json::parse(encoder.encode(profile)).contains("automation"));
    }
}

// Entries made here differ in their id alone, so a test can change one field and know that it is
// the one difference.
ProfileMetadata entryOf(const char* id) {
    return {.id = *UUID::parse(id), .name = "Desk", .createdAt = kJanuaryMorning, .modifiedAt = kJanuaryMorning + 1s};
}

TEST_F(ProfileFileTest, ManifestEntriesCarryOnlyTheAssociationsTheyHave) {
    ProfileMetadata plain = entryOf("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    ProfileMetadata tied = entryOf("0E984725-C51C-4BF4-9960-E1C80E27ABA0");
    tied.associatedDisplayUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
    tied.associatedDisplayName = "Studio Display";
    const std::string text = encoder.encodeManifest({plain, tied});
    // The whole text is compared, so this fixes the alphabetical keys, the indentation of two
    // spaces and the absence of null for associations that plain does not have.
    EXPECT_EQ(text, R"([
  {
    "createdAt": "2025-01-31T08:15:00Z",
    "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
    "modifiedAt": "2025-01-31T08:15:01Z",
    "name": "Desk"
  },
  {
    "associatedDisplayName": "Studio Display",
    "associatedDisplayUUID": "37D8832A-2D66-02CA-B9F7-8F30A301B230",
    "createdAt": "2025-01-31T08:15:00Z",
    "id": "0E984725-C51C-4BF4-9960-E1C80E27ABA0",
    "modifiedAt": "2025-01-31T08:15:01Z",
    "name": "Desk"
  }
])");
    const ManifestRead read = decoder.decodeManifest(text);
    EXPECT_EQ(read.entries, (std::vector<ProfileMetadata>{plain, tied}));
    EXPECT_TRUE(read.unreadable.empty());
}

TEST_F(ProfileFileTest, ManifestEntriesReadStrictlyEachOnItsOwn) {
    // The first three entries each fail for one reason: no createdAt, a fraction of a second, a
    // number as Space key. Unlike in a profile, a missing date is not filled in. The fourth reads,
    // since null counts as no association.
    const ManifestRead read = decoder.decodeManifest(R"([
        {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "A", "modifiedAt": "2025-01-31T08:15:00Z"},
        {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "B", "createdAt": "2025-01-31T08:15:00.25Z",
         "modifiedAt": "2025-01-31T08:15:00Z"},
        {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "C", "createdAt": "2025-01-31T08:15:00Z",
         "modifiedAt": "2025-01-31T08:15:00Z", "associatedSpaceKey": 3},
        {"id": "0E984725-C51C-4BF4-9960-E1C80E27ABA0", "name": "D", "createdAt": "2025-01-31T08:15:00Z",
         "modifiedAt": "2025-01-31T08:15:00Z", "associatedSpaceName": null}
    ])");
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].name, "D");
    EXPECT_FALSE(read.entries[0].associatedSpaceName.has_value());
    ASSERT_EQ(read.unreadable.size(), 3u);
    // The index is the place in the text's list, not among the failures. D, the one entry that
    // reads, stands at 3 in the text but at 0 among the entries.
    EXPECT_EQ(read.unreadable[0], (ManifestRead::UnreadableEntry{0, "createdAt: key not found"}));
    EXPECT_EQ(read.unreadable[1].index, 1u);
    EXPECT_EQ(read.unreadable[1].error.rfind("createdAt: data corrupted", 0), 0u);
    EXPECT_EQ(read.unreadable[2].index, 2u);
    EXPECT_EQ(read.unreadable[2].error.rfind("associatedSpaceKey:", 0), 0u);
    // Setting single entries aside ends at the list itself: a document that is no list has no
    // entries to sort out and fails whole.
    EXPECT_THROW(decoder.decodeManifest(R"({"entries": []})"), ProfileDecodingError);
    // The first entry's modifiedAt is a valid calendar date past what the clock holds, and it must
    // be reported as bad data, not wrapped into another date. The second entry has no dates at
    // all, so no entry of this manifest reads.
    const ManifestRead farFuture = decoder.decodeManifest(R"([
  {"createdAt": "2025-01-31T08:15:00Z", "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "modifiedAt": "4050-01-31T08:15:01+01:00", "name": "Desk", "as+oZ*iat0edSpaceKey": "S1"},
  {"id": "0e984725-c51c-4bf4-9960-e1c80e27aba0", "name": "Sofa"}
]
)");
    EXPECT_THAT(farFuture.entries, ::testing::IsEmpty());
    EXPECT_EQ(farFuture.unreadable[0].error.rfind("modifiedAt: data corrupted", 0), 0u);
}

TEST_F(ProfileFileTest, ManifestEntriesAreEqualAndHashAlikeOnlyWhenAllEightFieldsAre) {
    const ProfileMetadata base = entryOf("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // One change for each of the eight fields. A field added to the entry needs its own line here,
    // or equality and hash could pass over it unnoticed.
    const std::vector<std::function<void(ProfileMetadata&)>> changes = {
        [](ProfileMetadata& entry) { entry.id = *UUID::parse("0E984725-C51C-4BF4-9960-E1C80E27ABA0"); },
        [](ProfileMetadata& entry) { entry.name = "Sofa"; },
        [](ProfileMetadata& entry) { entry.createdAt += 1s; },
        [](ProfileMetadata& entry) { entry.modifiedAt += 1s; },
        [](ProfileMetadata& entry) { entry.associatedDisplayUUID = "D"; },
        [](ProfileMetadata& entry) { entry.associatedDisplayName = "D"; },
        [](ProfileMetadata& entry) { entry.associatedSpaceKey = "S"; },
        [](ProfileMetadata& entry) { entry.associatedSpaceName = "S"; },
    };
    const std::hash<ProfileMetadata> hash;
    EXPECT_EQ(hash(base), hash(entryOf("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
    for (std::size_t index = 0; index < changes.size(); ++index) {
        SCOPED_TRACE(index);
        // A fresh copy each time, so that the changes do not add up and a difference is due to one
        // field.
        ProfileMetadata changed = base;
        changes[index](changed);
        EXPECT_NE(changed, base);
        // std::hash lets unequal values share a hash, so this asks for more than the standard
        // does; it shows a field that the hash leaves out.
        EXPECT_NE(hash(changed), hash(base));
    }
}

TEST(MenuBarLayoutSnapshotTest, TheEffectiveItemSectionMapFollowsItsFourSteps) {
    // The item com.example.a:A is in both sections, so falling back to this order also has to
    // settle a duplicate: visible wins, and com.example.b:B is left for hidden.
    const SectionOrder saved{{"visible", {"com.example.a:A"}}, {"hidden", {"com.example.b:B", "com.example.a:A"}}};
    struct Case {
        const char* description;
        std::optional<std::map<std::string, std::string>> itemSectionMap;
        std::optional<SectionOrder> itemOrder;
        std::map<std::string, std::string> expected;
    };
    // In the last case com.example.d:D is listed under visible and hidden and goes to visible. The
    // item com.example.f:com.example.f repeats its namespace as its title and is dropped, which
    // leaves two items. A stored map skips this cleaning: the entry odd with the section nowhere
    // comes through as it stands.
    const std::vector<Case> cases = {
        {"a stored map, even empty, as it is", std::map<std::string, std::string>{}, SectionOrder{{"visible", {"x:X"}}},
         {}},
        {"a stored map is not cleaned", std::map<std::string, std::string>{{"odd", "nowhere"}}, std::nullopt,
         {{"odd", "nowhere"}}},
        {"an item order with a section key", std::nullopt, SectionOrder{{"alwaysHidden", {"com.example.c:C"}}},
         {{"com.example.c:C", "alwaysHidden"}}},
        {"an empty item order falls back to the saved order", std::nullopt, SectionOrder{},
         {{"com.example.a:A", "visible"}, {"com.example.b:B", "hidden"}}},
        {"an item order without a section key falls back too", std::nullopt, SectionOrder{{"elsewhere", {"q:Q"}}},
         {{"com.example.a:A", "visible"}, {"com.example.b:B", "hidden"}}},
        {"an item listed twice belongs to its first section, and titles repeating their namespace go", std::nullopt,
         SectionOrder{{"visible", {"com.example.d:D", "com.example.f:com.example.f"}},
                      {"hidden", {"com.example.d:D", "com.example.e:E"}}},
         {{"com.example.d:D", "visible"}, {"com.example.e:E", "hidden"}}},
    };
    for (const Case& layoutCase : cases) {
        SCOPED_TRACE(layoutCase.description);
        // The same saved order goes into each case, so a result with its two items shows that the
        // fallback was taken, and one without them that an earlier step decided.
        const MenuBarLayoutSnapshot layout{.savedSectionOrder = saved,
                                           .itemSectionMap = layoutCase.itemSectionMap,
                                           .itemOrder = layoutCase.itemOrder};
        EXPECT_EQ(layout.effectiveItemSectionMap(), layoutCase.expected);
    }
}

}  // namespace
}  // namespace vell
