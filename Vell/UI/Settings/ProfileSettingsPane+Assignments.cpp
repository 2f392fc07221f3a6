/*
 * Builds the two sections of the Profiles pane that tie profiles to displays and to the active
 * Space. Pickers read and write their selection through bindings to the shared model, using a
 * profile's UUID text as the value and an empty string for "None". Which rows and options there
 * are is read from the model while a section is being made. The callbacks hold the model by shared
 * pointer, so it lives at least as long as they do.
 */
#include "Vell/UI/Settings/ProfileSettingsPane.h"

#include "Vell/Profiles/ProfileManager.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vell {

namespace {

// "None" with "", then every profile by name with its UUID text.
std::vector<ZelPickerOption<std::string>> profileOptions(const std::vector<ProfileMetadata>& entries) {
    // Values are UUID texts and not names, so two profiles with the same name remain separate
    // choices. The entries keep the order they come in.
    std::vector<ZelPickerOption<std::string>> options{{localizedText("None").toStdString(), {}, std::string()}};
    for (const ProfileMetadata& entry : entries) options.push_back({entry.name, {}, entry.id.string()});
    return options;
}

// The sentence is put together from separately localized pieces, and the spaces at their ends are
// what keeps the words apart. In English the path reads "System Settings → Focus → [Mode] → Focus
// Filters".
QString focusFiltersMessage() {
    return localizedText("To switch profiles with Focus modes, add ") + QString::fromStdString(settingsAppName()) +
           localizedText(" as a Focus Filter in System Settings ") + localizedText("→") + localizedText(" Focus ") +
           localizedText("→") + localizedText(" [Mode] ") + localizedText("→") +
           localizedText(" Focus Filters. When a Focus mode deactivates, the display profile is automatically "
                         "restored.");
}

}  // namespace

QWidget* ProfileSettingsPane::makeAutoSwitchSection() {
    // The notice serves as the section's footer, and its button goes straight to the model without
    // passing through this pane.
    auto* footer = new SettingsWarningPill({
        .title = localizedText("Focus Filters"),
        .message = focusFiltersMessage(),
        .systemImage = "info.circle.fill",
        .tint = labelColors::accent,
        .actionTitle = localizedText("Open Focus Settings"),
        .action = [model = model_] { model->openFocusSettings(); },
    });
    footer->setObjectName("focusFiltersNotice");
    auto* section = new ZelSection(true, new QLabel(localizedText("Auto-Switch")), footer);
    section->setObjectName("autoSwitchSection");
    section->addRow(makeSettingsText(localizedText("Assign a profile to each display."), sharedFonts::callout(),
                                     labelColors::secondary));
    // Displays that are not connected can be in this list too; their rows carry a badge that says
    // so.
    for (const ProfileSettingsPaneModel::DisplayInfo& display : model_->displays()) {
        section->addRow(makeDisplayRow(display));
    }
    return section;
}

// The row is the picker itself. Badges, where the display calls for them, are set into the
// picker's own layout, so no wrapper is needed around the two.
QWidget* ProfileSettingsPane::makeDisplayRow(const ProfileSettingsPaneModel::DisplayInfo& display) {
    const std::shared_ptr<ProfileSettingsPaneModel> model = model_;
    // The callbacks run long after this call, when the reference to the display may be gone, so
    // they capture copies. Reading needs only the display's ID, while storing a choice hands the
    // model the whole display record.
    auto* picker = ZelPicker::make<std::string>(
        QString::fromStdString(display.name),
        ViewBinding<std::string>{[model, id = display.id] { return model->displaySelection(id); },
                                 [model, display](std::string value) { model->selectDisplayProfile(display, value); }},
        profileOptions(model_->profiles().profiles.get()));
    picker->setObjectName("displayProfilePicker");
    // All display pickers share one object name; this property tells them apart.
    picker->setProperty("displayID", QString::fromStdString(display.id));
    // Collects the badges before it is known whether there are any. A disconnected display with a
    // notch gets both, "Notch" first.
    auto* label = new QWidget;
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    if (display.hasNotch) {
        layout->addWidget(makeSettingsBadge(localizedText("Notch"), sharedFonts::caption(), labelColors::primary));
    }
    if (!display.isConnected) {
        layout->addWidget(
            makeSettingsBadge(localizedText("Disconnected"), sharedFonts::caption(), labelColors::secondary));
    }
    // A connected display without a notch has no badges. The container has no parent yet, so
    // nothing else would free it, and it is deleted here.
    if (layout->count() == 0) {
        delete label;
        return picker;
    }
    // The badges stand beside the display's name, before the picker's button.
    auto* row = qobject_cast<QHBoxLayout*>(picker->layout());
    if (row) row->insertWidget(1, label, 0, Qt::AlignVCenter);
    return picker;
}

