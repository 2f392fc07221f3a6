#pragma once

#include "Shared/WindowServer/UUID.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/UI/Settings/ZelBarOptionBindings.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vell {

class ProfileManager;
struct Profile;

// What the Display pane shows and does, without a display: the unapplied slider values (drafts, by display UUID
// text and under "__global__" for the template), the spacing change and the apply-to-all awaiting confirmation,
// the display awaiting removal, the error shown, and the display picked. Every spacing write goes through
// `configurations` with the display settings' committing flag raised around that one write, so the settings
// manager puts the offset in force without asking again; a profile save that fails undoes the write first, then
// shows the error. Lives as long as the pane's view. Main thread only.
class DisplaySettingsPaneModel {
public:
    using DisplayInfo = DisplaySettingsManager::DisplayInfo;

    static constexpr const char* kGlobalDraftKey = "__global__";
    // The sliders' ends and step, and the columns' ends.
    static constexpr double kMinimumSpacing = -16;
    static constexpr double kMaximumSpacing = 16;
    static constexpr double kSpacingStep = 2;
    static constexpr std::int64_t kMinimumColumns = 2;
    static constexpr std::int64_t kMaximumColumns = 10;

    // One spacing change awaiting confirmation, as it was when it was asked for.
    struct PendingSpacingApply {
        std::string displayID;
        std::string displayName;
        double offset = 0;
        bool isActiveDisplay = false;
        std::optional<UUID> activeProfileID;
        // Empty without a profile or without its entry.
        std::string activeProfileName;

        bool operator==(const PendingSpacingApply&) const = default;
    };

    // An apply-to-all awaiting confirmation, as it was when it was asked for.
    struct PendingGlobalApply {
        std::int64_t displayCount = 0;
        std::optional<UUID> activeProfileID;
        std::string activeProfileName;

        bool operator==(const PendingGlobalApply&) const = default;
    };

    // A display's spacing row as it is drawn now.
    struct SpacingRow {
        double saved = 0;
        // The draft, else the saved value.
        double current = 0;
        // The display hosts the menu bar; only then can its spacing change here.
        bool isActive = false;

        bool isChanged() const { return current != saved; }
        bool canApply() const { return isActive && isChanged(); }
        bool canReset() const { return isActive && !(current == 0 && saved == 0); }
    };

    // The badges of a display's row.
    struct Badges {
        bool isCustom = false;
        bool hasNotch = false;
        bool isDisconnected = false;

        bool operator==(const Badges&) const = default;
    };

    struct Dependencies {
        DisplaySettingsManager& displaySettings;
        ProfileManager& profiles;
        // Fills the profile from the live state: every current setting, the display configurations and the
        // appearance; its identity, dates, layout and hooks stay.
        std::function<void(Profile&)> captureCurrentSettings;
    };

    explicit DisplaySettingsPaneModel(Dependencies dependencies);

    DisplaySettingsManager& displaySettings() const { return dependencies_.displaySettings; }

    const std::map<std::string, double>& draftSpacing() const { return draftSpacing_; }
    const std::optional<PendingSpacingApply>& pendingSpacingApply() const { return pendingSpacingApply_; }
    const std::optional<PendingGlobalApply>& pendingGlobalApply() const { return pendingGlobalApply_; }
    const std::optional<DisplayInfo>& pendingDisplayRemoval() const { return pendingDisplayRemoval_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool showingError() const { return showingError_; }
    const std::optional<std::string>& selectedDisplayID() const { return selectedDisplayID_; }

    // Told after each change of the view state.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // The displays and the one shown: the picked one while it is listed, else the first.
    std::optional<DisplayInfo> selectedDisplay() const;
    void selectDisplay(std::string id);
    // None for a connected display without a notch and without settings of its own.
    std::optional<Badges> badges(const DisplayInfo& display) const;

    // The removal: "Remove" opens its confirmation, whose "Remove" forgets the display and, when it was the one
    // picked, picks the new first entry. Closing any alert clears its record.
    void requestRemoval(const DisplayInfo& display);
    void removePendingDisplay();
    void closeRemoval();
    void closeSpacingApply();
    void closeGlobalApply();
    // The error alert's "OK", and its closing.
    void dismissError();

    // The option controls' bindings: a display's read its effective configuration and store, in one write, a copy
    // of it with the one field changed; the template's write the template, which starts no spacing reaction.
    // Columns are kept to 2...10.
    ZelBarOptionBindings optionBindings(const std::string& displayUUID);
    ZelBarOptionBindings globalOptionBindings();

    // The spacing rows.
    bool isActiveMenuBarDisplay(const std::string& displayUUID) const;
    SpacingRow spacingRow(const std::string& displayUUID) const;
    // Reads the draft, else the saved value; writes only the draft.
    ViewBinding<double> spacingBinding(const std::string& displayUUID);
    // The template slider's value: the draft, else the template's offset.
    double globalSpacing() const;
    // Writes the draft and the template at once, clamped; no display and no system spacing changes.
    ViewBinding<double> globalSpacingBinding();
    // Called each time a row is drawn: once the row has been shown, a change of its saved value replaces its
    // draft.
    void followSavedSpacing(const std::string& displayUUID);
    void followSavedGlobalSpacing();

    // "Apply" (the slider's value) and the reset button (0).
    void requestSpacingApply(const DisplayInfo& display, double offset);
    void commitSpacing(double offset, const std::string& displayID);
    void applySpacing(const std::string& displayID, double offset, std::optional<UUID> activeProfileID);
    // The confirmation's buttons.
    bool validatePendingSpacingApply(const PendingSpacingApply& pending);
    void confirmSpacingApplyUpdatingActiveProfile(const PendingSpacingApply& pending);
    void confirmSpacingApplyUpdatingAllProfiles(const PendingSpacingApply& pending);
    void confirmSpacingApplyWithoutProfile(const PendingSpacingApply& pending);
    void discardSpacingDraft(const PendingSpacingApply& pending);

    std::optional<std::string> profileName(const UUID& id) const;
    // Rewrites the profile's file from the live state; throws when it cannot be read, decoded or written.
    void saveCurrentSettingsToProfile(const UUID& id);

    // "Apply to All Displays" and its confirmation's buttons.
    bool hasDisplaysDifferingFromTemplate() const;
    void requestGlobalApply();
    void applyGlobalTemplate(std::optional<UUID> activeProfileID);
    void applyGlobalTemplateUpdatingActiveProfile(const UUID& id);
    void applyGlobalTemplateUpdatingAllProfiles();
    void applyGlobalTemplateWithoutProfile();

private:
    double savedSpacing(const std::string& displayID) const;
    // One write of `configurations` with the committing flag raised around it.
    void writeCommitting(const std::function<void()>& write);
    // Runs the profile save; when it throws, undoes the change and shows the error.
    void saveOrUndo(const std::function<void()>& save, const std::function<void()>& undo);
    void showError(std::string message);
    void follow(const std::string& key, double saved);
    void changed() const;

    Dependencies dependencies_;
    std::map<std::string, double> draftSpacing_;
    // The saved value each shown row last drew.
    std::map<std::string, double> drawnSaved_;
    std::optional<PendingSpacingApply> pendingSpacingApply_;
    std::optional<PendingGlobalApply> pendingGlobalApply_;
    std::optional<DisplayInfo> pendingDisplayRemoval_;
    std::optional<std::string> errorMessage_;
    bool showingError_ = false;
    std::optional<std::string> selectedDisplayID_;
    std::function<void()> onChange_;
};

}  // namespace vell
