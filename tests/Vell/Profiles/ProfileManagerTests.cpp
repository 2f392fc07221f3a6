/*
 * Drives a profile manager over a temporary folder in virtual time and compares three places that
 * should agree: the observable list in memory, the manifest, and one JSON file per profile named
 * by its id. An edit changes the profile's file first, then the list entry, then the manifest. An
 * error on the file therefore throws while the other two are as they were, whereas an error on the
 * manifest is logged and the change stays in the list. Further tests cover the start: which folder
 * is chosen, how a damaged manifest is read and kept, and which leftovers are cleared away.
 */
#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/FullDiskStandIn.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The expected name of a damaged manifest's copy ends in 20250131T081500Z, which spells this
// instant, so the two have to change together.
const WallInstant kManagerStart = std::chrono::sys_days(std::chrono::year(2025) / 1 / 31) + 8h + 15min;
const UUID kDeskID = *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
// Sorts before the Desk id as text, 0 before 6, so folder listings name the Sofa file first
// although Desk leads the list of profiles.
const UUID kSofaID = *UUID::parse("0E984725-C51C-4BF4-9960-E1C80E27ABA0");

std::vector<std::string> entryNames(const std::vector<ProfileMetadata>& entries) {
    std::vector<std::string> names;
    for (const ProfileMetadata& entry : entries) names.push_back(entry.name);
    return names;
}

// A profile manager over a temporary profiles folder, in virtual time from 2025-01-31T08:15:00Z, with two stored
// profiles: "Desk" (tied to a display, with a hook) and "Sofa".
class ProfileManagerTest : public test::VirtualTimeFixture {
protected:
    ProfileManagerTest() { time.setWallTime(kManagerStart); }

    std::filesystem::path folder() const { return temporary.path() / "Profiles"; }
    std::filesystem::path manifest() const { return folder() / "profiles.json"; }
    // Destroys the manager held so far and builds one that reads the folder anew, as at a start of
    // the application. References from an earlier call dangle afterwards.
    ProfileManager& makeManager() { return manager.emplace(folder()); }

    // Desk is stored at index 0 and Sofa at index 1, and the tests address the entries by these
    // positions.
    ProfileManager& managerWithTwoProfiles() {
        ProfileManager& profiles = makeManager();
        ProfileMetadata desk{.id = kDeskID, .name = "Desk", .createdAt = kManagerStart, .modifiedAt = kManagerStart};
        // The display is set on the list entry alone and not on the profile that goes into the
        // file, so an edit that rebuilt the entry from the file would lose it.
        desk.associatedDisplayUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
        desk.associatedDisplayName = "Studio Display";
        // The entries have to be set on their own, because saving a profile writes its file but
        // adds no entry for it.
        profiles.setProfiles({desk, {.id = kSofaID, .name = "Sofa", .createdAt = kManagerStart,
                                     .modifiedAt = kManagerStart}});
        profiles.saveProfile(storedProfile(kDeskID, "Desk"));
        profiles.saveProfile(storedProfile(kSofaID, "Sofa"));
        logged.sinceLastLook();
        return profiles;
    }

    // Equal arguments give equal profiles, so a test can build a second one and compare it with
    // what was stored.
    static Profile storedProfile(const UUID& id, const std::string& name) {
        Profile profile{.id = id, .name = name, .createdAt = kManagerStart, .modifiedAt = kManagerStart};
        profile.automation = ProfileAutomation{.preHook = HookScript{"/Users/me/pre.scpt", 5, true}, .postHook = {}};
        return profile;
    }

    std::vector<ProfileMetadata> manifestOnDisk() const {
        // Decodes the file itself instead of asking the manager, so a change that stayed in memory
        // is noticed.
        return ProfileDecoder().decodeManifest(test::readFile(manifest())).entries;
    }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder())) names.push_back(entry.path().filename());
        // Directory iteration has no defined order. Copies and temporary files are listed as well,
        // which lets a test notice what an operation left behind.
        std::ranges::sort(names);
        return names;
    }

    // Destroyed in reverse order: the manager goes first, while the log reader and the folder
    // still exist.
    test::TemporaryFolder temporary{"ProfileManagerTest"};
    test::CategoryLogLines logged{"ProfileManager"};
    std::optional<ProfileManager> manager;
};

