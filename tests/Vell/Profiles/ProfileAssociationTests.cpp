/*
 * Checks how a ProfileManager ties profiles to displays and Spaces: setting a tie for one profile
 * takes it from the others, and a lookup by Space returns the first holder. Entries are put in
 * place with setProfiles, one association call is made, and the resulting list is read back. A
 * table of cases compares that list with the manifest on disk as well, since memory and file must
 * agree after each call. Two further tests cover what observers see during a change and which
 * entry wins when several share a Space.
 */
#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"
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

using namespace std::chrono_literals;

const WallInstant kAssociationTime = std::chrono::sys_days(std::chrono::year(2025) / 5 / 6) + 7h;
const UUID kTiedA = *UUID::parse("E0000000-0000-4000-8000-00000000000A");
const UUID kTiedB = *UUID::parse("E0000000-0000-4000-8000-00000000000B");
// Never part of a case's entries, so it stands for an id the store does not know.
const UUID kUnlisted = *UUID::parse("E0000000-0000-4000-8000-0000000000FF");

// An entry's display and Space as "display/name space/name", "-" for an absent text.
std::string associationsOf(const ProfileMetadata& entry) {
    const auto text = [](const std::optional<std::string>& value) { return value.value_or("-"); };
    return text(entry.associatedDisplayUUID) + "/" + text(entry.associatedDisplayName) + " " +
           text(entry.associatedSpaceKey) + "/" + text(entry.associatedSpaceName);
}

// Names are derived from the keys, "D" giving "D name", so a name kept from before can be told
// from one set by the call, such as "Studio". Key and name are set together or both left absent.
ProfileMetadata tiedEntry(const UUID& id, std::optional<std::string> display, std::optional<std::string> space) {
    ProfileMetadata entry{.id = id, .name = "P", .createdAt = kAssociationTime, .modifiedAt = kAssociationTime};
    if (display) {
        entry.associatedDisplayUUID = display;
        entry.associatedDisplayName = *display + " name";
    }
    if (space) {
        entry.associatedSpaceKey = space;
        entry.associatedSpaceName = *space + " name";
    }
    return entry;
}

class ProfileAssociationTest : public test::VirtualTimeFixture {
protected:
    ProfileAssociationTest() { time.setWallTime(kAssociationTime); }

    test::TemporaryFolder temporary{"ProfileAssociationTest"};
    ProfileManager store{temporary.path() / "Profiles"};
};

// Profiles A and B before a call, and each one's display and Space after it, in memory and on disk; the manifest
// is written by every call, also for an id without entry.
TEST_F(ProfileAssociationTest, EachDisplayAndSpaceEndsWithOneProfileAtMost) {
    struct Case {
        const char* description;
        std::vector<ProfileMetadata> before;
        // The calls capture nothing and get the store as an argument, so the table does not depend
        // on the fixture.
        std::function<void(ProfileManager&)> call;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"A takes the display B held",
         {tiedEntry(kTiedA, std::nullopt, "S"), tiedEntry(kTiedB, "D", std::nullopt)},
         [](ProfileManager& store) { store.setDisplayAssociation("D", "Studio", kTiedA); },
         {"D/Studio S/S name", "-/- -/-"}},
        {"A lets its display go, B keeps its own",
         {tiedEntry(kTiedA, "D", std::nullopt), tiedEntry(kTiedB, "E", std::nullopt)},
         [](ProfileManager& store) { store.setDisplayAssociation(std::nullopt, "ignored", kTiedA); },
         {"-/- -/-", "E/E name -/-"}},
        {"a name without a display is not kept",
         {tiedEntry(kTiedA, std::nullopt, std::nullopt)},
         [](ProfileManager& store) { store.setSpaceAssociation(std::nullopt, "Desktop", kTiedA); }, {"-/- -/-"}},
        {"a Space set on an id without entry leaves every profile",
         {tiedEntry(kTiedA, "D", "S"), tiedEntry(kTiedB, std::nullopt, "S")},
         [](ProfileManager& store) { store.setSpaceAssociation("S", "Desktop", kUnlisted); },
         {"D/D name -/-", "-/- -/-"}},
        {"B takes the Space A held, keeping its display",
         {tiedEntry(kTiedA, std::nullopt, "S"), tiedEntry(kTiedB, "D", std::nullopt)},
         [](ProfileManager& store) { store.setSpaceAssociation("S", "Desktop 2", kTiedB); },
         {"-/- -/-", "D/D name S/Desktop 2"}},
        {"clearing a display held twice by a hand-edited manifest",
         {tiedEntry(kTiedA, "D", "S"), tiedEntry(kTiedB, "D", std::nullopt)},
         [](ProfileManager& store) { store.clearDisplayAssociation("D"); }, {"-/- S/S name", "-/- -/-"}},
        {"clearing a display of an empty manifest", {},
         [](ProfileManager& store) { store.clearDisplayAssociation("D"); }, {}},
    };
    for (const Case& associationCase : cases) {
        SCOPED_TRACE(associationCase.description);
        store.setProfiles(associationCase.before);
        // With the old manifest gone, the file read below can only come from the call itself, even
        // where the call changes no entry.
        std::filesystem::remove(store.manifestFile());
        associationCase.call(store);
        std::vector<std::string> after;
        // Entries are compared by position, since every one is named "P"; the call must therefore
        // keep their order too.
        for (const ProfileMetadata& entry : store.profiles.get()) after.push_back(associationsOf(entry));
        EXPECT_EQ(after, associationCase.after);
        // Compares whole entries, so a field missing from the file would show even if the texts
        // above match.
        EXPECT_EQ(ProfileDecoder().decodeManifest(test::readFile(store.manifestFile())).entries, store.profiles.get());
    }
}

// One call gives four notifications, so an observer meets half-changed entries and must cope with
// them. In the first, B has lost the display's UUID but still has its name; in the third, A has
// the UUID but no name yet.
TEST_F(ProfileAssociationTest, EachChangeOfAnAssociationIsObservedOnItsOwn) {
    store.setProfiles({tiedEntry(kTiedA, std::nullopt, std::nullopt), tiedEntry(kTiedB, "D", std::nullopt)});
    std::vector<std::vector<ProfileMetadata>> seen;
    // Observing does not report the current list at once: the first list seen already lacks B's
    // UUID.
    const Subscription watch = store.profiles.observe([&](const auto& entries) { seen.push_back(entries); });
    store.setDisplayAssociation("D", "Studio", kTiedA);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0][1].associatedDisplayUUID);
    EXPECT_TRUE(seen[0][1].associatedDisplayName);
    EXPECT_EQ(seen[2][0].associatedDisplayUUID, "D");
    EXPECT_FALSE(seen[2][0].associatedDisplayName);
}

// Entries 1 and 2 both hold "S", and the earlier one wins. Setting such a list directly is
// possible because setProfiles does not remove double ties.
TEST_F(ProfileAssociationTest, TheProfileOfASpaceIsTheFirstThatHoldsIt) {
    store.setProfiles({tiedEntry(kTiedA, std::nullopt, std::nullopt), tiedEntry(kTiedB, std::nullopt, "S"),
                       tiedEntry(kTiedA, std::nullopt, "S")});
    EXPECT_EQ(store.profileForSpaceKey("S"), store.profiles.get()[1]);
    EXPECT_FALSE(store.profileForSpaceKey("T"));
    // "-" is only how associationsOf prints an absent text; an entry without a Space must not
    // match it as a key.
    EXPECT_FALSE(store.profileForSpaceKey("-"));
}

}  // namespace
}  // namespace vell
