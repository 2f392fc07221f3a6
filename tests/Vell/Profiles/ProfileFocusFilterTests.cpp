/*
 * Checks what a Focus filter offers, records and shows for menu bar profiles, against a manifest
 * in a temporary home and fresh standard defaults. The manifest tests write JSON text, then ask
 * either the entity query, which reads the file at each call, or the mode store, whose names are
 * cached by the file's date. The request travels separately: performing a filter stores a profile
 * id in the defaults or removes it, then posts a notification, and the recording centre captures
 * the defaults at that moment so that the order of the two can be checked.
 */
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Vell/Profiles/FocusFilter/ProfileEntityQuery.h"
#include "Vell/Profiles/FocusFilter/VellFocusFilter.h"
#include "Vell/Profiles/FocusFilter/VellFocusModeStore.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryHome.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Both texts are well-formed UUIDs. The second has letters in upper case, so that its lower-case
// spelling can test exact comparison.
constexpr char kHomeText[] = "11111111-2222-3333-4444-555555555555";
constexpr char kWorkText[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr std::string_view kRequestKey = "FocusFilterRequestedProfileID";

// Joins the text without escaping, so a quote or a backslash in the id or the name would break the
// JSON.
std::string manifestEntry(std::string_view id, std::string_view name) {
    return "{\"id\":\"" + std::string(id) + "\",\"name\":\"" + std::string(name) +
           "\",\"createdAt\":\"2026-01-02T03:04:05Z\",\"modifiedAt\":\"2026-01-02T03:04:05Z\"}";
}

const std::string kHomeAndWork = "[" + manifestEntry(kHomeText, "Home") + "," + manifestEntry(kWorkText, "Work") + "]";

// Each post with the request the settings held as it was posted.
class RecordingDistributedCenter final : public DistributedNotificationCenter {
public:
    // Keeps a reference: the defaults must outlive the centre and be the same ones the filter
    // writes to, or the recorded requests say nothing.
    explicit RecordingDistributedCenter(UserDefaults& store) : store_(store) {}

    struct Post {
        std::string name;
        PlistDictionary userInfo;
        std::optional<std::string> requestWhenPosted;
        bool operator==(const Post&) const = default;
    };

    bool post(const std::string& name, const PlistDictionary& userInfo) override {
        // The request is read inside the call, not after it. A filter that posted first and stored
        // later would leave the previous request here and fail the comparison.
        posts.push_back({name, userInfo, store_.stringValue(kRequestKey)});
        return true;
    }
    Publisher<Notification> notifications(std::string) override { return heard_.publisher(); }

    std::vector<Post> posts;

private:
    UserDefaults& store_;
    PassthroughSubject<Notification> heard_;
};

// A manifest in the person's application-support folder of a temporary home. The names' cache is shared by the
// process and keyed by the file's modification date alone, so every write gives the file a date no other write
// of the run gave it, unless a test keeps one on purpose.
class FocusFilterManifestTest : public ::testing::Test {
protected:
    static void writeManifest(const std::string& text) {
        writeFile(text);
        // Shared by the tests of the process and moved on one second per write, so two quick
        // writes differ even where file times are coarse. Starting 1000 hours back keeps these
        // dates away from those the clock gives to a plain write.
        static auto nextDate = std::filesystem::file_time_type::clock::now() - 1000h;
        nextDate += 1s;
        std::filesystem::last_write_time(VellFocusModeStore::manifestURL(), nextDate);
    }
    static void writeManifestKeepingDate(const std::string& text) {
        // Taken before the text is replaced, since writing moves the date. The file must exist
        // already, or asking for its date throws.
        const auto date = std::filesystem::last_write_time(VellFocusModeStore::manifestURL());
        writeFile(text);
        std::filesystem::last_write_time(VellFocusModeStore::manifestURL(), date);
    }
    static void writeFile(const std::string& text) {
        const std::filesystem::path manifest = VellFocusModeStore::manifestURL();
        std::filesystem::create_directories(manifest.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on its
        // way out before a caller sets the date; a later flush would move it again.
        std::ofstream(manifest, std::ios::binary | std::ios::trunc) << text;
    }
    static std::vector<std::string> namesOf(const std::vector<ProfileEntity>& entities) {
        std::vector<std::string> names;
        for (const ProfileEntity& entity : entities) names.push_back(entity.name);
        return names;
    }

    // Members are built in this order: the temporary home stands before the defaults are made and
    // outlasts them, and the reference comes after the object it is taken from.
    test::TemporaryHome home{"focus-filter"};
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& store = standardDefaults.defaults();
};

TEST_F(FocusFilterManifestTest, TheFilterOffersEveryProfileOfAManifestThatReadsWholeAndNoneOtherwise) {
    // An absent text leaves no manifest at all, while a present one is written as it stands. One
    // bad entry costs the whole list here: in the case without dates the Home entry is complete,
    // and still nothing is offered.
    const struct {
        const char* manifest;
        std::optional<std::string> text;
        std::vector<std::string> offered;
    } cases[] = {
        {"missing", std::nullopt, {}},
        {"empty file", "", {}},
        {"no JSON", "[{", {}},
        {"no list", "{}", {}},
        {"one entry without its dates", "[" + manifestEntry(kHomeText, "Home") + ",{\"id\":\"" + kWorkText + "\",\"name\":\"Work\"}]", {}},
        {"an id that is no UUID", "[" + manifestEntry("home", "Home") + "]", {}},
        {"nested too deep", std::string(100, '[') + std::string(100, ']'), {}},
        {"two profiles", kHomeAndWork, {"Home", "Work"}},
        {"one id twice", "[" + manifestEntry(kWorkText, "Work") + "," + manifestEntry(kWorkText, "Work again") + "]",
         {"Work", "Work again"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.manifest);
        std::filesystem::remove(VellFocusModeStore::manifestURL());
        if (testCase.text) writeManifest(*testCase.text);
        EXPECT_EQ(namesOf(ProfileEntityQuery::suggestedEntities()), testCase.offered);
    }
}

TEST_F(FocusFilterManifestTest, EachQueryReadsTheManifestAnew) {
    writeManifest("[" + manifestEntry(kHomeText, "Home") + "]");
    EXPECT_THAT(ProfileEntityQuery::suggestedEntities(), ElementsAre(ProfileEntity{kHomeText, "Home"}));
    // New content under the old date: a query answered from names cached by date would still give
    // Home.
    writeManifestKeepingDate("[" + manifestEntry(kWorkText, "Work") + "]");
    EXPECT_THAT(ProfileEntityQuery::suggestedEntities(), ElementsAre(ProfileEntity{kWorkText, "Work"}));
}

TEST_F(FocusFilterManifestTest, EntitiesForIdsAnswerEachMatchOnceInManifestOrderComparingExactly) {
    writeManifest(kHomeAndWork);
    // Work is asked for first and again last, yet two entities come back with Home in front: the
    // manifest sets the order, and repeated ids add nothing.
    EXPECT_THAT(ProfileEntityQuery::entities({kWorkText, kHomeText, kWorkText}),
                ElementsAre(ProfileEntity{kHomeText, "Home"}, ProfileEntity{kWorkText, "Work"}));
    // The Work id in lower case, equal as a UUID but not as text.
    EXPECT_THAT(ProfileEntityQuery::entities({"6f9619ff-8b86-d011-b42d-00c04fc964ff"}), IsEmpty());
    EXPECT_THAT(ProfileEntityQuery::entities({}), IsEmpty());
}

TEST_F(FocusFilterManifestTest, TheRequestedNameFollowsTheManifestByItsModificationDate) {
    // The steps build on one another: each starts from the request and the cached names the one
    // before it left, so their order matters.
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), std::nullopt) << "nothing requested";
    store.set(kRequestKey, std::string());
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), std::nullopt) << "an empty request";

    store.set(kRequestKey, std::string(kWorkText));
    std::filesystem::remove(VellFocusModeStore::manifestURL());
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), kWorkText) << "no manifest: the id itself";
    writeManifest(kHomeAndWork);
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), "Work");
    writeManifestKeepingDate("[" + manifestEntry(kWorkText, "Renamed") + "]");
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), "Work") << "the same date keeps the cached names";
    writeManifest("[" + manifestEntry(kWorkText, "First") + "," + manifestEntry(kWorkText, "Second") + "]");
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), "First") << "the first of one id names it";
    writeManifest("[" + manifestEntry(kHomeText, "Home") + "]");
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), kWorkText) << "a deleted profile: the id itself";
    writeManifest("not a manifest");
    EXPECT_EQ(VellFocusModeStore::requestedProfileName(), kWorkText) << "a corrupt manifest: the id itself";
    // The manifest before the corrupt one held Home, so no answer here shows that the old names
    // were dropped and not kept as a fallback. This lookup reports a missing name as such, where
    // the requested name falls back to the id.
    EXPECT_EQ(VellFocusModeStore::profileName(kHomeText), std::nullopt);
}