TEST_F(ProfileManagerTest, AFirstStartMakesTheFolderInApplicationSupportAndStartsEmptySilently) {
    // Set for both rounds, so the fallback below HOME lands in the temporary folder and not with
    // the account that runs the tests.
    const test::ScopedEnvironmentVariable home("HOME", temporary.path().string());
    // The second value is relative, which the XDG base directory rules say to ignore, so the
    // folder then goes below .local/share in HOME.
    for (const std::optional<std::string>& dataHome : {std::optional<std::string>(temporary.path() / "data"),
                                                       std::optional<std::string>("relative/data")}) {
        SCOPED_TRACE(dataHome.value_or("none"));
        const test::ScopedEnvironmentVariable xdg("XDG_DATA_HOME", dataHome);
        // Built without a folder, so the place comes from the environment, and both variables have
        // to be set by now.
        const ProfileManager profiles;
        const std::filesystem::path expected = dataHome->front() == '/'
            ? temporary.path() / "data" / "Vell" / "Profiles" : temporary.path() / ".local" / "share" / "Vell" / "Profiles";
        EXPECT_EQ(profiles.profilesDirectory(), expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected));
        EXPECT_THAT(profiles.profiles.get(), IsEmpty());
        EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
    }
}

TEST_F(ProfileManagerTest, AFolderThatCannotBeMadeIsLoggedAndEveryWriteReportsItsOwnError) {
    // With a regular file as its parent the folder cannot be made whatever the rights of the user,
    // so the failure does not depend on who runs the test.
    test::writeFile(temporary.path() / "blocked", "a file where a folder belongs");
    // The constructor logs the failure and returns, so the application can still start; the error
    // comes back as an exception once a profile is saved.
    ProfileManager& profiles = manager.emplace(temporary.path() / "blocked" / "Profiles");
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre(StartsWith("ERROR Failed to create profiles directory: ")));
    EXPECT_THROW(profiles.saveProfile(storedProfile(kDeskID, "Desk")), std::exception);
}

// A manifest as found on disk, what the manager lists, what it logs, and whether the next save keeps a copy.
TEST_F(ProfileManagerTest, AManifestReadsEntryByEntryAndADamagedOneIsKeptBeforeItIsReplaced) {
    const std::string desk = R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "Desk",
        "createdAt": "2025-01-31T08:15:00Z", "modifiedAt": "2025-01-31T08:15:00Z"})";
    // The half second in the creation date is the point: dates are read in whole seconds, so this
    // entry is refused at createdAt although its other fields are in order.
    const std::string fractional = R"({"id": "0E984725-C51C-4BF4-9960-E1C80E27ABA0", "name": "Sofa",
        "createdAt": "2025-01-31T08:15:00.5Z", "modifiedAt": "2025-01-31T08:15:00Z"})";
    struct Case {
        const char* description;
        std::optional<std::string> manifestText;
        std::vector<std::string> names;
        // Beginnings of the expected lines, one per line logged; what follows them is left open.
        std::vector<std::string> logStarts;
        bool keptAside;
    };
    // With the fractional entry first and Desk second, entry 0 is logged and dropped and Desk is
    // listed. The manifest still counts as damaged, since saving the shortened list over it would
    // lose Sofa for good.
    const std::vector<Case> cases = {
        {"no manifest", std::nullopt, {}, {}, false},
        {"a whole manifest", "[" + desk + "]", {"Desk"}, {}, false},
        {"an entry with fractional seconds costs only itself", "[" + fractional + ", " + desk + "]", {"Desk"},
         {"ERROR Failed to load profiles manifest: entry 0: createdAt: "}, true},
        {"an entry without its creation date", R"([{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "Desk",
            "modifiedAt": "2025-01-31T08:15:00Z"}])", {},
         {"ERROR Failed to load profiles manifest: entry 0: createdAt: key not found"}, true},
        {"an object instead of a list", "{}", {}, {"ERROR Failed to load profiles manifest: type mismatch"}, true},
        {"text that is no JSON", "[{\"id\": ", {}, {"ERROR Failed to load profiles manifest: data corrupted"}, true},
    };
    for (const Case& manifestCase : cases) {
        SCOPED_TRACE(manifestCase.description);
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        if (manifestCase.manifestText) test::writeFile(manifest(), *manifestCase.manifestText);
        ProfileManager& profiles = makeManager();
        EXPECT_EQ(entryNames(profiles.profiles.get()), manifestCase.names);
        std::vector<std::string> lines = logged.sinceLastLook();
        // Stops the test when the counts differ, as the loop indexes both lists with the same
        // number.
        ASSERT_EQ(lines.size(), manifestCase.logStarts.size());
        for (std::size_t index = 0; index < lines.size(); ++index) {
            EXPECT_THAT(lines[index], StartsWith(manifestCase.logStarts[index]));
        }

        // The first save after a damaged read puts the found text aside and then writes the list.
        // The time in the copy's name comes from the virtual clock, which nothing in this test
        // moves.
        profiles.saveManifest();
        const std::filesystem::path copy = folder() / "profiles.json.corrupt-20250131T081500Z";
        EXPECT_EQ(std::filesystem::exists(copy), manifestCase.keptAside);
        if (manifestCase.keptAside) {
            EXPECT_EQ(test::readFile(copy), *manifestCase.manifestText);
        }
        // The new manifest holds the entries that could be read; what was dropped survives in the
        // copy.
        EXPECT_EQ(entryNames(manifestOnDisk()), manifestCase.names);
        // What is on disk now is the manager's own output, so a second save adds no file: the
        // manifest alone makes 1, the manifest and the copy make 2.
        profiles.saveManifest();
        EXPECT_EQ(filesInFolder().size(), manifestCase.keptAside ? 2u : 1u);
        logged.sinceLastLook();
    }
}

