/*
 * Carries out what the pane's buttons do to stored profiles: update, duplicate, save, import and
 * export. The work goes to ProfileManager on the main actor, and exceptions from these operations
 * become a message through fail, which the pane shows as an alert. A file panel that yields no
 * file ends the action quietly. The import alone goes on as a task after its method returns, with
 * isImporting_ holding off a second one.
 */
#include "Vell/UI/Settings/ProfileSettingsPaneModel.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/UI/Kit/SettingsTexts.h"

#include <algorithm>
#include <exception>

namespace vell {

void ProfileSettingsPaneModel::updateProfile(const UUID& id, ProfileUpdateMode mode) {
    requireMainActor();
    try {
        // Layout alone needs just the item manager, the full update takes all sources, and
        // configuration alone goes through updateConfiguration.
        switch (mode) {
            case ProfileUpdateMode::all: profiles().updateProfileFromCurrentState(id, dependencies_.sources); break;
            case ProfileUpdateMode::layoutOnly:
                profiles().refreshProfileLayout(id, dependencies_.sources.itemManager);
                break;
            case ProfileUpdateMode::configurationOnly: updateConfiguration(id); break;
        }
    } catch (const std::exception& error) {
        fail(error.what());
    }
}

// Lets exceptions through on purpose for its two callers: updateProfile shows the message, while
// the update of all profiles counts it.
void ProfileSettingsPaneModel::updateConfiguration(const UUID& id) {
    // Starting from the stored profile keeps the parts that the capture doesn't touch.
    Profile profile = profiles().loadProfile(id);
    profiles().captureCurrentSettings(profile, dependencies_.sources.settings, dependencies_.sources.appearance);
    profile.modifiedAt = WallClock::now();
    profiles().saveProfile(profile);
}

void ProfileSettingsPaneModel::updateConfigurationOnAllProfiles() {
    requireMainActor();
    std::int64_t failures = 0;
    for (const ProfileMetadata& entry : profiles().profiles.get()) {
        try {
            updateConfiguration(entry.id);
        } catch (const std::exception&) {
            // A failing profile doesn't stop the others. With five profiles of which two fail,
            // three are updated and a single message names the number 2.
            ++failures;
        }
    }
    if (failures > 0) fail(formatLocalized(localized("Failed to update configuration on [%lld profiles]."), failures));
}

void ProfileSettingsPaneModel::duplicate(const UUID& id) {
    requireMainActor();
    const std::string base = profiles().profileName(id).value_or(localized("Profile"));
    try {
        // A profile named "Work" is passed on as "Work Copy" in English.
        profiles().duplicateProfile(id, base + " " + localized("Copy"));
    } catch (const std::exception& error) {
        fail(error.what());
    }
}

std::string ProfileSettingsPaneModel::exportFileName(const std::string& profileName) {
    std::string name = profileName;
    // A slash would be read as a folder separator in a path, so "Home/Office" becomes
    // "Home-Office.json".
    std::ranges::replace(name, '/', '-');
    return name + ".json";
}

void ProfileSettingsPaneModel::exportProfile(const ProfileMetadata& entry) {
    requireMainActor();
    const std::optional<std::filesystem::path> file = dependencies_.panels.chooseExportFile(exportFileName(entry.name));
    if (!file) return;
    try {
        profiles().exportProfile(entry.id, *file);
    } catch (const std::exception& error) {
        fail(error.what());
    }
}

// Trims just as saveCurrent does, so the button is enabled exactly when saving would go ahead.
bool ProfileSettingsPaneModel::canSaveCurrent() const { return !trimmedOfSpaces(newProfileName_).empty(); }

void ProfileSettingsPaneModel::saveCurrent() {
    requireMainActor();
    const std::string name = trimmedOfSpaces(newProfileName_);
    if (name.empty()) return;
    try {
        profiles().createProfile(name, dependencies_.sources);
    } catch (const std::exception& error) {
        fail(error.what());
        // Leaves before the name is cleared, so the person can try again without typing it anew.
        return;
    }
    const std::vector<ProfileMetadata> entries = profiles().profiles.get();
    // Takes the last entry as the profile just created, so this depends on createProfile adding
    // new entries at the end of the list.
    profiles().activeProfileID.set(entries.empty() ? std::nullopt : std::optional<UUID>(entries.back().id));
    newProfileName_.clear();
    changed();
}

void ProfileSettingsPaneModel::importProfiles() {
    requireMainActor();
    if (isImporting_) return;
    const std::optional<std::filesystem::path> file = dependencies_.panels.chooseImportFile();
    if (!file) return;
    // Set once a file has been chosen, so a cancelled panel doesn't block the next import.
    isImporting_ = true;
    // No handle is kept; the task's shared pointer keeps the model alive until the import ends.
    startTask(dependencies_.mainLoop, runImport(shared_from_this(), *file)).detach();
}

// Holds the model, so that the import ends as it began whether or not the pane is still shown.
Task<void> ProfileSettingsPaneModel::runImport(std::shared_ptr<ProfileSettingsPaneModel> model,
                                               std::filesystem::path file) {
    // The message is kept until after the handlers, so that isImporting_ is already false when
    // fail notifies the pane.
    std::optional<std::string> failure;
    try {
        co_await model->profiles().importProfiles(std::move(file));
    } catch (const OwnerGoneError&) {
        // The profiles went with the application; nothing is left to tell.
    } catch (const std::exception& error) {
        failure = error.what();
    }
    model->isImporting_ = false;
    if (failure) model->fail(std::move(*failure));
}

// A backup that lacks profiles says so, once the file holds those that could be read.
void ProfileSettingsPaneModel::exportAllProfiles() {
    requireMainActor();
    const std::size_t listed = profiles().profiles.get().size();
    // The text is encoded before the panel opens, so a failure is reported without first asking
    // for a place to save.
    const std::optional<std::string> text = profiles().exportAllProfiles();
    if (!text) {
        fail(localized("Failed to encode profiles for export."));
        return;
    }
    const std::optional<std::filesystem::path> file =
        dependencies_.panels.chooseExportFile(settingsAppName() + " Profiles.json");
    if (!file) return;
    std::size_t exported = 0;
    try {
        replaceFileAtomically(*file, *text);
        // Decodes the text just written to count the profiles it really holds, rather than
        // trusting the list.
        exported = profiles().decoder().decodeExportBundle(*text).entries.size();
    } catch (const std::exception& error) {
        fail(error.what());
        return;
    }
    // With five listed and four in the file, the message reports 1. The comparison also guards the
    // subtraction, which is unsigned and would wrap if the file held more than were listed.
    if (exported < listed) {
        fail(formatLocalized(localized("Failed to export [%lld profiles]."), static_cast<std::int64_t>(listed - exported)));
    }
}

}  // namespace vell
