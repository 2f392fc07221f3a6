/*
 * Exports profiles to bundle files and imports them again through a ProfileManager that works on a
 * temporary folder, and checks the bundle text itself through ProfileDecoder and ProfileEncoder.
 * The fixture stores two profiles, moves the clock on and empties the log; a test then exports or
 * writes a bundle, runs the import to its end, and compares what the store lists with what lies on
 * disk. List and manifest must agree after an import, even one that stops part way. A refused
 * bundle must leave both untouched, so those tests take a snapshot first.
 */
#include "Platform/Files/OwnedFd.h"
#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/FullDiskStandIn.h"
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

#include <sys/inotify.h>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const WallInstant kExportStart = std::chrono::sys_days(std::chrono::year(2025) / 4 / 1) + 12h;
const UUID kExportedDeskID = *UUID::parse("D0000000-0000-4000-8000-000000000001");
const UUID kExportedSofaID = *UUID::parse("D0000000-0000-4000-8000-000000000002");
const std::string kExportDisplay = "37D8832A-2D66-02CA-B9F7-8F30A301B230";

std::vector<std::string> namesOf(const std::vector<ProfileMetadata>& entries) {
    std::vector<std::string> names;
    for (const ProfileMetadata& entry : entries) names.push_back(entry.name);
    return names;
}

// Two stored profiles over a temporary folder in virtual time: "Desk", tied to the studio display and to a Space,
// with an enabled pre hook, and "Sofa".
class ProfileExportTest : public test::VirtualTimeFixture {
protected:
    // Each profile is stored in two parts: its list entry, which alone carries the display and the
    // Space, and its own file, which carries the hook and the custom names. A test can therefore
    // remove one part and keep the other.
    ProfileExportTest() {
        time.setWallTime(kExportStart);
        ProfileMetadata desk{.id = kExportedDeskID, .name = "Desk", .createdAt = kExportStart, .modifiedAt = kExportStart};
        desk.associatedDisplayUUID = kExportDisplay;
        desk.associatedDisplayName = "Studio Display";
        desk.associatedSpaceKey = "space-3";
        desk.associatedSpaceName = "Desktop 3";
        store.setProfiles({desk, {.id = kExportedSofaID, .name = "Sofa", .createdAt = kExportStart,
                                  .modifiedAt = kExportStart}});
        Profile deskProfile{.id = kExportedDeskID, .name = "Desk", .createdAt = kExportStart, .modifiedAt = kExportStart};
        // The hook starts enabled, so that an import which turns it off can be seen to do so. With
        // no post hook, an imported copy of Desk accounts for one hook in the count that the
        // import returns and logs.
        deskProfile.automation = ProfileAutomation{.preHook = HookScript{"/Users/me/desk.sh", 4, true}, .postHook = {}};
        deskProfile.menuBarLayout.customNames = {{"com.example.mail:Mail", "Post"}};
        store.saveProfile(deskProfile);
        store.saveProfile({.id = kExportedSofaID, .name = "Sofa", .createdAt = kExportStart, .modifiedAt = kExportStart});
        // An hour past the stored dates, so that a date taken from the clock can be told from one
        // carried over.
        time.setWallTime(kExportStart + 1h);
        // Drops whatever set-up logged; a later look would otherwise return it along with the
        // test's own lines.
        logged.sinceLastLook();
    }

    // Lies beside the Profiles folder, not in it, so that writing a bundle does not change what
    // folderContents() returns.
    std::filesystem::path bundleFile() const { return temporary.path() / "bundle.json"; }
    // Gives one "name=contents" text for each file, so that comparing two results shows a file
    // added, removed or changed. The manifest lies in the folder too and is compared with the
    // rest.
    std::vector<std::string> folderContents() const {
        std::vector<std::string> contents;
        for (const auto& file : std::filesystem::directory_iterator(store.profilesDirectory())) {
            contents.push_back(file.path().filename().string() + "=" + test::readFile(file.path()));
        }
        // A directory iterator gives no fixed order, so two readings of the same folder could
        // differ without the sort.
        std::ranges::sort(contents);
        return contents;
    }

    // The order of these members matters: store takes its path from temporary, and members are
    // destroyed in reverse, so the folder outlasts the store that uses it.
    test::TemporaryFolder temporary{"ProfileExportTest"};
    test::CategoryLogLines logged{"ProfileManager"};
    ProfileManager store{temporary.path() / "Profiles"};
};

