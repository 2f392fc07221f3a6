#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/ManagedSpace.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/Profiles/Profile.h"
#include "Vell/Profiles/ProfileCaptureSources.h"
#include "Vell/UI/Settings/ProfileFilePanels.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class ProfileManager;
class Screens;
class Workspace;

// What the Profiles pane works with, all of which outlives it and any apply it starts.
struct ProfileSettingsPaneDependencies {
    ProfileManager& profiles;
    // The live state profiles are made from; its settings also know the displays seen before.
    ProfileCaptureSources sources;
    Screens& screens;
    Bridging bridging;
    Workspace& workspace;
    // The active Space as the application keeps it, read when the pane is made and at each change of Space.
    std::function<SpaceInfo()> activeSpace;
    // Runs the apply task: the main loop.
    Executor& mainLoop;
    ProfileFilePanels panels;
};

// How one stored profile is brought up to date from the live state.
enum class ProfileUpdateMode { all = 0, layoutOnly = 1, configurationOnly = 2 };

// The Profiles pane's state and what its controls do, all through the profile manager: applying a profile (in a
// task of its own that outlives the pane), previewing one, updating, renaming, duplicating, exporting and deleting
// one, saving the live state as a new one, importing and exporting all, and tying profiles to displays and to the
// active Space. Every failure sets the error message, then shows the "Error" alert. Rows are drawn from the
// manifest alone; a profile's file is read only to apply, preview, update or export it. Main thread only.
//
// Typical use:
//     auto model = ProfileSettingsPaneModel::make(dependencies);
//     model->setOnChange([view] { view->update(); });
//     model->apply(id);
class ProfileSettingsPaneModel : public std::enable_shared_from_this<ProfileSettingsPaneModel> {
public:
    // A display a profile can be tied to: a connected screen, or one a profile names while it is not connected.
    struct DisplayInfo {
        std::string id;  // the display's UUID text
        std::string name;
        bool hasNotch = false;
        bool isConnected = false;

        bool operator==(const DisplayInfo&) const = default;
    };

    // Starts following the active Space.
    static std::shared_ptr<ProfileSettingsPaneModel> make(ProfileSettingsPaneDependencies dependencies);
    ProfileSettingsPaneModel(const ProfileSettingsPaneModel&) = delete;
    ProfileSettingsPaneModel& operator=(const ProfileSettingsPaneModel&) = delete;

    // Told after every change of the model's own state; the profiles' lists are observed on the manager.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    // The pane has gone: nothing more is told, and the active Space is no longer followed. An apply under way
    // finishes.
    void detachFromView();

