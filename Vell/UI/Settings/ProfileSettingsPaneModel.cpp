/*
 * Holds the pane's state and runs its main flows: applying, previewing, renaming, deleting and
 * reporting errors. A flow is open while its optional has a value and ends when that is reset;
 * after a change the method calls changed, which runs the one callback the pane has set. Applying
 * goes on as a task that owns a share of the model, so it can finish after the pane is gone.
 * Instances come from make, which adds the subscription to Space changes.
 */
#include "Vell/UI/Settings/ProfileSettingsPaneModel.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <QString>

#include <algorithm>
#include <exception>

namespace vell {

namespace {

bool isSpaceSeparator(QChar character) {
    // Counts tabs and Unicode space separators, among them the no-break space. Line breaks are not
    // in that category and stay.
    return character == '\t' || character.category() == QChar::Separator_Space;
}

}  // namespace

std::string trimmedOfSpaces(const std::string& text) {
    // Works on UTF-16 rather than on bytes, since a space such as the no-break space takes several
    // bytes in UTF-8.
    const QString whole = QString::fromStdString(text);
    qsizetype first = 0;
    qsizetype end = whole.size();
    while (first < end && isSpaceSeparator(whole[first])) ++first;
    while (end > first && isSpaceSeparator(whole[end - 1])) --end;
    // For "  My Desk ", of size 10, first stops at 2 and end at 9, which leaves the seven
    // characters "My Desk"; the inner space stays. Text of spaces alone gives an empty string.
    return whole.mid(first, end - first).toStdString();
}

std::shared_ptr<ProfileSettingsPaneModel> ProfileSettingsPaneModel::make(ProfileSettingsPaneDependencies dependencies) {
    std::shared_ptr<ProfileSettingsPaneModel> model(new ProfileSettingsPaneModel(std::move(dependencies)));
    // Subscribes after construction, because the weak pointer needs the finished shared one. The
    // model keeps the subscription itself, so a strong capture here would keep the model alive
    // through its own member.
    model->spaceChanges_ = model->dependencies_.workspace.notifications().sink(
        [weak = std::weak_ptr<ProfileSettingsPaneModel>(model)](const WorkspaceNotification& notification) {
            if (notification.kind != WorkspaceNotificationKind::activeSpaceDidChange) return;
            if (const auto model = weak.lock()) model->activeSpaceDidChange();
        });
    return model;
}

// activeSpace_ is read through the member, as the parameter has been moved from by then. This
// needs dependencies_ to be declared before activeSpace_.
ProfileSettingsPaneModel::ProfileSettingsPaneModel(ProfileSettingsPaneDependencies dependencies)
    : dependencies_(std::move(dependencies)), activeSpace_(dependencies_.activeSpace()) {}

void ProfileSettingsPaneModel::detachFromView() {
    requireMainActor();
    // A task that outlives the pane still calls changed, which does nothing once the callback is
    // null.
    onChange_ = nullptr;
    spaceChanges_.reset();
}

bool ProfileSettingsPaneModel::isActive(const UUID& id) const { return profiles().activeProfileID.get() == id; }

void ProfileSettingsPaneModel::apply(const UUID& id) {
    requireMainActor();
    // One apply runs at a time, and the active profile isn't applied again.
    if (isApplying_ || isActive(id)) return;
    isApplying_ = true;
    // Tells the pane at once, so that its Apply buttons are disabled while the task runs.
    changed();
    startTask(dependencies_.mainLoop, runApply(shared_from_this(), id)).detach();
}

// Holds the model, so that the apply ends as it began whether or not the pane is still shown.
Task<void> ProfileSettingsPaneModel::runApply(std::shared_ptr<ProfileSettingsPaneModel> model, UUID id) {
    ProfileManager& manager = model->profiles();
    std::optional<Profile> profile;
    try {
        profile = manager.loadProfile(id);
    } catch (const std::exception& error) {
        // The profile stays empty, so the steps below are skipped and the method still reaches its
        // end, where isApplying_ is reset.
        model->fail(error.what());
    }
    if (profile) {
        // Read before the new id is set, because applyProfile is given the profile that was active
        // until now.
        const std::optional<UUID> previous = manager.activeProfileID.get();
        manager.activeProfileID.set(id);
        manager.applyProfile(*profile, previous, false);
        // Waiting for the layout keeps isApplying_ true until the items have been dealt with, not
        // just until applyProfile returns.
        if (manager.layoutTask) {
            try {
                co_await manager.layoutTask.value();
            } catch (const std::exception&) {
                // A layout apply cancelled or failed has ended all the same; it reports itself.
            }
        }
    }
    // Reached after success as well as after a caught failure; if it were skipped, apply would
    // refuse further calls.
    model->isApplying_ = false;
    model->changed();
}

void ProfileSettingsPaneModel::preview(const UUID& id) {
    requireMainActor();
    try {
        // When loading throws, nothing is assigned, so an earlier preview stays open behind the
        // error.
        previewedProfile_ = profiles().loadProfile(id);
        changed();
    } catch (const std::exception& error) {
        fail(error.what());
    }
}

void ProfileSettingsPaneModel::closePreview() {
    requireMainActor();
    // With nothing previewed there is no change to announce, which spares the pane a rebuild.
    if (!previewedProfile_) return;
    previewedProfile_.reset();
    changed();
}

std::map<std::string, std::string> ProfileSettingsPaneModel::previewDisplayNames() const {
    requireMainActor();
    std::map<std::string, std::string> names;
    for (const auto& [uuid, display] : dependencies_.sources.settings.displaySettings().knownDisplays()) {
        names.emplace(uuid, display.name);
    }
    return names;
}

void ProfileSettingsPaneModel::beginRename(const ProfileMetadata& entry) {
    requireMainActor();
    // Starting a rename while another is open replaces it and drops its unsaved text.
    editingProfileID_ = entry.id;
    editingName_ = entry.name;
    changed();
}

void ProfileSettingsPaneModel::commitRename() {
    requireMainActor();
    if (!editingProfileID_) return;
    const UUID id = *editingProfileID_;
    const std::string name = trimmedOfSpaces(editingName_);
    // The editor closes whatever the outcome. A blank name leaves the profile's old name, and a
    // failed rename is reported with the editor already gone.
    editingProfileID_.reset();
    if (!name.empty()) {
        try {
            profiles().renameProfile(id, name);
        } catch (const std::exception& error) {
            fail(error.what());
            // fail has already announced the change.
            return;
        }
    }
    changed();
}

void ProfileSettingsPaneModel::requestDelete(const UUID& id) {
    requireMainActor();
    profileToDelete_ = id;
    changed();
}

std::optional<std::string> ProfileSettingsPaneModel::deleteMessage() const {
    requireMainActor();
    if (!profileToDelete_) return std::nullopt;
    const std::optional<std::string> name = profiles().profileName(*profileToDelete_);
    // The profile may have gone since the request, and then there is no message.
    if (!name) return std::nullopt;
    // The second part begins with the question mark, so that it follows the closing quote
    // directly, as in: delete the profile "Work"? This cannot be undone.
    return localized("Are you sure you want to delete the profile ") + "\"" + *name + "\"" +
           localized("? This cannot be undone.");
}

void ProfileSettingsPaneModel::confirmDelete() {
    requireMainActor();
    if (!profileToDelete_) return;
    const UUID id = *profileToDelete_;
    // Cleared before the deletion, so a failure shows the error without bringing the question
    // back.
    profileToDelete_.reset();
    try {
        profiles().deleteProfile(id);
    } catch (const std::exception& error) {
        fail(error.what());
        return;
    }
    // Runs after the deletion has succeeded, so a failed one leaves the active profile in place. A
    // deleted active profile also has its layout apply cancelled, since nothing should go on
    // arranging items for it.
    if (isActive(id)) {
        profiles().activeProfileID.set(std::nullopt);
        dependencies_.sources.itemManager.cancelProfileLayoutApply();
    }
    changed();
}

void ProfileSettingsPaneModel::dismissDelete() {
    requireMainActor();
    profileToDelete_.reset();
    changed();
}

void ProfileSettingsPaneModel::dismissError() {
    requireMainActor();
    errorMessage_.reset();
    showingError_ = false;
    changed();
}

void ProfileSettingsPaneModel::activeSpaceDidChange() {
    requireMainActor();
    // Replaces the stored value that the Space picker and label work from.
    activeSpace_ = dependencies_.activeSpace();
    changed();
}

void ProfileSettingsPaneModel::fail(std::string message) {
    // A newer message replaces one not yet dismissed; there is no queue.
    errorMessage_ = std::move(message);
    showingError_ = true;
    changed();
}

void ProfileSettingsPaneModel::changed() const {
    if (onChange_) onChange_();
}

}  // namespace vell