// Consists of two independent parts: a picker for the Space the person is on, or a text in its
// place, and below it the list of assignments already stored, each with a button to remove it.
QWidget* ProfileSettingsPane::makePerSpaceSection() {
    QLabel* footer = makeSettingsText(
        localizedText("Assigns a profile to the Space you are currently on. Spaces have no system name, so each "
                      "assignment is labelled by its Mission Control position at the time you made it. A Space "
                      "assignment takes precedence over a display assignment; a Focus Filter still overrides both."),
        sharedFonts::footnote(), labelColors::secondary);
    auto* section = new ZelSection(true, new QLabel(localizedText("Per-Space Profiles")), footer);
    section->setObjectName("perSpaceSection");
    // Copied into a local because a lambda that used the member directly would capture this pane
    // instead of sharing the model.
    const std::shared_ptr<ProfileSettingsPaneModel> model = model_;
    // Without an active managed Space there is nothing to assign a profile to, so an explanation
    // replaces the picker. The stored assignments below are listed in either case.
    if (model_->activeManagedSpace()) {
        auto* picker = ZelPicker::make<std::string>(
            QString::fromStdString(model_->activeSpaceLabel()),
            ViewBinding<std::string>{[model] { return model->spaceSelection(); },
                                     [model](std::string value) { model->selectSpaceProfile(value); }},
            profileOptions(model_->profiles().profiles.get()));
        picker->setObjectName("spaceProfilePicker");
        section->addRow(picker);
    } else {
        QLabel* settling =
            makeSettingsText(localizedText("The active Space is still settling. Switch away and back to assign a profile."),
                             sharedFonts::body(), labelColors::secondary);
        settling->setObjectName("spaceSettlingText");
        section->addRow(settling);
    }
    const std::vector<ProfileMetadata> assigned = model_->spaceAssignments();
    // Returning before the divider is made keeps a line from standing under the picker with
    // nothing beneath it.
    if (assigned.empty()) return section;
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    section->addRow(divider);
    for (const ProfileMetadata& entry : assigned) {
        auto* row = new QWidget;
        row->setObjectName("spaceAssignmentRow");
        row->setProperty("profileID", QString::fromStdString(entry.id.string()));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* space = new QLabel(QString::fromStdString(ProfileSettingsPaneModel::spaceAssignmentLabel(entry)));
        // Keeps QLabel from reading the label as rich text; the profile's name below is treated
        // the same way.
        space->setTextFormat(Qt::PlainText);
        setLabelColour(*space, labelColors::secondary);
        layout->addWidget(space);
        // Pushes the profile's name and the button to the trailing edge, away from the Space's
        // label.
        layout->addStretch(1);
        auto* name = new QLabel(QString::fromStdString(entry.name));
        name->setTextFormat(Qt::PlainText);
        layout->addWidget(name);
        auto* remove = new QPushButton(localizedText("Remove"));
        remove->setObjectName("removeSpaceAssignmentButton");
        SettingsGlassButtonStyle::apply(*remove);
        // The ID is captured by value because the entry belongs to a local list that is gone by
        // the time of a click. Naming this pane as the context ends the connection when the pane
        // is destroyed.
        connect(remove, &QPushButton::clicked, this, [model, id = entry.id] { model->removeSpaceAssignment(id); });
        layout->addWidget(remove);
        section->addRow(row);
    }
    return section;
}

}  // namespace vell
