#include "Vell/UI/Settings/AutomationSettingsPane.h"

#include "Platform/AppKit/QtImage.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Diagnostics/UnicodeText.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/URLScheme/SettingsURIConsent.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vell {

namespace {

// The remove button's symbol, in points.
constexpr int kRemoveSymbolSide = 16;
constexpr int kAppIconSide = 28;
// Text for display; nothing here sets these variables. It is a literal, so a change to the names
// given to scripts has to be repeated here.
constexpr char kEnvironmentVariables[] =
    "VELL_HOOK_PHASE, VELL_HOOK_SCOPE, VELL_PROFILE_ID, VELL_PROFILE_NAME, VELL_PREVIOUS_PROFILE_ID, "
    "VELL_PREVIOUS_PROFILE_NAME";

ZelSection* makeTitledSection(const char* title, QWidget* headerContent = nullptr) {
    auto* section = new ZelSection(true, headerContent ? headerContent : new QLabel(localizedText(title)));
    section->setObjectName(QString("automationSection.") + title);
    return section;
}

QLabel* captionText(const QString& text) {
    return makeSettingsText(text, sharedFonts::caption(), labelColors::secondary);
}

// Returns the label it was given, so that the call can wrap the expression that creates it.
QLabel* selectableText(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The box always gets a QHBoxLayout. Callers rely on that when they static_cast its layout to add
// stretch, so another layout type here would break them.
QWidget* hBox(int spacing, std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    return box;
}

QLabel* appIcon(const AutomationSettings::WhitelistedApp& app) {
    auto* icon = new QLabel;
    icon->setFixedSize(kAppIconSide, kAppIconSide);
    icon->setAlignment(Qt::AlignCenter);
    if (app.icon) {
        // Fits the image inside the square without distorting it: an image of 512 by 256 pixels
        // becomes 28 by 14, and the label centres it.
        icon->setPixmap(QPixmap::fromImage(qImageOf(*app.icon).scaled(kAppIconSide, kAppIconSide, Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation)));
    } else {
        const int side = QFontMetrics(sharedFonts::title3()).height();
        showSymbol(*icon, "app.fill", side);
    }
    return icon;
}

// The profile to show from `profiles`: the active one, else the first; none without profiles.
std::optional<UUID> fallbackSelection(const std::optional<UUID>& active, const std::vector<ProfileMetadata>& profiles) {
    if (active) return active;
    if (profiles.empty()) return std::nullopt;
    return profiles.front().id;
}

}  // namespace

// The settings objects are built from dependencies_, because the parameter has already been moved
// from by then.
AutomationSettingsPane::AutomationSettingsPane(AutomationSettingsPaneDependencies dependencies, QWidget* parent)
    : QWidget(parent),
      dependencies_(std::move(dependencies)),
      settings_(dependencies_.workspace, dependencies_.notificationCenter, dependencies_.defaults),
      hookSettings_(dependencies_.defaults) {
    setObjectName("automationSettingsPane");
    auto* form = new ZelForm;
    form->addSection(makeSchemeSection());
    form->addSection(makeWhitelistSection());
    form->addSection(makeAddSection());
    form->addSection(makeDeniedSection());
    form->addSection(makeHowItWorksSection());
    form->addSection(makeGlobalHooksSection());
    form->addSection(makeProfileHooksSection());
    form->addSection(makeEnvironmentSection());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    // The callback asks for an update rather than calling showWhitelist() itself.
    subscriptions_.add(settings_.observeWhitelistedApps([this](const auto&) { whitelistUpdate_.request(); }));
    subscriptions_.add(dependencies_.consent.deniedSenders().observe([this](const auto&) { showSchemeState(); }));
    // The selection is corrected before the update is requested, so that the rebuilt content does
    // not look for a profile that has just been deleted.
    subscriptions_.add(dependencies_.profiles.profiles.observe([this](const std::vector<ProfileMetadata>& profiles) {
        selectedHookProfileID_ =
            selectionAfterChange(selectedHookProfileID_, dependencies_.profiles.activeProfileID.get(), profiles);
        profileHooksUpdate_.request();
    }));
    // Has to wait until the scheme, whitelist, add, denied and explanation sections exist, since
    // it sets the visibility of widgets from each of them.
    showSchemeState();
    // The hook rows were made with whatever width hookLabelWidth_ held at the time. Only now do
    // both the global and the per-profile rows exist to be measured together.
    alignHookLabels();
}

AutomationSettingsPane::~AutomationSettingsPane() = default;

QWidget* AutomationSettingsPane::makeSchemeSection() {
    auto* section = new ZelSection(true);
    section->setObjectName("automationSection.scheme");
    schemeSwitch_ = makeFormSwitch("settingsURISwitch", localizedText("Enable Settings URI Scheme"));
    // Set before the signal is connected. The other way round, a stored "on" would emit toggled
    // here, and showSchemeState() would reach for sections that have not been made yet.
    schemeSwitch_->setChecked(settings_.isSettingsURIEnabled());
    // The new value is stored first, because showSchemeState() reads it back from the settings and
    // not from the switch.
    connect(schemeSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.setSettingsURIEnabled(on);
        showSchemeState();
    });
    section->addRow(new AnnotationView(
        schemeSwitch_, appNamedText("Allow external applications to read and modify %@ settings via vell:// URLs."),
        {.alignment = Qt::AlignLeading, .spacing = 2, .font = sharedFonts::subheadline()}));
    disabledPill_ = new SettingsWarningPill({
        .title = localizedText("Settings URI disabled"),
        .message = appNamedText("External apps cannot read or modify %@ settings."),
        .systemImage = "lock.circle.fill",
        .tint = labelColors::accent,
    });
    disabledPill_->setObjectName("settingsURIDisabledPill");
    section->addRow(disabledPill_);
    return section;
}