TEST_F(ProfileManagerTest, AManifestThatCannotBeWrittenIsLoggedAndTheListKeepsTheChange) {
    ProfileManager& profiles = managerWithTwoProfiles();
    const std::string before = test::readFile(manifest());
    std::filesystem::remove(manifest());
    // Puts a folder with something in it at the manifest's path. A file cannot be moved over it,
    // so the manifest write fails while the profile's own file can still be written.
    test::writeFile(manifest() / "blocker", "");
    // Does not throw: by the time the manifest fails, the profile's file already holds the new
    // name, and the list keeps it too, so the two still agree.
    profiles.renameProfile(kDeskID, "Study");
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre(StartsWith("ERROR Failed to save profiles manifest: ")));
    EXPECT_EQ(entryNames(profiles.profiles.get()), (std::vector<std::string>{"Study", "Sofa"}));
    EXPECT_EQ(profiles.loadProfile(kDeskID).name, "Study");
}

// Each operation over the two stored profiles, five seconds after they were stored: what the list and the
// manifest on disk hold afterwards, and what else the operation left.
TEST_F(ProfileManagerTest, ThePlainEditsChangeTheFileThenTheEntryThenTheManifest) {
    struct Case {
        const char* description;
        std::function<void(ProfileManager&)> operation;
        std::vector<std::string> names;
        // Runs after the common comparisons and may be null where those say enough.
        std::function<void(ProfileManager&)> check;
    };
    const WallInstant later = kManagerStart + 5s;
    const std::vector<Case> cases = {
        {"renaming to the same name still moves the modification forward",
         [](ProfileManager& profiles) { profiles.renameProfile(kDeskID, "Desk"); }, {"Desk", "Sofa"},
         [&](ProfileManager& profiles) {
             // The entry and the file each carry a modification date, and both have to move to the
             // new time, while the creation date, the display and the hooks stay.
             const ProfileMetadata desk = profiles.profiles.get()[0];
             EXPECT_EQ(desk.modifiedAt, later);
             EXPECT_EQ(desk.createdAt, kManagerStart);
             EXPECT_EQ(desk.associatedDisplayName, "Studio Display");
             EXPECT_EQ(profiles.loadProfile(kDeskID).modifiedAt, later);
             EXPECT_TRUE(profiles.loadProfile(kDeskID).automation.has_value());
         }},
        {"renaming to an empty name stores it as it is",
         [](ProfileManager& profiles) { profiles.renameProfile(kSofaID, ""); }, {"Desk", ""},
         [](ProfileManager& profiles) { EXPECT_EQ(profiles.loadProfile(kSofaID).name, ""); }},
        {"a duplicate gets a fresh id, both dates now, the hooks and no associations",
         [](ProfileManager& profiles) { profiles.duplicateProfile(kDeskID, "Sofa"); }, {"Desk", "Sofa", "Sofa"},
         [&](ProfileManager& profiles) {
             // Appended at the end, so index 2 after Desk and Sofa. Its name is one already in
             // use: names may repeat, since the id tells profiles apart.
             const ProfileMetadata copy = profiles.profiles.get()[2];
             EXPECT_NE(copy.id, kDeskID);
             EXPECT_NE(copy.id, kSofaID);
             EXPECT_EQ(copy.createdAt, later);
             EXPECT_EQ(copy.modifiedAt, later);
             // The display and space stay with the original, so one display does not end up tied
             // to two profiles.
             EXPECT_FALSE(copy.associatedDisplayUUID || copy.associatedDisplayName || copy.associatedSpaceKey ||
                          copy.associatedSpaceName);
             EXPECT_EQ(profiles.loadProfile(copy.id).automation, storedProfile(kDeskID, "Desk").automation);
             // Being copied does not count as a change to the original.
             EXPECT_EQ(profiles.profiles.get()[0].modifiedAt, kManagerStart);
         }},
        {"deleting removes the file and the entry, and leaves the active profile",
         [](ProfileManager& profiles) {
             profiles.activeProfileID.set(kDeskID);
             profiles.deleteProfile(kDeskID);
         },
         {"Sofa"},
         [&](ProfileManager& profiles) {
             EXPECT_FALSE(std::filesystem::exists(profiles.profileFile(kDeskID)));
             // Deleting leaves the active id alone, so it can name a profile that is in neither
             // the list nor the folder, and callers have to allow for that.
             EXPECT_EQ(profiles.activeProfileID.get(), kDeskID);
             EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
         }},
        {"deleting a profile whose file went by hand removes its entry anyway",
         [](ProfileManager& profiles) {
             // A file that is already gone counts as deleted. Were it an error, the entry could
             // not be removed through the manager at all.
             std::filesystem::remove(profiles.profileFile(kSofaID));
             profiles.deleteProfile(kSofaID);
         },
         {"Desk"},
         [&](ProfileManager&) {
             EXPECT_THAT(logged.sinceLastLook(),
                         ElementsAre("DEBUG deleteProfile: file already absent for 0E984725-C51C-4BF4-9960-E1C80E27ABA0, "
                                     "removing manifest entry anyway"));
         }},
        {"deleting an id nobody has still writes the manifest",
         [](ProfileManager& profiles) {
             // Removed beforehand so that its return proves a write: the common comparison after
             // the operation reads it from disk.
             std::filesystem::remove(profiles.manifestFile());
             profiles.deleteProfile(*UUID::parse("11111111-2222-4333-8444-555555555555"));
         },
         {"Desk", "Sofa"}, nullptr},
        {"saving a profile without an entry writes its file and the manifest unchanged",
         [](ProfileManager& profiles) {
             // Removed for the same proof of a write. The list is not extended, so the new profile
             // can be loaded by its id but is not listed.
             std::filesystem::remove(profiles.manifestFile());
             profiles.saveProfile(storedProfile(*UUID::parse("11111111-2222-4333-8444-555555555555"), "Loose"));
         },
         {"Desk", "Sofa"},
         [](ProfileManager& profiles) {
             EXPECT_EQ(profiles.loadProfile(*UUID::parse("11111111-2222-4333-8444-555555555555")).name, "Loose");
         }},
        {"saving brings only the entry's modification date up to date",
         [&](ProfileManager& profiles) {
             // The file gets another name while the list is expected to go on saying Desk: saving
             // does not carry a name over, renaming does.
             Profile desk = storedProfile(kDeskID, "Renamed in the file only");
             // Start plus 9 seconds, against a clock at start plus 5, so the check can tell the
             // profile's own date from the time of saving.
             desk.modifiedAt = later + 4s;
             profiles.saveProfile(desk);
         },
         {"Desk", "Sofa"},
         [&](ProfileManager& profiles) {
             EXPECT_EQ(profiles.profiles.get()[0].modifiedAt, later + 4s);
             EXPECT_EQ(profiles.profiles.get()[0].associatedDisplayUUID, "37D8832A-2D66-02CA-B9F7-8F30A301B230");
         }},
    };
    for (const Case& editCase : cases) {
        SCOPED_TRACE(editCase.description);
        std::filesystem::remove_all(folder());
        // Back to the start for storing and five seconds on for the operation, so a date set by
        // the operation cannot be mistaken for a stored one.
        time.setWallTime(kManagerStart);
        ProfileManager& profiles = managerWithTwoProfiles();
        time.setWallTime(later);
        editCase.operation(profiles);
        EXPECT_EQ(entryNames(profiles.profiles.get()), editCase.names);
        // Compares whole entries, dates and associations included, so a manifest with the right
        // names but stale details fails too.
        EXPECT_EQ(manifestOnDisk(), profiles.profiles.get());
        if (editCase.check) editCase.check(profiles);
    }
}