// Bundles as a file may hold them: whether they read, and what they read as.
TEST(ProfileExportBundleTest, ABundleReadsStrictlyOutsideEachProfileAndLenientlyInside) {
    const std::string profile = R"({"name": "Desk"})";
    struct Case {
        const char* description;
        std::string text;
        std::optional<std::vector<std::string>> names;  // none: unreadable
    };
    // The frame is strict: the version must be an integer, entries a list, and each entry must
    // hold a profile. A key the format does not know, such as extra, is passed over. Inside a
    // profile missing keys take defaults, but a generalSettings object without its required keys
    // makes the whole bundle unreadable, good entries included.
    const std::vector<Case> cases = {
        {"an empty list of entries", R"({"version": 1, "entries": []})", std::vector<std::string>{}},
        {"any integer version", R"({"version": 7, "entries": [{"profile": )" + profile + "}]}",
         std::vector<std::string>{"Desk"}},
        {"an empty profile takes the defaults", R"({"version": 1, "entries": [{"profile": {}}], "extra": 3})",
         std::vector<std::string>{"Untitled"}},
        {"null associations", R"({"version": 1, "entries": [{"profile": {}, "associatedSpaceKey": null}]})",
         std::vector<std::string>{"Untitled"}},
        {"no version", R"({"entries": []})", std::nullopt},
        {"a version as text", R"({"version": "1", "entries": []})", std::nullopt},
        {"a fractional version", R"({"version": 1.5, "entries": []})", std::nullopt},
        {"no entries", R"({"version": 1})", std::nullopt},
        {"entries that are no list", R"({"version": 1, "entries": {}})", std::nullopt},
        {"an entry without profile", R"({"version": 1, "entries": [{"associatedDisplayUUID": "X"}]})", std::nullopt},
        {"an association of another type",
         R"({"version": 1, "entries": [{"profile": {}, "associatedDisplayName": 3}]})", std::nullopt},
        {"one unreadable profile among good ones",
         R"({"version": 1, "entries": [{"profile": {}}, {"profile": {"generalSettings": {}}}]})", std::nullopt},
        {"no object", "[]", std::nullopt},
        {"no JSON", "{\"version\": ", std::nullopt},
    };
    const ProfileDecoder decoder;
    for (const Case& bundleCase : cases) {
        SCOPED_TRACE(bundleCase.description);
        if (!bundleCase.names) {
            EXPECT_THROW(decoder.decodeExportBundle(bundleCase.text), ProfileDecodingError);
            continue;
        }
        std::vector<std::string> names;
        for (const ProfileExportEntry& entry : decoder.decodeExportBundle(bundleCase.text).entries) {
            names.push_back(entry.profile.name);
        }
        EXPECT_EQ(names, *bundleCase.names);
    }
}

TEST(ProfileExportBundleTest, AnEntryIsWrittenWithOnlyTheAssociationsItHas) {
    ProfileExportEntry entry{.profile = {.id = kExportedSofaID, .name = "Sofa", .createdAt = kExportStart,
                                         .modifiedAt = kExportStart}};
    entry.associatedSpaceKey = "space-1";
    const std::string text = ProfileEncoder().encodeExportBundle({.version = 1, .entries = {entry}});
    const nlohmann::json written = nlohmann::json::parse(text);
    EXPECT_EQ(written["version"], 1);
    // The profile and the Space key make two members. Writing the three absent associations as
    // null would give five.
    EXPECT_EQ(written["entries"][0].size(), 2u);
    EXPECT_EQ(written["entries"][0]["associatedSpaceKey"], "space-1");
    EXPECT_EQ(written["entries"][0]["profile"], nlohmann::json::parse(ProfileEncoder().encode(entry.profile)));
    // Parsing loses where a key stood, so the order is checked in the raw text: entries comes
    // before version, as in the alphabet.
    EXPECT_LT(text.find("\"entries\""), text.find("\"version\""));
}

