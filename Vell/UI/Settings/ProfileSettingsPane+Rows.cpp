/*
 * Builds the widgets of the profile list: a row per stored profile, the row that saves the current
 * state, and the import and export row. Values are read from the model while a row is being built,
 * and the controls call back into the model, so most changes show up when the section is built
 * again rather than by editing a row in place. The exception is the save button, whose enabled
 * state follows the typing. Profile rows also leave their eye buttons in previewButtons_, which
 * showPreview uses to anchor the popover, so the rows must be built before it runs.
 */
#include "Vell/UI/Settings/ProfileSettingsPane.h"

#include "Vell/Profiles/ProfileManager.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/ElidedLabel.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMenu.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vell {

namespace {

// Serves both as the size the symbol is drawn at and as the icon size in makeSymbolTextButton, so
// the two agree.
constexpr int kSymbolSide = 14;

// The abbreviated date and the shortened time of the person's locale.
QString profileDateText(WallInstant instant) {
    // Qt counts in whole milliseconds, so a finer part of the instant is dropped.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    // Without a time zone argument Qt gives the instant in the computer's local time.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
    const QLocale locale;
    // The pattern fixes the order of month, day and year, and the locale supplies the month's
    // name. The time takes its whole form from the locale, such as a 12-hour or a 24-hour clock.
    return locale.toString(local.date(), "MMM d, yyyy") + ", " +
           locale.toString(local.time(), locale.timeFormat(QLocale::ShortFormat));
}

// The button has no parent yet; the layout of the row it is added to gives it one, and with that
// an owner. A caller has to place it in a layout or delete it.
QPushButton* makeGlassButton(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    SettingsGlassButtonStyle::apply(*button);
    return button;
}

// A glass button with a symbol and a text side by side.
QPushButton* makeSymbolTextButton(std::string_view symbol, const QString& text, const char* name) {
    QPushButton* button = makeGlassButton(text, name);
    showButtonSymbol(*button, std::string(symbol), labelColors::primary, kSymbolSide);
    button->setIconSize(QSize(kSymbolSide, kSymbolSide));
    return button;
}

// The width is a ceiling, not a fixed size, so the field can still shrink in a narrow pane. Like
// the buttons, it is owned once a row's layout takes it.
QLineEdit* makeNameField(const QString& text, const QString& placeholder, const char* name, int maxWidth) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setMaximumWidth(maxWidth);
    return field;
}

}  // namespace

QWidget* ProfileSettingsPane::makeProfilesSection() {
    auto* section = new ZelSection(true, new QLabel(localizedText("Profiles")));
    section->setObjectName("profilesSection");
    // This local list ends with the method, so whatever a row's actions need later has to be
    // copied out of its entry.
    const std::vector<ProfileMetadata> entries = model_->profiles().profiles.get();
    // The text stands in for the profile rows alone; the save and import rows still follow, so
    // that a first profile can be made or brought in.
    if (entries.empty()) {
        QLabel* empty = makeSettingsText(
            localizedText("No profiles saved. Save your current configuration to create one."), sharedFonts::callout(),
            labelColors::secondary);
        empty->setObjectName("noProfilesText");
        section->addRow(empty);
    }
    for (const ProfileMetadata& entry : entries) section->addRow(makeProfileRow(entry));
    section->addRow(makeSaveCurrentRow());
    section->addRow(makeImportExportRow());
    return section;
}

