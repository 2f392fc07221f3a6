/*
 * Gives the Profiles pane tests a model whose surroundings they can steer and watch. A test writes
 * profiles with store(), may break a file with damage(), then drives the model and reads the
 * outcome from the profile list, the recorded applies and the suggested export names. Applying a
 * profile leaves a record and a timed wait in place of a real layout. The model is built last from
 * the other members and has to go first, since its callbacks reach back into the fixture.
 */
#pragma once

#include "Platform/Concurrency/Sleep.h"
#include "Vell/App/ActiveSpace.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/UI/Settings/ProfileSettingsPaneModel.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell::test {

using namespace std::chrono_literals;

// Wraps the wait in a Task<void> for startTask to run; the duration is taken by value, so the
// suspended coroutine keeps its own copy.
inline Task<void> sleeping(Duration duration) { co_await sleep(duration); }

// The profiles, each apply written down; the layout apply it starts takes `layoutDuration` in virtual time.
class ApplyRecordingProfileManager : public ProfileManager {
public:
    struct Apply {
        std::string name;
        std::optional<UUID> previous;
        bool afterSectionSort = false;
        bool operator==(const Apply&) const = default;
    };

    ApplyRecordingProfileManager(std::filesystem::path folder, UserDefaults& defaults, Executor& loop)
        : ProfileManager(std::move(folder), &defaults), loop_(loop) {}

    // Replaces the base's apply without calling it. Code that waits on layoutTask waits for
    // layoutDuration, 2 s unless the test sets another length before the apply.
    void applyProfile(const Profile& profile, std::optional<UUID> previous, bool afterSectionSort) override {
        applies.push_back({profile.name, previous, afterSectionSort});
        layoutTask = startTask(loop_, sleeping(layoutDuration));
    }

    std::vector<Apply> applies;
    Duration layoutDuration = 2s;

private:
    Executor& loop_;
};

// The Profiles pane's model over profiles in a temporary folder, beside the live settings, appearance and item
// manager of an application state on a simulated MacBook, in virtual time; the file panels answer as the test
// says.
class ProfileSettingsPaneModelTest : public ItemManagerAppTest {
protected:
    // The default locale belongs to the whole process, so the destructor puts the C locale back.
    ProfileSettingsPaneModelTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ProfileSettingsPaneModelTest() override {
        // The model goes while the members it refers to still stand, and settle() runs before they
        // are destroyed.
        model.reset();
        settle();
        QLocale::setDefault(QLocale::c());
    }

    // The list entry and the file are written separately and must agree, so both take the same id,
    // name and dates.
    UUID store(const std::string& name, MenuBarLayoutSnapshot layout = {}) {
        const UUID id = UUID::random();
        Profile profile{.id = id, .name = name, .createdAt = WallClock::now(), .modifiedAt = WallClock::now()};
        profile.menuBarLayout = std::move(layout);
        std::vector<ProfileMetadata> entries = profiles.profiles.get();
        entries.push_back({.id = id, .name = name, .createdAt = profile.createdAt, .modifiedAt = profile.modifiedAt});
        profiles.setProfiles(std::move(entries));
        profiles.saveProfile(profile);
        return id;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> listed;
        for (const ProfileMetadata& entry : profiles.profiles.get()) listed.push_back(entry.name);
        return listed;
    }
    ProfileMetadata entry(const UUID& id) const {
        const std::vector<ProfileMetadata> entries = profiles.profiles.get();
        const auto listed = std::ranges::find(entries, id, &ProfileMetadata::id);
        if (listed == entries.end()) throw std::out_of_range("no entry " + id.string());
        return *listed;
    }
    // Overwrites the file alone; the entry stays listed. The default text is JSON cut off before
    // its closing brace.
    void damage(const UUID& id, const std::string& contents = "{\"name\": 7") {
        writeFile(profiles.profileFile(id), contents);
    }

    TemporaryFolder folder{"ProfilesPane"};
    ApplyRecordingProfileManager profiles{folder.path() / "Profiles", defaults, loop};
    std::optional<std::filesystem::path> exportAnswer;
    std::vector<std::string> exportSuggestions;
    std::optional<std::filesystem::path> importAnswer;
    // The panel callbacks read the answers when called, so a test can set them after the model is
    // made.
    std::shared_ptr<ProfileSettingsPaneModel> model = ProfileSettingsPaneModel::make({
        .profiles = profiles,
        .sources = {managers->settings(), managers->appearanceManager(), manager},
        .screens = platform.screens(),
        .bridging = bridging,
        .workspace = workspace,
        .activeSpace = [this] { return spaceInfo(platform.windowServer(), platform.windowServer().getActiveSpace()); },
        .mainLoop = loop,
        .panels = {.chooseExportFile =
                       [this](const std::string& suggested) {
                           exportSuggestions.push_back(suggested);
                           return exportAnswer;
                       },
                   .chooseImportFile = [this] { return importAnswer; }},
    });
};

}  // namespace vell::test