TEST_F(ProfileExportTest, OneProfileTravelsWithItsDisplayOnlyAndAllWithBothAssociations) {
    store.exportProfile(kExportedDeskID, bundleFile());
    const ProfileExportBundle one = ProfileDecoder().decodeExportBundle(test::readFile(bundleFile()));
    EXPECT_EQ(one.version, 1);
    ASSERT_EQ(one.entries.size(), 1u);
    EXPECT_EQ(one.entries[0].profile.name, "Desk");
    EXPECT_EQ(one.entries[0].associatedDisplayUUID, kExportDisplay);
    EXPECT_EQ(one.entries[0].associatedDisplayName, "Studio Display");
    // Desk is tied to space-3 in the list, so the single export itself leaves the Space out; the
    // export of all below carries it.
    EXPECT_FALSE(one.entries[0].associatedSpaceKey || one.entries[0].associatedSpaceName);

    const std::optional<std::string> all = store.exportAllProfiles();
    ASSERT_TRUE(all);
    const ProfileExportBundle both = ProfileDecoder().decodeExportBundle(*all);
    ASSERT_EQ(both.entries.size(), 2u);
    EXPECT_EQ(both.entries[0].associatedSpaceKey, "space-3");
    EXPECT_EQ(both.entries[0].associatedSpaceName, "Desktop 3");
    EXPECT_EQ(both.entries[1].profile.name, "Sofa");
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
}

TEST_F(ProfileExportTest, AProfileWithoutEntryExportsWithoutAssociationsAndAnUnreadableOneWritesNothing) {
    // Empties the list but leaves the profile files, so the export finds Desk by its id on disk
    // and has no entry to take associations from.
    store.setProfiles({});
    store.exportProfile(kExportedDeskID, bundleFile());
    EXPECT_FALSE(ProfileDecoder().decodeExportBundle(test::readFile(bundleFile())).entries[0].associatedDisplayUUID);

    // The bundle of the first export must go, or the check below would find it and say nothing
    // about the failed export.
    std::filesystem::remove(bundleFile());
    test::writeFile(store.profileFile(kExportedSofaID), "[]");
    EXPECT_THROW(store.exportProfile(kExportedSofaID, bundleFile()), ProfileDecodingError);
    EXPECT_FALSE(std::filesystem::exists(bundleFile()));
}

TEST_F(ProfileExportTest, ExportingAllLeavesOutAndLogsEachUnreadableProfile) {
    std::filesystem::remove(store.profileFile(kExportedDeskID));
    const ProfileExportBundle bundle = ProfileDecoder().decodeExportBundle(*store.exportAllProfiles());
    ASSERT_EQ(bundle.entries.size(), 1u);
    EXPECT_EQ(bundle.entries[0].profile.name, "Sofa");
    // Only the start is compared, since the rest of the line is the reason for the failed read.
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre(StartsWith("ERROR exportAllProfiles: skipping D0000000-0000-4000-8000-000000000001, "
                                       "cannot read: ")));

    // An empty list still yields a complete bundle without entries, rather than an empty optional.
    store.setProfiles({});
    EXPECT_EQ(nlohmann::json::parse(*store.exportAllProfiles()),
              nlohmann::json::parse(R"({"version": 1, "entries": []})"));
}

// Exported, then imported twice: each import adds copies under fresh ids with the names kept and both dates now,
// their hooks turned off, and takes the display and Space to its copies; the active profile stays.
TEST_F(ProfileExportTest, ImportedProfilesAreNewTakeTheirAssociationsAndBringTheirHooksTurnedOff) {
    test::writeFile(bundleFile(), *store.exportAllProfiles());
    store.activeProfileID.set(kExportedSofaID);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The rounds import at two and three hours past the start, which is why the last copies
        // are dated three hours past it.
        time.setWallTime(kExportStart + std::chrono::hours(1 + round));
        // The result counts the hooks turned off, not the profiles: two profiles come in each
        // round, and one of them has a hook.
        EXPECT_EQ(run(store.importProfiles(bundleFile())), 1u);
        EXPECT_THAT(logged.sinceLastLook(),
                    ElementsAre("INFO importProfiles: 1 imported hook(s) left disabled until approved"));
    }
    const std::vector<ProfileMetadata> entries = store.profiles.get();
    EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"Desk", "Sofa", "Desk", "Sofa", "Desk", "Sofa"}));
    EXPECT_EQ(ProfileDecoder().decodeManifest(test::readFile(store.manifestFile())).entries, entries);
    // A set keeps one of each id, so equal sizes mean that no copy shares an id with its original
    // or with another copy.
    std::set<UUID> ids;
    for (const ProfileMetadata& entry : entries) ids.insert(entry.id);
    EXPECT_EQ(ids.size(), entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        SCOPED_TRACE(index);
        // Positions 0 and 1 are the originals, 2 and 3 the first import, 4 and 5 the second. The
        // display and the Space move on to the newest copy of Desk, so at the end position 4 alone
        // holds them.
        const bool lastDesk = index == 4;
        EXPECT_EQ(entries[index].associatedDisplayUUID.has_value(), lastDesk);
        EXPECT_EQ(entries[index].associatedSpaceKey.has_value(), lastDesk);
    }
    EXPECT_EQ(entries[4].associatedDisplayName, "Studio Display");
    EXPECT_EQ(entries[4].associatedSpaceName, "Desktop 3");

    const Profile copy = store.loadProfile(entries[4].id);
    EXPECT_EQ(copy.createdAt, kExportStart + 3h);
    EXPECT_EQ(copy.modifiedAt, kExportStart + 3h);
    EXPECT_EQ(copy.automation->preHook, (HookScript{"/Users/me/desk.sh", 4, false}));
    EXPECT_EQ(copy.menuBarLayout.customNames, store.loadProfile(kExportedDeskID).menuBarLayout.customNames);
    // Turning off the copy's hook must not touch the original's.
    EXPECT_TRUE(store.loadProfile(kExportedDeskID).automation->preHook->isEnabled);
    EXPECT_EQ(store.activeProfileID.get(), kExportedSofaID);
}