// Each failing operation throws and leaves the list, the manifest and the other files as they were.
TEST_F(ProfileManagerTest, AFileErrorIsThrownBeforeTheManifestIsTouched) {
    struct Case {
        const char* description;
        std::function<void(ProfileManager&)> operation;
    };
    const std::vector<Case> cases = {
        {"renaming a profile whose file is damaged",
         [](ProfileManager& profiles) {
             // Valid JSON whose name is a number, so the file can be read but not decoded.
             test::writeFile(profiles.profileFile(kDeskID), R"({"name": 3})");
             profiles.renameProfile(kDeskID, "Study");
         }},
        {"renaming a profile whose file is gone",
         [](ProfileManager& profiles) {
             std::filesystem::remove(profiles.profileFile(kDeskID));
             profiles.renameProfile(kDeskID, "Study");
         }},
        {"duplicating onto a full disk",
         [](ProfileManager& profiles) {
             // Lives inside the operation, so storing the profiles before it and reading the
             // results after it work as usual.
             const test::FullDiskStandIn fullDisk;
             profiles.duplicateProfile(kDeskID, "Copy");
         }},
        {"saving onto a full disk",
         [](ProfileManager& profiles) {
             const test::FullDiskStandIn fullDisk;
             Profile desk = storedProfile(kDeskID, "Desk");
             // Moved an hour on, so that an entry updated before the file write failed would
             // differ from the list kept for comparison.
             desk.modifiedAt += 1h;
             profiles.saveProfile(desk);
         }},
        {"renaming a profile whose file is a FIFO, never waited on",
         [](ProfileManager& profiles) {
             std::filesystem::remove(profiles.profileFile(kDeskID));
             // Opening a FIFO to read it waits for a writer, so a plain open would hang the test
             // instead of failing it. A failed assertion leaves just this lambda; the operation
             // then ends without an exception, which the caller reports as well.
             ASSERT_EQ(::mkfifo(profiles.profileFile(kDeskID).c_str(), 0600), 0);
             profiles.renameProfile(kDeskID, "Study");
         }},
        {"renaming a profile whose file leads to a device, never read",
         [](ProfileManager& profiles) {
             std::filesystem::remove(profiles.profileFile(kDeskID));
             // Reading this device yields bytes without end. The path is a link, so it is the kind
             // of its target that has to be looked at before reading.
             std::filesystem::create_symlink("/dev/zero", profiles.profileFile(kDeskID));
             profiles.renameProfile(kDeskID, "Study");
         }},
        {"deleting a profile whose file cannot be removed",
         [](ProfileManager& profiles) {
             std::filesystem::remove(profiles.profileFile(kDeskID));
             // A folder with something in it takes the file's place and cannot be removed like a
             // single file, so the deletion fails and the entry has to stay.
             test::writeFile(profiles.profileFile(kDeskID) / "blocker", "");
             profiles.deleteProfile(kDeskID);
         }},
    };
    for (const Case& failureCase : cases) {
        SCOPED_TRACE(failureCase.description);
        std::filesystem::remove_all(folder());
        ProfileManager& profiles = managerWithTwoProfiles();
        const std::vector<ProfileMetadata> listBefore = profiles.profiles.get();
        const std::string manifestBefore = test::readFile(manifest());
        const std::string sofaBefore = test::readFile(profiles.profileFile(kSofaID));
        time.setWallTime(kManagerStart + 5s);
        EXPECT_THROW(failureCase.operation(profiles), std::exception);
        EXPECT_EQ(profiles.profiles.get(), listBefore);
        EXPECT_EQ(test::readFile(manifest()), manifestBefore);
        EXPECT_EQ(test::readFile(profiles.profileFile(kSofaID)), sofaBefore);
        // Looks for leftovers: a temporary file, or a duplicate's file under its fresh id, would
        // have another name. Each name is checked against the allowed ones instead of the whole
        // list, because the Desk file is gone in one of the cases.
        for (const std::string& name : filesInFolder()) {
            EXPECT_THAT(name, ::testing::AnyOf(kDeskID.string() + ".json", kSofaID.string() + ".json", "profiles.json"));
        }
    }
}