    const ProfileSettingsPaneDependencies& dependencies() const { return dependencies_; }
    ProfileManager& profiles() const { return dependencies_.profiles; }
    bool isActive(const UUID& id) const;
    bool isApplying() const { return isApplying_; }
    const std::optional<UUID>& editingProfileID() const { return editingProfileID_; }
    const std::string& editingName() const { return editingName_; }
    void setEditingName(std::string name) { editingName_ = std::move(name); }
    const std::optional<UUID>& profileToDelete() const { return profileToDelete_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool showingError() const { return showingError_; }
    const std::optional<Profile>& previewedProfile() const { return previewedProfile_; }
    const SpaceInfo& activeSpace() const { return activeSpace_; }
    const std::string& newProfileName() const { return newProfileName_; }
    // The field's text as the person types it; the pane's controls follow it themselves.
    void setNewProfileName(std::string name) { newProfileName_ = std::move(name); }

    // Marks the profile active and applies it, with the profile active before as the previous one, in a task that
    // ends once the layout apply it started has; a file that does not read leaves the mark and shows the error.
    // No second apply while one runs, nor of the active profile.
    void apply(const UUID& id);
    // Reads the profile's file for the preview; the error alert when it does not read.
    void preview(const UUID& id);
    void closePreview();
    // The known displays' names, by UUID text, for the preview.
    std::map<std::string, std::string> previewDisplayNames() const;

    // The inline editor: opens on the row with its name; a commit trims blanks and tabs (not line breaks), renames
    // unless nothing is left, and always closes it.
    void beginRename(const ProfileMetadata& entry);
    void commitRename();

    // The confirmation: asked, its message (none once the profile has left the list), confirmed or dismissed.
    // Deleting the active profile also clears the mark and cancels its layout apply.
    void requestDelete(const UUID& id);
    std::optional<std::string> deleteMessage() const;
    void confirmDelete();
    void dismissDelete();

    void dismissError();
    // The active Space read anew.
    void activeSpaceDidChange();

    // The row menus and the rows below the list (ProfileSettingsPaneModel+Actions.cpp).
    //
    // Configuration only keeps the stored layout and hooks.
    void updateProfile(const UUID& id, ProfileUpdateMode mode);
    // Every profile's configuration, going on past failures, which are counted in one message at the end.
    void updateConfigurationOnAllProfiles();
    // A copy named after the entry ("Profile" once it has left the list) and "Copy", at the end of the list.
    void duplicate(const UUID& id);
    // The panel's suggestion for the entry's file: its name with every "/" as "-", and ".json".
    static std::string exportFileName(const std::string& profileName);
    void exportProfile(const ProfileMetadata& entry);
    // Whether the name, without blanks and tabs around it, has anything left.
    bool canSaveCurrent() const;
    // A new profile of the live state under the trimmed name, made active without applying anything; the field
    // is emptied, or keeps its text after a failure.
    void saveCurrent();
    // Imports the chosen file in a task of its own that outlives the pane (the profiles' files are read and written
    // on a worker thread meanwhile); a failure shows its error once it ends. No second import while one runs.
    void importProfiles();
    // Every profile into one file; those whose files do not read are counted in a message once it is written.
    void exportAllProfiles();

    // The two assignment sections (ProfileSettingsPaneModel+Assignments.cpp). Selections are a profile's UUID
    // text, or "" for none; a value that is not a UUID counts as none. Nothing is applied.
    //
    // The connected screens in the system's order, then each display a profile names that is not connected.
    std::vector<DisplayInfo> displays() const;
    std::string displaySelection(const std::string& displayID) const;
    void selectDisplayProfile(const DisplayInfo& display, const std::string& value);
    // The managed Space of the active Space; none while the window server does not list it yet.
    std::optional<ManagedSpace> activeManagedSpace() const;
    std::string activeSpaceLabel() const;
    std::string spaceSelection() const;
    void selectSpaceProfile(const std::string& value);
    // The entries tied to a Space, in list order, and the label each shows: its stored name, else "Space".
    std::vector<ProfileMetadata> spaceAssignments() const;
    static std::string spaceAssignmentLabel(const ProfileMetadata& entry);
    void removeSpaceAssignment(const UUID& id);
    // The Focus pane of System Settings.
    void openFocusSettings();

private:
    explicit ProfileSettingsPaneModel(ProfileSettingsPaneDependencies dependencies);

    static Task<void> runApply(std::shared_ptr<ProfileSettingsPaneModel> model, UUID id);
    static Task<void> runImport(std::shared_ptr<ProfileSettingsPaneModel> model, std::filesystem::path file);
    // Reads, captures the live configuration into and stores the profile, its layout kept.
    void updateConfiguration(const UUID& id);
    void fail(std::string message);
    void changed() const;

    const ProfileSettingsPaneDependencies dependencies_;
    std::string newProfileName_;
    bool isApplying_ = false;
    bool isImporting_ = false;
    std::optional<UUID> editingProfileID_;
    std::string editingName_;
    std::optional<UUID> profileToDelete_;
    std::optional<std::string> errorMessage_;
    bool showingError_ = false;
    std::optional<Profile> previewedProfile_;
    SpaceInfo activeSpace_;
    std::optional<Subscription> spaceChanges_;
    std::function<void()> onChange_;
};

// The text without blanks, tabs and the other space separators at either end; line breaks stay.
std::string trimmedOfSpaces(const std::string& text);

}  // namespace vell
