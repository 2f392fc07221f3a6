#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Settings/ProfileSettingsPaneModel.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace vell {

class EventSystem;
class Popover;
class ZelForm;

// The "Profiles" pane: the stored profiles, the active one marked, each row with its preview, "Apply", the
// "Update" menu and the more-actions menu (or the inline rename editor), then the "Save Current" row and the
// import and export row; while profiles exist, "Auto-Switch" with a picker per display and the Focus Filters
// notice, and "Per-Space Profiles" for the active Space with every Space assignment. The sections are made anew
// from the model and the manifest at each change. The preview opens in a popover below its button, one at a
// time. Main thread only.
class ProfileSettingsPane : public QWidget {
public:
    // `events` carries the preview's popover and must outlive the pane.
    ProfileSettingsPane(ProfileSettingsPaneDependencies dependencies, EventSystem& events, QWidget* parent = nullptr);
    ~ProfileSettingsPane() override;

    ProfileSettingsPaneModel& model() const { return *model_; }
    // The open preview's popover; null while none is open.
    Popover* previewPopover() const { return popover_.get(); }

private:
    // Asks for one rebuild on a later turn of the main loop, however many changes come before it.
    void refresh();
    void clearPlace();
    QWidget* makeProfilesSection();
    QWidget* makeProfileRow(const ProfileMetadata& entry);
    QWidget* makeRenameEditor();
    QWidget* makeSaveCurrentRow();
    QWidget* makeImportExportRow();
    QWidget* makeAutoSwitchSection();
    QWidget* makeDisplayRow(const ProfileSettingsPaneModel::DisplayInfo& display);
    QWidget* makePerSpaceSection();
    void showPreview();
    void presentError();
    void presentDeleteConfirmation();

    const std::shared_ptr<ProfileSettingsPaneModel> model_;
    EventSystem& events_;
    ZelForm* form_ = nullptr;
    QVBoxLayout* place_ = nullptr;
    // A row's own button (apply, delete, rename) may be what asks for a refresh.
    ViewUpdateAfterHandling refreshing_{*this, [this] { refresh(); }};
    SubscriptionSet observations_;
    std::map<UUID, QPushButton*> previewButtons_;
    std::unique_ptr<Popover> popover_;
    std::optional<UUID> popoverProfileID_;
    bool isErrorShown_ = false;
    bool isDeleteShown_ = false;
};

}  // namespace vell