// A bundle that does not read imports nothing: the folder, the manifest and the list stay as they were.
TEST_F(ProfileExportTest, ABundleThatDoesNotReadImportsNothing) {
    // The second and third bundle begin with a good profile. An import that stored entries as it
    // read them would leave A behind, so the whole text has to be decoded before anything is
    // written.
    const std::vector<std::string> bundles = {
        R"({"entries": [{"profile": {"name": "A"}}]})",
        R"({"version": 1, "entries": [{"profile": {"name": "A"}}, {"associatedDisplayUUID": "X"}]})",
        R"({"version": 1, "entries": [{"profile": {"name": "A"}}, {"profile": {"hotkeys": []}}]})",
    };
    const std::vector<std::string> before = folderContents();
    const std::vector<ProfileMetadata> listed = store.profiles.get();
    for (const std::string& text : bundles) {
        SCOPED_TRACE(text);
        test::writeFile(bundleFile(), text);
        EXPECT_THROW(run(store.importProfiles(bundleFile())), ProfileDecodingError);
        EXPECT_EQ(folderContents(), before);
        EXPECT_EQ(store.profiles.get(), listed);
    }
    // A file that is not there fails as a read error, distinct from the decoding error of a file
    // that opens but does not decode.
    std::filesystem::remove(bundleFile());
    EXPECT_THROW(run(store.importProfiles(bundleFile())), ProfileReadError);
    EXPECT_EQ(folderContents(), before);
}

// The second profile's file cannot be written: the first, already stored, is in the manifest on disk before the
// error goes up.
TEST_F(ProfileExportTest, AnImportStoppedPartWayListsWhatItStoredBeforeTheErrorGoesUp) {
    // Two thousand names make about 73,000 characters, more than four times the 16384 allowed
    // below, so the second profile cannot fit.
    std::string bigLayout;
    for (int name = 0; name < 2000; ++name) {
        bigLayout += (name == 0 ? "" : ", ") + std::string("\"com.example.app:Item-") + std::to_string(name) + "\": \"Name\"";
    }
    // The second profile has the four keys a layout requires, so it decodes without error and the
    // import fails only when its file is written.
    test::writeFile(bundleFile(), R"({"version": 1, "entries": [{"profile": {"name": "First"}},
        {"profile": {"name": "Second", "menuBarLayout": {"savedSectionOrder": {}, "pinnedHiddenBundleIDs": [],
         "pinnedAlwaysHiddenBundleIDs": [], "customNames": {)" + bigLayout + "}}}}]}");
    {
        // Room for the manifest and the first profile, not for the second with its many names.
        const test::FullDiskStandIn fullDisk(16384);
        EXPECT_THROW(run(store.importProfiles(bundleFile())), std::exception);
    }
    EXPECT_EQ(namesOf(ProfileDecoder().decodeManifest(test::readFile(store.manifestFile())).entries),
              (std::vector<std::string>{"Desk", "Sofa", "First"}));
    EXPECT_EQ(namesOf(store.profiles.get()), (std::vector<std::string>{"Desk", "Sofa", "First"}));
}