TEST_F(FocusFilterManifestTest, PerformingRecordsTheRequestBeforeTellingTheApplication) {
    RecordingDistributedCenter notices(store);
    VellFocusFilter{}.perform(store, notices);
    VellFocusFilter{ProfileEntity{kWorkText, "Work"}}.perform(store, notices);
    EXPECT_EQ(store.stringValue(kRequestKey), kWorkText);
    // An id that is no UUID counts as no profile: the request stored one step earlier is removed
    // and a deactivation is posted.
    VellFocusFilter{ProfileEntity{"work", "Work"}}.perform(store, notices);
    EXPECT_EQ(store.stringValue(kRequestKey), std::nullopt);
    // The last field of each post is the request at that moment: none, the Work id, none. The
    // third is empty although the id was stored just before, so the removal came ahead of the
    // post.
    EXPECT_THAT(notices.posts,
                ElementsAre(RecordingDistributedCenter::Post{"com.dravik.Vell.focusFilterDeactivated", {}, std::nullopt},
                            RecordingDistributedCenter::Post{"com.dravik.Vell.focusFilterActivated",
                                                             {{"profileID", std::string(kWorkText)}},
                                                             kWorkText},
                            RecordingDistributedCenter::Post{"com.dravik.Vell.focusFilterDeactivated", {}, std::nullopt}));
}

TEST(FocusFilterPresentation, TheFilterShowsItsProfileOrThatNoneIsSelected) {
    EXPECT_EQ(VellFocusFilter::title, "Set Menu Bar Profile");
    EXPECT_EQ(VellFocusFilter::description, "Apply a Vell menu bar profile when this Focus activates.");
    EXPECT_EQ(VellFocusFilter::categoryName, "Profiles");
    EXPECT_EQ(ProfileEntity::typeDisplayRepresentation, "Menu Bar Profile");
    EXPECT_EQ(VellFocusFilter{}.displayRepresentation(),
              (VellFocusFilter::DisplayRepresentation{"Set Menu Bar Profile", "No profile selected"}));
    // The name comes from the entity the filter holds; this test writes no manifest to look it up
    // in.
    EXPECT_EQ((VellFocusFilter{ProfileEntity{kWorkText, "Work"}}.displayRepresentation().subtitle), "Profile: Work");
}

}  // namespace
}  // namespace vell