// A FIFO in the manifest's place held the application at its start for good.
TEST_F(ProfileManagerTest, AManifestThatIsNoRegularFileIsNeitherWaitedOnNorReplaced) {
    // Made by hand, as no manager has run yet and the FIFO needs its folder.
    std::filesystem::create_directories(folder());
    ASSERT_EQ(::mkfifo(manifest().c_str(), 0600), 0);

    ProfileManager& profiles = makeManager();
    EXPECT_THAT(profiles.profiles.get(), IsEmpty());
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("ERROR Failed to load profiles manifest: cannot read " + manifest().string() +
                            ", a FIFO: Not a regular file"));
    // Unlike a damaged manifest, this one is not put aside and replaced. The FIFO stays in place,
    // and the folder gains neither a copy nor a temporary file.
    profiles.saveManifest();
    EXPECT_TRUE(std::filesystem::is_fifo(manifest()));
    EXPECT_THAT(filesInFolder(), ElementsAre("profiles.json"));
}

// Writes cut short by the end of the process once left their temporary files in the folder for good.
TEST_F(ProfileManagerTest, WhatInterruptedWritesLeftGoesWhenTheManagerStarts) {
    managerWithTwoProfiles();
    // The manager goes first, so the leftovers arrive in a folder that none is using, as after the
    // end of a process.
    manager.reset();
    // Leftovers carry the name of the file being written, then .saving- and a short suffix. One
    // stands for the manifest and one for a profile, and neither holds complete JSON.
    test::writeFile(folder() / "profiles.json.saving-a1B2c3", "[");
    test::writeFile(folder() / (kDeskID.string() + ".json.saving-Z9y8X7"), "{");

    makeManager();
    // The finished files stay, including the Desk file whose own leftover was cleared.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{kSofaID.string() + ".json", kDeskID.string() + ".json",
                                                         "profiles.json"}));
}

