/*
 * Keeps the pane in step with its model by rebuilding its sections instead of patching them.
 * Controls change the model, the model or the observed profile values ask refreshing_ for an
 * update, and refresh then replaces the sections and brings the popover and the alerts in line
 * with the model's state. The popover is anchored to a button from the newest build, so the
 * preview step comes after the sections. Sheets and the popover report back through guarded
 * pointers, because the pane may be gone by then.
 */
#include "Vell/UI/Settings/ProfileSettingsPane.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Popover.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Settings/ProfilePreviewView.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kPreviewIconsPerSection = 12;

}  // namespace

ProfileSettingsPane::ProfileSettingsPane(ProfileSettingsPaneDependencies dependencies, EventSystem& events,
                                         QWidget* parent)
    : QWidget(parent), model_(ProfileSettingsPaneModel::make(std::move(dependencies))), events_(events) {
    setObjectName("profilesPane");
    form_ = new ZelForm;
    // The form holds this one lasting widget. Sections come and go inside its layout, so a refresh
    // doesn't touch the form itself.
    auto* place = new QWidget;
    place->setObjectName("profilesPanePlace");
    place_ = new QVBoxLayout(place);
    place_->setContentsMargins(0, 0, 0, 0);
    form_->addSection(place);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    // The callback holds a plain pointer to the pane, so it must be cut before the pane goes; the
    // destructor does so through detachFromView.
    model_->setOnChange([this] { refreshing_.request(); });
    const auto changed = [this](const auto&) { refreshing_.request(); };
    // The list and the active profile can also change outside this model, and these observers
    // catch that.
    observations_.add(model_->profiles().profiles.observe(changed));
    observations_.add(model_->profiles().activeProfileID.observe(changed));
    // The first build runs directly, so the pane has its content when the constructor returns.
    refresh();
}

// An apply under way outlives the pane with the model it holds; the pane's views and popover go now.
ProfileSettingsPane::~ProfileSettingsPane() {
    // A running task may keep the model alive after this, and its next change would otherwise call
    // into a destroyed pane.
    model_->detachFromView();
    if (popover_) {
        // The guarded pointer in didClose is still valid at this point, so the callback is removed
        // to keep this close from being taken for the person's own.
        popover_->didClose = nullptr;
        popover_->performClose();
    }
}

void ProfileSettingsPane::refresh() {
    // Must come first: it empties previewButtons_, which the profile rows fill and showPreview
    // then reads.
    clearPlace();
    place_->addWidget(makeProfilesSection());
    // Without profiles there is nothing to assign to a display or a Space.
    if (!model_->profiles().profiles.get().empty()) {
        place_->addWidget(makeAutoSwitchSection());
        place_->addWidget(makePerSpaceSection());
    }
    showPreview();
    // The model's error stays set until the sheet is answered, so each refresh in between passes
    // the first test; the flag keeps a second sheet from opening. The delete question below works
    // the same way.
    if (model_->showingError() && !isErrorShown_) presentError();
    if (model_->profileToDelete() && !isDeleteShown_) presentDeleteConfirmation();
}

void ProfileSettingsPane::clearPlace() {
    // The buttons are about to be deleted, so no pointer to them may stay behind.
    previewButtons_.clear();
    while (QLayoutItem* shown = place_->takeAt(0)) {
        if (QWidget* widget = shown->widget()) {
            // deleteLater leaves the widget alive until the event loop runs again, so it is hidden
            // now to keep it from showing beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which is separate from the widget and has to be
        // deleted on its own.
        delete shown;
    }
}

// One popover at a time, transient, at the eye button of the profile the model previews, which the rows made anew
// hold now; a popover closed by the person clears the preview, one replaced by another row's does not.
void ProfileSettingsPane::showPreview() {
    const std::optional<Profile>& previewed = model_->previewedProfile();
    const std::optional<UUID> wanted = previewed ? std::optional<UUID>(previewed->id) : std::nullopt;
    // Stays at the end when nothing is previewed, and also when the profile's row is currently the
    // rename editor.
    const auto button = wanted ? previewButtons_.find(*wanted) : previewButtons_.end();
    // The same profile is still previewed, so the open popover is kept and moved to the rebuilt
    // button. The middle test matters after a close: both ids are then empty and would compare
    // equal.
    if (popover_ && popoverProfileID_ && popoverProfileID_ == wanted) {
        if (button != previewButtons_.end()) popover_->show(*button->second);
        return;
    }
    // Reached when the preview has changed or ended. After the person closes a popover, didClose
    // has cleared its id but the object remains, and the next refresh releases it here, outside
    // its own callback.
    if (popover_) {
        popover_->didClose = nullptr;
        popover_->performClose();
        popover_.reset();
        popoverProfileID_.reset();
    }
    if (button == previewButtons_.end()) return;
    popover_ = std::make_unique<Popover>(events_);
    popover_->behavior = Popover::Behavior::transient;
    popoverProfileID_ = wanted;
    // The id check keeps a late close from ending a newer preview: if profile A's popover closes
    // when the model already previews B, B stays.
    popover_->didClose = [pane = QPointer<ProfileSettingsPane>(this), shown = *wanted] {
        if (!pane || !pane->model_->previewedProfile() || pane->model_->previewedProfile()->id != shown) return;
        pane->popoverProfileID_.reset();
        pane->model_->closePreview();
    };
    auto* card = new ProfilePreviewView(*previewed, model_->previewDisplayNames(), kPreviewIconsPerSection,
                                        model_->dependencies().workspace);
    popover_->setContentView(card);
    // The card is laid out before its height is read; the width is the view's constant.
    card->adjustSize();
    popover_->setContentSize(Size{static_cast<double>(ProfilePreviewView::kWidth),
                                  static_cast<double>(card->sizeHint().height())});
    popover_->show(*button->second);
}

void ProfileSettingsPane::presentError() {
    isErrorShown_ = true;
    Alert alert;
    alert.messageText = localizedText("Error").toStdString();
    alert.informativeText = model_->errorMessage().value_or(std::string());
    alert.addButton(localizedText("OK").toStdString());
    alert.beginSheetModal(*window(), [pane = QPointer<ProfileSettingsPane>(this)](ModalResponse) {
        if (!pane) return;
        // Reset before dismissError, whose change leads to a refresh that must be free to show a
        // later error.
        pane->isErrorShown_ = false;
        pane->model_->dismissError();
    });
}

void ProfileSettingsPane::presentDeleteConfirmation() {
    isDeleteShown_ = true;
    Alert alert;
    alert.messageText = localizedText("Delete Profile?").toStdString();
    alert.informativeText = model_->deleteMessage().value_or(std::string());
    // Added first, so it answers with kAlertFirstButtonReturn. The order of the buttons and the
    // test in the handler have to change together.
    alert.addButton(localizedText("Delete").toStdString(), AlertButtonRole::destructive);
    alert.addButton(localizedText("Cancel").toStdString());
    alert.beginSheetModal(*window(), [pane = QPointer<ProfileSettingsPane>(this)](ModalResponse response) {
        if (!pane) return;
        pane->isDeleteShown_ = false;
        // Any other answer counts as a cancel. Both branches clear the model's pending id, so the
        // next refresh doesn't ask again.
        if (response == kAlertFirstButtonReturn) {
            pane->model_->confirmDelete();
        } else {
            pane->model_->dismissDelete();
        }
    });
}

}  // namespace vell