QWidget* ProfileSettingsPane::makeProfileRow(const ProfileMetadata& entry) {
    // The editor takes the place of the whole row, so a profile being renamed has no eye button in
    // previewButtons_. With no rename open, the empty id equals no entry's id and the normal row
    // is built.
    if (model_->editingProfileID() == entry.id) return makeRenameEditor();
    auto* row = new QWidget;
    row->setObjectName("profileRow");
    // Rows share one object name, so the id is what tells them apart.
    row->setProperty("profileID", QString::fromStdString(entry.id.string()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kGroupSpacing);

    auto* mark = new QLabel;
    mark->setObjectName("activeProfileMark");
    const bool isActive = model_->isActive(entry.id);
    // The mark's square follows the title font's point size. It is reserved in inactive rows too,
    // where it stays blank, so that the names line up whichever profile is active.
    const int markSide = sharedFonts::title2().pointSize();
    mark->setFixedSize(markSide, markSide);
    mark->setProperty("isActive", isActive);
    if (isActive) showSymbol(*mark, "checkmark.circle.fill", markSide, labelColors::green);
    layout->addWidget(mark, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(zelMetrics::kDescriptionSpacing);
    // However long the name, the row's buttons keep their place.
    auto* name = new ElidedLabel(QString::fromStdString(entry.name));
    name->setObjectName("profileName");
    const QFont nameFont = sharedFonts::weighted(sharedFonts::body(), QFont::DemiBold);
    name->setFont(nameFont);
    texts->addWidget(name);
    auto* dates = new QVBoxLayout;
    dates->setSpacing(1);
    // The colon and space belong to the localized label, so the date is appended with nothing
    // between.
    for (const auto& [label, instant] : {std::pair{"Created: ", entry.createdAt}, {"Modified: ", entry.modifiedAt}}) {
        QLabel* date = makeSettingsText(localizedText(label) + profileDateText(instant), sharedFonts::caption(),
                                        labelColors::secondary);
        // Each date keeps to one line, so a narrow pane doesn't make the row taller.
        date->setWordWrap(false);
        dates->addWidget(date);
    }
    texts->addLayout(dates);
    layout->addLayout(texts);
    // The stretch takes up the spare width and pushes the controls after it to the right edge.
    layout->addStretch(1);

    QPushButton* preview = makeGlassButton({}, "previewProfileButton");
    showButtonSymbol(*preview, "eye", labelColors::primary, kSymbolSide);
    preview->setToolTip(localizedText("Preview this profile's saved layout and settings"));
    // The button shows a symbol without text, so a screen reader needs this name to have something
    // to say.
    preview->setAccessibleName(localizedText("Preview this profile's saved layout and settings"));
    // The id is captured by value because the entry is gone by the time of a click. Passing the
    // pane as context ends the connection with the pane.
    connect(preview, &QPushButton::clicked, this, [this, id = entry.id] { model_->preview(id); });
    // emplace leaves an existing entry untouched, so the map has to be emptied before rows are
    // rebuilt; otherwise it would keep pointing at the previous build's button. clearPlace does
    // that.
    previewButtons_.emplace(entry.id, preview);
    layout->addWidget(preview, 0, Qt::AlignVCenter);

    QPushButton* apply = makeGlassButton(localizedText("Apply"), "applyProfileButton");
    // While one profile is being applied, the button is disabled in every row, not just in that
    // profile's. The model's apply makes the same two checks again.
    apply->setEnabled(!model_->isApplying() && !isActive);
    connect(apply, &QPushButton::clicked, this, [this, id = entry.id] { model_->apply(id); });
    layout->addWidget(apply, 0, Qt::AlignVCenter);

    // Makes one menu action per mode. The inner closure holds its own copies of the id and the
    // mode, since both this helper and the entry are gone when the action runs.
    const auto update = [this, id = entry.id](ProfileUpdateMode mode) { return [this, id, mode] { model_->updateProfile(id, mode); }; };
    auto* updateMenu = new ZelMenu(
        localizedText("Update"), {},
        {{.title = localizedText("Update All").toStdString(), .action = update(ProfileUpdateMode::all)},
         {.title = localizedText("Update Layout Only").toStdString(), .action = update(ProfileUpdateMode::layoutOnly)},
         {.title = localizedText("Update Configuration Only").toStdString(),
          .action = update(ProfileUpdateMode::configurationOnly)},
         ZelMenuEntry::divider(),
         {.title = localizedText("Update Configuration on All Profiles").toStdString(),
          .action = [this] { model_->updateConfigurationOnAllProfiles(); }}},
        update(ProfileUpdateMode::all));
    updateMenu->setObjectName("updateProfileMenu");
    updateMenu->setToolTip(localizedText("Update this profile with the current state"));
    layout->addWidget(updateMenu, 0, Qt::AlignVCenter);

    // Rename and Export capture the whole entry, so they work with the name as it was when the row
    // was built. Delete merely records a request; the profile is removed after the person confirms
    // in the alert.
    auto* moreMenu = new ZelMenu(
        {}, {},
        {{.title = localizedText("Rename").toStdString(), .action = [this, entry] { model_->beginRename(entry); }},
         {.title = localizedText("Duplicate").toStdString(), .action = [this, id = entry.id] { model_->duplicate(id); }},
         {.title = localizedText("Export").toStdString(), .action = [this, entry] { model_->exportProfile(entry); }},
         ZelMenuEntry::divider(),
         {.title = localizedText("Delete").toStdString(),
          .action = [this, id = entry.id] { model_->requestDelete(id); }}});
    moreMenu->setObjectName("moreProfileActionsMenu");
    showButtonSymbol(*moreMenu->button(), "ellipsis.circle", labelColors::primary, kSymbolSide);
    moreMenu->setToolTip(localizedText("More profile actions"));
    moreMenu->button()->setAccessibleName(localizedText("More profile actions"));
    layout->addWidget(moreMenu, 0, Qt::AlignVCenter);
    return row;
}

QWidget* ProfileSettingsPane::makeRenameEditor() {
    auto* row = new QWidget;
    row->setObjectName("profileRenameRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kGroupSpacing);
    // The text comes from the model rather than the stored profile, so a rebuild in the middle of
    // a rename brings back what was typed so far.
    QLineEdit* field = makeNameField(QString::fromStdString(model_->editingName()), localizedText("Profile name"),
                                     "profileNameField", 200);
    // textEdited fires for the person's typing and not for text set from code, so filling the
    // field doesn't write back to the model.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setEditingName(text.toStdString()); });
    connect(field, &QLineEdit::returnPressed, this, [this] { model_->commitRename(); });
    layout->addWidget(field);
    QPushButton* done = makeGlassButton(localizedText("Done"), "renameDoneButton");
    // Return and this button end in the same call. commitRename returns at once when no rename is
    // open, so a second call has no effect.
    connect(done, &QPushButton::clicked, this, [this] { model_->commitRename(); });
    layout->addWidget(done);
    layout->addStretch(1);
    // The row isn't in the pane's window yet, so the focus is asked for once control is back in
    // the event loop. With the field as context, the call is dropped if the field is deleted
    // first.
    QMetaObject::invokeMethod(field, [field] { field->setFocus(); }, Qt::QueuedConnection);
    return row;
}

QWidget* ProfileSettingsPane::makeSaveCurrentRow() {
    auto* row = new QWidget;
    row->setObjectName("saveCurrentRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kControlSpacing);
    // Like the rename field, this one is filled from the model, so a half-typed name survives a
    // rebuild.
    QLineEdit* field = makeNameField(QString::fromStdString(model_->newProfileName()),
                                     localizedText("New profile name"), "newProfileNameField", 250);
    QPushButton* save = makeGlassButton(localizedText("Save Current"), "saveCurrentButton");
    save->setEnabled(model_->canSaveCurrent());
    // Sets the button's state directly, without waiting for a rebuild that would replace the field
    // under the cursor. A name of three spaces leaves the button disabled; one letter enables it.
    // The captured button sits in the same row as the field, so both go together.
    connect(field, &QLineEdit::textChanged, this, [this, save](const QString& text) {
        model_->setNewProfileName(text.toStdString());
        save->setEnabled(model_->canSaveCurrent());
    });
    // Return works even while the button is disabled; saveCurrent itself turns away a blank name.
    connect(field, &QLineEdit::returnPressed, this, [this] { model_->saveCurrent(); });
    connect(save, &QPushButton::clicked, this, [this] { model_->saveCurrent(); });
    // The field and the trailing stretch have equal factors and share the spare width, until the
    // field reaches its maximum of 250.
    layout->addWidget(field, 1);
    layout->addWidget(save);
    layout->addStretch(1);
    return row;
}

QWidget* ProfileSettingsPane::makeImportExportRow() {
    auto* row = new QWidget;
    row->setObjectName("importExportRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    QPushButton* import =
        makeSymbolTextButton("square.and.arrow.down", localizedText("Import Profile(s)"), "importProfilesButton");
    connect(import, &QPushButton::clicked, this, [this] { model_->importProfiles(); });
    layout->addWidget(import);
    // With nothing stored there is nothing to export, so the button is left out, while import is
    // offered either way.
    if (!model_->profiles().profiles.get().empty()) {
        QPushButton* exportAll =
            makeSymbolTextButton("square.and.arrow.up", localizedText("Export Profile(s)"), "exportProfilesButton");
        connect(exportAll, &QPushButton::clicked, this, [this] { model_->exportAllProfiles(); });
        layout->addWidget(exportAll);
    }
    return row;
}

}  // namespace vell