TEST_F(ProfileManagerTest, AStoredFileWithoutAnIdKeepsTheIdOfItsName) {
    ProfileManager& profiles = managerWithTwoProfiles();
    // The text has no id and no dates either, and still loads.
    test::writeFile(profiles.profileFile(kSofaID), R"({"name": "Sofa"})");
    EXPECT_EQ(profiles.loadProfile(kSofaID).id, kSofaID);
    // Renaming writes the loaded profile back under its id. Had loading given it a fresh one, a
    // fourth file would show up in the folder.
    profiles.renameProfile(kSofaID, "Couch");
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{kSofaID.string() + ".json", kDeskID.string() + ".json",
                                                         "profiles.json"}));
    // A new manager reads the manifest from disk, so this shows that the new name was written
    // there. The earlier reference must not be used after this point, as its manager is destroyed.
    EXPECT_EQ(entryNames(makeManager().profiles.get()), (std::vector<std::string>{"Desk", "Couch"}));
}

TEST_F(ProfileManagerTest, AnEqualListIsStoredWithoutTellingObservers) {
    ProfileManager& profiles = managerWithTwoProfiles();
    int changes = 0;
    const Subscription watch = profiles.profiles.observe([&](const auto&) { ++changes; });
    // The count is still 0 afterwards, which also shows that observing does not report the current
    // value at once.
    profiles.setProfiles(profiles.profiles.get());
    EXPECT_EQ(changes, 0);
    // One operation gives one notice, although renaming sets both the name and the modification
    // date of the entry.
    profiles.renameProfile(kSofaID, "Couch");
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace vell