// How many times a file of the folder was put in place by a rename, as an atomic write puts it.
class RenamesInto {
public:
    // The watch counts from this point on, so the object must be made after set-up has written and
    // before the import under test. The non-blocking flag lets count() stop when no event is left
    // instead of waiting for one.
    RenamesInto(const std::filesystem::path& folder, std::string name)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        EXPECT_GE(::inotify_add_watch(fd_.get(), folder.c_str(), IN_MOVED_TO), 0);
    }
    int count() {
        alignas(inotify_event) char buffer[4096];
        // One read may return several events, and several reads may be needed. The loop ends when
        // read gives -1 on an empty queue.
        for (ssize_t got; (got = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The name is padded with null bytes to fill len, so it is compared as a C string
                // and not by that length. A len of 0 means that the event has no name to look at.
                count_ += event->len > 0 && name_ == event->name;
                // Records vary in length: a header followed by len bytes of name. Stepping by the
                // header alone would land inside the name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        // Events once read are gone from the queue, so the total is kept in the object and a later
        // call adds to it.
        return count_;
    }

private:
    OwnedFd fd_;
    std::string name_;
    int count_ = 0;
};

// Each of the many profiles ties a display, the last two of them one display: the list changes once and the
// manifest is written once, whatever the number of profiles.
TEST_F(ProfileExportTest, AnImportOfManyProfilesChangesTheListOnceAndWritesTheManifestOnce) {
    constexpr int kImported = 200;
    std::string entries;
    for (int index = 0; index < kImported; ++index) {
        // With 200 profiles the indexes run from 0 to 199, and the last takes D198 like the one
        // before it, while the Space keys S0 to S199 all differ.
        const std::string display = index == kImported - 1 ? "D" + std::to_string(kImported - 2) : "D" + std::to_string(index);
        entries += (index == 0 ? "" : ", ") + std::string(R"({"profile": {"name": "P)") + std::to_string(index) +
                   R"("}, "associatedDisplayUUID": ")" + display + R"(", "associatedSpaceKey": "S)" +
                   std::to_string(index) + "\"}";
    }
    test::writeFile(bundleFile(), R"({"version": 1, "entries": [)" + entries + "]}");
    int changes = 0;
    const Subscription watch = store.profiles.observe([&](const std::vector<ProfileMetadata>&) { ++changes; });
    RenamesInto manifestWrites(store.profilesDirectory(), store.manifestFile().filename().string());

    // No hooks were turned off, as none of these profiles has one; the number of profiles shows in
    // the list instead.
    EXPECT_EQ(run(store.importProfiles(bundleFile())), 0u);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(manifestWrites.count(), 1);
    const std::vector<ProfileMetadata> listed = store.profiles.get();
    ASSERT_EQ(listed.size(), 2u + kImported);
    EXPECT_EQ(ProfileDecoder().decodeManifest(test::readFile(store.manifestFile())).entries, listed);
    // Desk and Sofa hold positions 0 and 1, so import i stands at i + 2: position 200 is P198,
    // which lost D198, and position 201 is P199, which took it.
    EXPECT_EQ(listed[2].associatedDisplayUUID, "D0");
    EXPECT_EQ(listed[2].associatedSpaceKey, "S0");
    EXPECT_EQ(listed[kImported].associatedDisplayUUID, std::nullopt) << "the last one took its display";
    EXPECT_EQ(listed[kImported + 1].associatedDisplayUUID, "D" + std::to_string(kImported - 2));
    EXPECT_EQ(listed[kImported + 1].associatedSpaceKey, "S" + std::to_string(kImported - 1));
}