QWidget* AutomationSettingsPane::makeWhitelistSection() {
    whitelistCount_ = new QLabel;
    whitelistCount_->setObjectName("whitelistCount");
    setLabelColour(*whitelistCount_, labelColors::secondary);
    // The header holds the title and the count side by side, and the stretch added next keeps them
    // together at the leading edge.
    auto* header = hBox(6, {new QLabel(localizedText("Whitelisted Applications")), whitelistCount_});
    static_cast<QHBoxLayout*>(header->layout())->addStretch(1);
    ZelSection* section = makeTitledSection("Whitelisted Applications", header);
    whitelistRows_ = new QWidget;
    // The layout is installed by giving it the widget as its parent, which then owns it.
    // showWhitelist() refills this one layout, so it must stay in place when the rows change.
    new QVBoxLayout(whitelistRows_);
    whitelistRows_->layout()->setContentsMargins(0, 0, 0, 0);
    section->addRow(whitelistRows_);
    whitelistSection_ = section;
    // Needs whitelistCount_ and whitelistRows_, so it comes after both have been set.
    showWhitelist();
    return section;
}

// Rebuilds the count and the rows from the settings' current list. Nothing is carried over from
// the previous rows, so it can run at any time after makeWhitelistSection() has made the
// container.
void AutomationSettingsPane::showWhitelist() {
    const auto& apps = settings_.whitelistedApps();
    whitelistCount_->setText(
        "(" + QString::fromStdString(localizedCount("apps %lld", static_cast<std::int64_t>(apps.size()))) + ")");
    QLayout* rows = whitelistRows_->layout();
    // takeAt(0) hands over ownership of the layout item but not of its widget, hence the two
    // separate deletions. The widget is hidden at once so that it does not linger on screen, and
    // deleteLater() keeps it alive until control is back in the event loop, in case one of its own
    // signals is still being handled. Each item holds a widget, because only addWidget() fills
    // this layout.
    while (QLayoutItem* item = rows->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    if (apps.empty()) {
        auto* empty = new QWidget;
        empty->setObjectName("noWhitelistedApps");
        auto* layout = new QVBoxLayout(empty);
        layout->setContentsMargins(0, zelMetrics::kTightSpacing, 0, zelMetrics::kTightSpacing);
        layout->setSpacing(zelMetrics::kTightSpacing);
        auto* title = new QLabel(localizedText("No whitelisted apps"));
        const QFont medium = sharedFonts::weighted(sharedFonts::body(), QFont::Medium);
        title->setFont(medium);
        layout->addWidget(title);
        layout->addWidget(
            captionText(localizedText("Apps that request settings access will appear here after you approve them.")));
        rows->addWidget(empty);
        return;
    }
    for (const AutomationSettings::WhitelistedApp& app : apps) rows->addWidget(makeWhitelistRow(app));
}

QWidget* AutomationSettingsPane::makeWhitelistRow(const AutomationSettings::WhitelistedApp& app) {
    const QString name = QString::fromStdString(app.displayText());
    auto* texts = new QWidget;
    auto* textsLayout = new QVBoxLayout(texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    textsLayout->setSpacing(zelMetrics::kDescriptionSpacing);
    auto* title = new QLabel(name);
    // The name belongs to another application, so it is shown as plain text and any markup in it
    // appears as ordinary characters. The identifier below is treated the same way.
    title->setTextFormat(Qt::PlainText);
    const QFont medium = sharedFonts::weighted(sharedFonts::body(), QFont::Medium);
    title->setFont(medium);
    textsLayout->addWidget(title);
    auto* identifier = new QLabel(QString::fromStdString(app.bundleId));
    identifier->setTextFormat(Qt::PlainText);
    identifier->setFont(sharedFonts::caption());
    setLabelColour(*identifier, labelColors::secondary);
    textsLayout->addWidget(identifier);
    const int captionSide = QFontMetrics(sharedFonts::caption()).height();
    auto* shield = new QLabel;
    showSymbol(*shield, "checkmark.shield.fill", captionSide, labelColors::green);
    auto* canModify = new QLabel(localizedText("Can modify settings"));
    canModify->setFont(sharedFonts::caption());
    setLabelColour(*canModify, labelColors::secondary);
    auto* remove = new QToolButton;
    remove->setObjectName("removeFromWhitelistButton");
    remove->setAutoRaise(true);
    showButtonSymbol(*remove, "minus.circle.fill", labelColors::destructive, kRemoveSymbolSide);
    remove->setToolTip(localizedText("Remove from whitelist"));
    // The button has only a symbol and looks the same in each row, so the accessible name says
    // which application it removes.
    remove->setAccessibleName(
        QString::fromStdString(formatLocalized(localized("Remove %@ from whitelist"), app.displayText())));
    // The identifier is captured by value, since app refers to an element of a list that the
    // reload can replace. The removal goes through SettingsURIHandler and not through settings_,
    // so settings_ is told to read the list again.
    connect(remove, &QToolButton::clicked, this, [this, bundleId = app.bundleId] {
        SettingsURIHandler::removeFromWhitelist(bundleId, dependencies_.notificationCenter, dependencies_.defaults);
        settings_.reloadWhitelistedApps();
    });
    QWidget* row = hBox(12, {appIcon(app), texts});
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    layout->addStretch(1);
    layout->addWidget(hBox(4, {shield, canModify}));
    layout->addWidget(remove);
    row->setObjectName(QString::fromStdString("whitelistRow." + app.bundleId));
    return row;
}

QWidget* AutomationSettingsPane::makeAddSection() {
    ZelSection* section = makeTitledSection("Add Application");
    bundleIdentifierField_ = new QLineEdit;
    bundleIdentifierField_->setObjectName("bundleIdentifierField");
    bundleIdentifierField_->setPlaceholderText(localizedText("Bundle Identifier (e.g., ondrel.Droppy)"));
    connect(bundleIdentifierField_, &QLineEdit::textChanged, this, [this] { updateAddButton(); });
    addButton_ = new QPushButton(localizedText("Add"));
    addButton_->setObjectName("addWhitelistedAppButton");
    // Keeps the button from becoming a dialog's automatic default, which Return would press.
    addButton_->setAutoDefault(false);
    SettingsGlassButtonStyle::apply(*addButton_);
    connect(addButton_, &QPushButton::clicked, this, [this] { addWhitelistedApp(); });
    auto* line = hBox(8, {bundleIdentifierField_, addButton_});
    // Gives the spare width to the field, which is item 0, and leaves the button at its natural
    // size.
    static_cast<QHBoxLayout*>(line->layout())->setStretch(0, 1);
    section->addRow(line);
    addErrorLabel_ = makeSettingsText({}, sharedFonts::caption(), labelColors::destructive);
    addErrorLabel_->setObjectName("addWhitelistError");
    addErrorLabel_->setTextFormat(Qt::PlainText);
    addErrorLabel_->hide();
    section->addRow(addErrorLabel_);
    addSection_ = section;
    // textChanged has not fired for the empty field, so the button's first state is set by hand,
    // once the field and the button both exist.
    updateAddButton();
    return section;
}

// Checks the format alone. An identifier that is already listed still enables the button, and the
// duplicate is reported by addError() after the click.
void AutomationSettingsPane::updateAddButton() {
    addButton_->setEnabled(AutomationSettings::isValidBundleIdentifier(bundleIdentifierField_->text().toStdString()));
}

// Returns the message for the first check that fails, or nothing when the text can be added. The
// order matters to the person: an empty text gets its own message and not the one about the
// format. White space around the text is ignored, so " com.example.app " is compared as
// "com.example.app".
std::optional<std::string> AutomationSettingsPane::addError(std::string_view text,
                                                            const std::vector<AutomationSettings::WhitelistedApp>& apps) {
    const std::string trimmed = trimmingWhiteSpace(text);
    if (trimmed.empty()) return localizedText("Bundle identifier cannot be empty.").toStdString();
    if (!AutomationSettings::isValidBundleIdentifier(trimmed)) {
        return localizedText("Invalid bundle identifier format. Should be like 'com.company.appname'.").toStdString();
    }
    const bool listed = std::any_of(apps.begin(), apps.end(), [&](const auto& app) { return app.bundleId == trimmed; });
    // The identifier and its opening quote are joined on outside the translated part, giving in
    // English: 'com.example.app' is already in the whitelist.
    if (listed) return "'" + trimmed + localizedText("' is already in the whitelist.").toStdString();
    return std::nullopt;
}

// On an error the typed text stays in the field so that it can be corrected. On success the field
// is cleared, which fires textChanged and so refreshes the Add button as well.
void AutomationSettingsPane::addWhitelistedApp() {
    const std::string text = bundleIdentifierField_->text().toStdString();
    if (const auto error = addError(text, settings_.whitelistedApps())) {
        addErrorMessage_ = *error;
        isShowingAddError_ = true;
    } else {
        settings_.addWhitelistedApp(text);
        bundleIdentifierField_->clear();
        // The old message stays in addErrorMessage_ and in the label; this flag alone decides
        // whether it is seen.
        isShowingAddError_ = false;
    }
    addErrorLabel_->setText(QString::fromStdString(addErrorMessage_));
    addErrorLabel_->setVisible(isShowingAddError_);
}

QWidget* AutomationSettingsPane::makeDeniedSection() {
    // The title given here only names the section object. The visible header is the label, which
    // carries the application's name.
    ZelSection* section = makeTitledSection("Denied Until Quit", new QLabel(appNamedText("Denied Until %@ Quits")));
    deniedSendersText_ = selectableText(makeSettingsText({}, sharedFonts::body(), labelColors::primary));
    deniedSendersText_->setObjectName("deniedSenders");
    deniedSendersText_->setTextFormat(Qt::PlainText);
    forgetDenialsButton_ = new QPushButton(localizedText("Ask Again"));
    forgetDenialsButton_->setObjectName("forgetDenialsButton");
    forgetDenialsButton_->setAutoDefault(false);
    SettingsGlassButtonStyle::apply(*forgetDenialsButton_);
    // Only clears the denials. The text and the section's visibility follow through the
    // deniedSenders() observer set up in the constructor.
    connect(forgetDenialsButton_, &QPushButton::clicked, this, [this] { dependencies_.consent.forgetDenials(); });
    auto* line = hBox(8, {deniedSendersText_, forgetDenialsButton_});
    static_cast<QHBoxLayout*>(line->layout())->setStretch(0, 1);
    section->addRow(line);
    section->addRow(captionText(
        localizedText("Requests from these apps are ignored without asking. Ask Again lets their next request ask you.")));
    deniedSection_ = section;
    return section;
}

QWidget* AutomationSettingsPane::makeHowItWorksSection() {
    ZelSection* section = makeTitledSection("How It Works");
    // A grid, which gives each wrapped step the height its width needs, with the numbers at the steps' tops.
    auto* steps = new QWidget;
    auto* layout = new QGridLayout(steps);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(zelMetrics::kControlSpacing);
    layout->setVerticalSpacing(zelMetrics::kControlSpacing);
    // The text column takes all the spare width, so the numbers' column stays as narrow as its
    // contents.
    layout->setColumnStretch(1, 1);
    const char* texts[] = {
        "When an app sends a vell:// URL to change settings, Vell checks if that app is whitelisted.",
        "If not whitelisted, you'll see a confirmation dialog showing the app name and what it wants to do.",
        "If you approve, the app is permanently whitelisted and can modify settings anytime without asking again.",
        "You can remove apps from this list at any time to revoke their access.",
    };
    int row = 0;
    for (const char* text : texts) {
        QLabel* numeral = captionText(QString::number(row + 1) + ".");
        numeral->setWordWrap(false);
        layout->addWidget(numeral, row, 0, Qt::AlignTop);
        // The row advances only after the number and its text have both been placed in it, so row
        // 0 holds "1." and the first step.
        layout->addWidget(captionText(localizedText(text)), row++, 1);
    }
    section->addRow(steps);
    section->addRow(captionText(QString::fromStdString(formatLocalized(
        localized("Whitelisted apps can read settings, toggle boolean options, set numeric values (timers, delays), "
                  "change enum settings (rehide strategy, %@ Bar location), and modify per-display "
                  "configurations. This includes auto-rehide, show on click/hover/scroll/double-click, %@ Bar, "
                  "hide application menus, enable always-hidden section, show tooltips, and diagnostic logging."),
        settingsAppName()))));
    howItWorksSection_ = section;
    return section;
}

// Brings visibility in line with the stored switch and the current denials. It runs at
// construction, on each toggle and when the denials change, and it reads everything afresh, so
// repeated calls do no harm.
void AutomationSettingsPane::showSchemeState() {
    const bool on = settings_.isSettingsURIEnabled();
    disabledPill_->setVisible(!on);
    whitelistSection_->setVisible(on);
    addSection_->setVisible(on);
    howItWorksSection_->setVisible(on);
    const std::vector<std::string> denied = dependencies_.consent.deniedSenders().get();
    QStringList names;
    for (const std::string& bundle : denied) names << QString::fromStdString(bundle);
    deniedSendersText_->setText(names.join(", "));
    // Two conditions apply: with the scheme on and no denials the section stays hidden, and with
    // the scheme off it is hidden even if senders have been denied.
    deniedSection_->setVisible(on && !denied.empty());
}

QWidget* AutomationSettingsPane::makeGlobalHooksSection() {
    ZelSection* section = makeTitledSection("Global Hooks");
    section->addRow(captionText(
        localizedText("Run a shell or AppleScript file before or after a profile switch. Hooks fire on every apply "
                      "path: manual button, hotkey, display auto-switch, and Focus Filter.")));
    // The rows are kept in globalRows_ for alignHookLabels(). Each gets a getter and a setter on
    // hookSettings_, so the pane holds no copy of the hook.
    globalRows_ = {
        new HookRow(localizedText("Pre-apply"),
                    {[this] { return hookSettings_.globalPreHook(); },
                     [this](std::optional<HookScript> hook) { hookSettings_.setGlobalPreHook(std::move(hook)); }},
                    hookLabelWidth_),
        new HookRow(localizedText("Post-apply"),
                    {[this] { return hookSettings_.globalPostHook(); },
                     [this](std::optional<HookScript> hook) { hookSettings_.setGlobalPostHook(std::move(hook)); }},
                    hookLabelWidth_),
    };
    for (HookRow* row : globalRows_) section->addRow(row);
    return section;
}

QWidget* AutomationSettingsPane::makeProfileHooksSection() {
    // The section is made once and stays. Its single content widget is what rebuildProfileHooks()
    // exchanges.
    profileHooksSection_ = makeTitledSection("Per-Profile Hooks");
    profileHooksContent_ = makeProfileHooksContent();
    profileHooksSection_->addRow(profileHooksContent_);
    return profileHooksSection_;
}

QWidget* AutomationSettingsPane::makeProfileHooksContent() {
    auto* content = new QWidget;
    content->setObjectName("profileHooksContent");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // The old pointers lead to rows inside the content that is about to be deleted. Clearing comes
    // before the early returns, so that alignHookLabels() finds no stale row when there are no
    // profiles or none is selected.
    profileRows_.clear();
    const std::vector<ProfileMetadata> profiles = dependencies_.profiles.profiles.get();
    if (profiles.empty()) {
        layout->addWidget(captionText(localizedText(
            "No profiles saved yet. Create one in the Profiles tab to attach per-profile hooks.")));
        return content;
    }
    std::vector<ZelPickerOption<std::optional<UUID>>> choices;
    for (const ProfileMetadata& profile : profiles) choices.push_back({profile.name, {}, profile.id});
    // The picker's values are optional because the selection may be none. A choice goes to
    // selectHookProfile(), which requests new content for the chosen profile.
    auto* picker = ZelPicker::make<std::optional<UUID>>(
        localizedText("Profile"),
        {[this] { return selectedHookProfileID_; }, [this](std::optional<UUID> id) { selectHookProfile(id); }},
        std::move(choices));
    picker->setObjectName("hookProfilePicker");
    layout->addWidget(picker);
    // Without a selection there is no profile to bind hook rows to, so the content ends with the
    // picker.
    if (!selectedHookProfileID_) return content;
    // Copied, and captured by value below, so that a row keeps reading and saving the profile it
    // was made for even if the selection changes before the content is replaced.
    const UUID id = *selectedHookProfileID_;
    for (const auto& [label, phase] : {std::pair{"Pre-apply", HookPhase::pre}, std::pair{"Post-apply", HookPhase::post}}) {
        profileRows_.push_back(new HookRow(
            localizedText(label),
            {[this, id, phase] {
                 // Loads the profile's automation on every read, so the row shows what is stored
                 // and not a copy from when it was made.
                 const ProfileAutomation automation = dependencies_.profiles.loadAutomation(id);
                 return phase == HookPhase::pre ? automation.preHook : automation.postHook;
             },
             [this, id, phase](std::optional<HookScript> hook) { saveProfileHook(hook, phase, id); }},
            hookLabelWidth_));
        layout->addWidget(profileRows_.back());
    }
    layout->addWidget(captionText(localizedText("These hooks run only when this profile is applied, after the global "
                                                "pre-hook and before the global post-hook.")));
    return content;
}

// A failure is logged and goes no further: the exception does not reach the row that called, the
// revision stays as it was and no update is requested. Only a successful save moves on to those
// two steps.
void AutomationSettingsPane::saveProfileHook(const std::optional<HookScript>& hook, HookPhase phase, const UUID& id) {
    try {
        dependencies_.profiles.saveAutomation(hook, phase, id);
    } catch (const std::exception& error) {
        dependencies_.log.error("Failed to save " + std::string(rawValue(phase)) + " hook for profile " + id.string() +
                                ": " + error.what());
        return;
    }
    ++profileHookRevision_;
    profileHooksUpdate_.request();
}

// Stores the choice and requests the update without rebuilding here, because the call can come
// from the picker, which sits inside the content that will be replaced.
void AutomationSettingsPane::selectHookProfile(const std::optional<UUID>& id) {
    selectedHookProfileID_ = id;
    profileHooksUpdate_.request();
}

// Swaps the content in place so that the section keeps its position in the form. The old widget
// must still be in the layout when replaceWidget() looks for it; deleteLater() allows this, as it
// destroys nothing until the event loop runs again.
void AutomationSettingsPane::rebuildProfileHooks() {
    QWidget* old = profileHooksContent_;
    profileHooksContent_ = makeProfileHooksContent();
    old->hide();
    old->deleteLater();
    // The layout hands back the old widget's item, which is the caller's.
    delete profileHooksSection_->rows()->layout()->replaceWidget(old, profileHooksContent_);
    // The new rows were made with the previous width, and the set of rows may have changed, so the
    // labels are measured again.
    alignHookLabels();
}

std::vector<HookRow*> AutomationSettingsPane::hookRows() const {
    std::vector<HookRow*> rows = globalRows_;
    rows.insert(rows.end(), profileRows_.begin(), profileRows_.end());
    return rows;
}

// Folds the natural label widths of all hook rows into one value and gives it to every row, so the
// controls line up across both hook sections. A result below HookLabelWidthKey::minimumWidth is
// raised to that minimum. The width is also kept in hookLabelWidth_ for rows made later.
void AutomationSettingsPane::alignHookLabels() {
    int reported = HookLabelWidthKey::defaultValue;
    const std::vector<HookRow*> rows = hookRows();
    for (const HookRow* row : rows) reported = HookLabelWidthKey::reduce(reported, row->naturalLabelWidth());
    hookLabelWidth_ = std::max(HookLabelWidthKey::minimumWidth, reported);
    for (HookRow* row : rows) row->setLabelWidth(hookLabelWidth_);
}

QWidget* AutomationSettingsPane::makeEnvironmentSection() {
    ZelSection* section = makeTitledSection("Script Environment");
    section->addRow(captionText(localizedText("Environment variables passed to scripts")));
    QLabel* variables = selectableText(captionText(kEnvironmentVariables));
    variables->setObjectName("hookEnvironmentVariables");
    // Replaces the caption font set by captionText(), while its secondary colour stays.
    variables->setFont(sharedFonts::monospaced(sharedFonts::smallText().pointSizeF()));
    section->addRow(variables);
    // Escaping comes first and the code elements are added afterwards; in the reverse order their
    // own brackets would be escaped and shown as text. Escaping leaves backquotes alone, so the
    // pattern still finds each pair: in "run `ls` now" just ls is wrapped. The quotes that were
    // escaped appear as quotes again in rich text.
    QLabel* example = selectableText(captionText(
        localizedText("Example: a bash pre-hook could `defaults write com.bjango.istatmenus5 ActiveProfile -string "
                      "\"$VELL_PROFILE_NAME\"` to keep iStat Menus in sync with Vell.")
            .toHtmlEscaped()
            .replace(QRegularExpression("`([^`]*)`"), "<code>\\1</code>")));
    example->setTextFormat(Qt::RichText);
    section->addRow(example);
    return section;
}

// Picks the first profile when the pane is first shown and not when it is built. Show events come
// again whenever the pane reappears, and hasAppeared_ keeps those from doing this again.
void AutomationSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (hasAppeared_) return;
    hasAppeared_ = true;
    const ProfileManager& profiles = dependencies_.profiles;
    const std::optional<UUID> chosen =
        selectionOnAppear(selectedHookProfileID_, profiles.activeProfileID.get(), profiles.profiles.get());
    // Without a change there is nothing to rebuild, so the update is skipped.
    if (chosen != selectedHookProfileID_) selectHookProfile(chosen);
}

// An existing selection wins without being looked up in profiles, since selectionAfterChange()
// corrects it when the profiles change. With nothing selected, profiles A and B and B active, the
// result is B; with none active it is A.
std::optional<UUID> AutomationSettingsPane::selectionOnAppear(const std::optional<UUID>& selected,
                                                              const std::optional<UUID>& active,
                                                              const std::vector<ProfileMetadata>& profiles) {
    return selected ? selected : fallbackSelection(active, profiles);
}

std::optional<UUID> AutomationSettingsPane::selectionAfterChange(const std::optional<UUID>& selected,
                                                                 const std::optional<UUID>& active,
                                                                 const std::vector<ProfileMetadata>& profiles) {
    // No selection stays no selection, so a change of profiles before the pane first appears does
    // not choose one; that is left to selectionOnAppear().
    if (!selected) return std::nullopt;
    const bool present = std::any_of(profiles.begin(), profiles.end(),
                                     [&](const ProfileMetadata& profile) { return profile.id == *selected; });
    // With B selected, profiles A and C left and C active, B is gone and the result is C; with no
    // active profile it is A, the first. If B were still in the list it would stay selected,
    // whichever profile is active.
    return present ? selected : fallbackSelection(active, profiles);
}

}  // namespace vell