// A file larger than an import takes, one of more profiles than it takes, or a path that names no file: each is
// refused with what the person reads, before anything changes and unread (a FIFO chosen in the panel once held the
// main thread in its read for good, a link to /dev/zero read on until memory ran out). A bundle at the bounds is taken.
TEST_F(ProfileExportTest, ABundleBeyondTheBoundsOrNoFileIsRefusedBeforeAnythingChanges) {
    // Small bounds let short texts go past them. The oversized bundle holds a single profile and
    // the bundle of four profiles is 110 bytes long, so each breaks one bound and not the other.
    store.importBounds = {.maximumBytes = 1024, .maximumProfiles = 3};
    // The padding sits under a key that the decoder passes over, and each x is one byte, so it
    // sets the size of the file without changing the profiles.
    const auto bundleOf = [](int profiles, std::size_t padding = 0) {
        std::string entries;
        for (int index = 0; index < profiles; ++index) entries += std::string(index ? ", " : "") + R"({"profile": {}})";
        return R"({"version": 1, "entries": [)" + entries + "], \"padding\": \"" + std::string(padding, 'x') + "\"}";
    };
    const std::filesystem::path fifo = temporary.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path folder = temporary.path() / "folder.json";
    std::filesystem::create_directory(folder);
    const std::filesystem::path endless = temporary.path() / "endless.json";
    std::filesystem::create_symlink("/dev/zero", endless);
    const struct {
        const char* what;
        std::filesystem::path file;
        std::string contents;
        const char* message;
    } cases[] = {
        {"a file past the size", bundleFile(), bundleOf(1, 1024),
         "\u201Cbundle.json\u201D is larger than the 1024 bytes limit for an import of profiles."},
        {"more profiles than one import takes", bundleFile(), bundleOf(4),
         "\u201Cbundle.json\u201D holds 4 profiles, more than the 3 one import can take."},
        {"a FIFO, which no writer may ever end", fifo, "",
         "\u201Cfifo.json\u201D is not a file that profiles can be imported from."},
        {"a folder", folder, "", "\u201Cfolder.json\u201D is not a file that profiles can be imported from."},
        {"a link to /dev/zero, which reads without end", endless, "",
         "\u201Cendless.json\u201D is not a file that profiles can be imported from."},
    };
    const std::vector<std::string> before = folderContents();
    const std::vector<ProfileMetadata> listed = store.profiles.get();
    for (const auto& [what, file, contents, message] : cases) {
        SCOPED_TRACE(what);
        // Empty contents mark a path prepared above. Writing to it would wait for a reader on the
        // FIFO and fail on the folder.
        if (!contents.empty()) test::writeFile(file, contents);
        try {
            run(store.importProfiles(file));
            ADD_FAILURE() << "imported";
        } catch (const ProfileImportError& error) {
            EXPECT_STREQ(error.what(), message);
        }
        EXPECT_EQ(folderContents(), before);
        EXPECT_EQ(store.profiles.get(), listed);
    }

    // Three empty profiles without padding take 93 bytes, so 931 bytes of padding bring the text
    // to exactly 1024. Both bounds are met at once, and both are inclusive.
    const std::string atTheBounds = bundleOf(3, 1024 - bundleOf(3).size());
    ASSERT_EQ(atTheBounds.size(), 1024u);
    test::writeFile(bundleFile(), atTheBounds);
    run(store.importProfiles(bundleFile()));
    EXPECT_EQ(store.profiles.get().size(), listed.size() + 3);
}

// Thirty million characters of one name, within the size an import takes: the profile is stored, its name cut.
TEST_F(ProfileExportTest, AThirtyMegabyteNameIsStoredCut) {
    test::writeFile(bundleFile(), R"({"version": 1, "entries": [{"profile": {"name": ")" + std::string(30'000'000, 'N') +
                                      R"("}}]})");
    run(store.importProfiles(bundleFile()));
    ASSERT_EQ(store.profiles.get().size(), 3u);
    EXPECT_EQ(store.profiles.get().back().name, std::string(100, 'N'));
    // The manifest repeats the name, so its size shows that the cut reached this file too; the
    // uncut name alone would take 30 million bytes.
    EXPECT_LT(std::filesystem::file_size(store.manifestFile()), 4096u);
    EXPECT_LT(std::filesystem::file_size(store.profileFile(store.profiles.get().back().id)), 65536u);
}

// Names as a file from elsewhere may carry them reach the profile's file and the manifest as one line of at most a
// hundred characters that reads as written.
TEST_F(ProfileExportTest, ImportedNamesAreStoredCleaned) {
    const std::string longName(10000, 'n');
    // The raw literal hands the escapes to the JSON parser as written. In the first name the null
    // goes, the line break becomes a space, and the direction override and the space at the end
    // go, which leaves "WorkHome exe.txt". The third name has nothing left after the cleaning and
    // becomes Untitled.
    test::writeFile(bundleFile(), R"({"version": 1, "entries": [{"profile": {"name": "Work\u0000Home\n\u202Eexe.txt "}},
        {"profile": {"name": ")" + longName + R"("}}, {"profile": {"name": "\u0007\t"}}]})");
    run(store.importProfiles(bundleFile()));
    const std::vector<ProfileMetadata> listed = store.profiles.get();
    ASSERT_EQ(listed.size(), 5u);
    const std::vector<std::string> expected = {"WorkHome exe.txt", std::string(100, 'n'), "Untitled"};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(listed[2 + index].name, expected[index]);
        EXPECT_EQ(store.loadProfile(listed[2 + index].id).name, expected[index]);
    }
    EXPECT_EQ(ProfileDecoder().decodeManifest(test::readFile(store.manifestFile())).entries, listed);
}

}  // namespace
}  // namespace vell
