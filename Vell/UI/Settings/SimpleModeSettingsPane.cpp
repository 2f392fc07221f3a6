/*
 * Builds the single pane of simple mode and keeps two parts of it current: the layout block and
 * the permission rows. The constructor makes the sections in the order they appear, storing the
 * widgets that change later, then subscribes, then calls showLayoutBlock and showPermissions for
 * the first state. After that the menu bar observable leads straight to showLayoutBlock, while
 * permission changes pass through permissionsUpdate_ to showPermissions. The sections are made
 * once; the permission rows are dropped and built again on each update.
 */
#include "Vell/UI/Settings/SimpleModeSettingsPane.h"

#include "Platform/AppKit/QtColor.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Settings/Permission.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Settings/GeneralSettingsRows.h"
#include "Vell/UI/Settings/LaunchAtLoginToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kPermissionSymbolSide = 16;

// An empty header becomes a null pointer, so the section is given no header label rather than a
// blank one.
ZelSection* makeSection(const QString& header, QWidget* footer = nullptr) {
    return new ZelSection(true, header.isEmpty() ? nullptr : new QLabel(header), footer);
}

QLabel* makeFooter(const QString& text) {
    QLabel* footer = makeSettingsText(text, sharedFonts::footnote(), labelColors::secondary);
    footer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return footer;
}

QWidget* makePermissionLabel(const Permission& permission) {
    auto* label = new QWidget;
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new QLabel;
    showSymbol(*symbol, permission.iconName(), kPermissionSymbolSide, qColorOf(permission.iconColor()));
    // A fixed square lets the titles of different permissions start at the same place, whatever
    // the width of their symbols.
    symbol->setFixedSize(kPermissionSymbolSide, kPermissionSymbolSide);
    layout->addWidget(symbol);
    auto* title = new QLabel(QString::fromStdString(permission.title()));
    // QLabel guesses the format by default; plain text keeps markup characters in a title as they
    // are.
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    return label;
}

}  // namespace

SimpleModeSettingsPane::SimpleModeSettingsPane(SimpleModeSettingsPaneDependencies dependencies, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)) {
    setObjectName("simpleModeSettingsPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new ZelForm;
    form->addSection(makeHiddenMenuBarNotice());
    layoutBars_ = new LayoutBarsSection(dependencies_.layoutBars());
    form->addSection(layoutBars_);
    layoutReset_ = new LayoutResetControls(dependencies_.layoutReset(), dependencies_.layoutResetInputs);
    form->addSection(layoutReset_);
    form->addSection(makeBehaviorSection());
    form->addSection(makeApplicationSection());
    form->addSection(makePermissionsSection());
    form->addSection(makeAboutSection());
    layout->addWidget(form);

    // showLayoutBlock dereferences widgets made above, so subscribing has to come after the
    // sections. The delivered value is ignored because showLayoutBlock reads the observable
    // itself.
    subscriptions_.add(dependencies_.isMenuBarHiddenBySystem.observe([this](bool) { showLayoutBlock(); }));
    for (Permission* permission : dependencies_.permissions) {
        // Requests an update instead of rebuilding here: the change may come while a row's own
        // "Enable" click is being handled, and the rebuild removes that row.
        subscriptions_.add(
            permission->hasPermissionObservable().observe([this](bool) { permissionsUpdate_.request(); }));
    }
    showLayoutBlock();
    showPermissions();
}

// Members are destroyed in reverse order of declaration, so subscriptions_ goes before
// permissionsUpdate_ and dependencies_, which its observers use.
SimpleModeSettingsPane::~SimpleModeSettingsPane() = default;

QWidget* SimpleModeSettingsPane::makeHiddenMenuBarNotice() {
    auto* section = new ZelSection(true);
    QLabel* text = makeSettingsText(appNamedText("%@ cannot arrange menu bar items in automatically hidden menu bars."),
                                    sharedFonts::body(), labelColors::primary);
    text->setObjectName("hiddenMenuBarNotice");
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    section->addRow(text);
    hiddenMenuBarNotice_ = section;
    return section;
}

QWidget* SimpleModeSettingsPane::makeBehaviorSection() {
    ZelSection* section = makeSection(localizedText("Behavior"));
    section->addRow(new ShowHiddenItemsOnRow(dependencies_.settings));
    section->addRow(new AutoRehideRow(dependencies_.settings));
    return section;
}

QWidget* SimpleModeSettingsPane::makeApplicationSection() {
    GeneralSettings& settings = dependencies_.settings;
    ZelSection* section = makeSection(appNamedText("%@"));
    section->addRow(new LaunchAtLoginToggle(dependencies_.loginItem));
    section->addRow(new ShowZelIconRow(settings, dependencies_.fileAccess));
    section->addRow(described(
        makeSettingSwitch("simpleMode", localizedText("Simple Mode"), settings.simpleMode, subscriptions_),
        localizedText("Turn off to show every setting. Nothing you configure here is lost either way.")));
    return section;
}

QWidget* SimpleModeSettingsPane::makePermissionsSection() {
    permissionsSection_ = makeSection(
        localizedText("Permissions"),
        makeFooter(localizedText("Accessibility is all Simple Mode needs for hiding and arranging; adding Screen "
                                 "Recording draws your real menu bar icons in the layout editor.")));
    permissionsSection_->setObjectName("simpleModePermissions");
    // The rows get a container of their own, so that showPermissions can clear it without touching
    // the section's header or footer.
    permissionRows_ = new QWidget;
    auto* rows = new QVBoxLayout(permissionRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    permissionsSection_->addRow(permissionRows_);
    return permissionsSection_;
}

QWidget* SimpleModeSettingsPane::makeAboutSection() {
    ZelSection* section = makeSection(localizedText("About"));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSettingsText(
        QString::fromStdString(formatLocalized(localizedText("%@ %@").toStdString(),
                                               {std::string_view(settingsAppName()),
                                                std::string_view(dependencies_.version)})),
        sharedFonts::body(), labelColors::secondary));
    layout->addStretch();
    checkForUpdates_ = new QPushButton(localizedText("Check for Updates"));
    checkForUpdates_->setObjectName("checkForUpdatesButton");
    connect(checkForUpdates_, &QPushButton::clicked, this, [this] { dependencies_.checkForUpdates(); });
    layout->addWidget(checkForUpdates_);
    section->addRow(row);
    return section;
}

void SimpleModeSettingsPane::showLayoutBlock() {
    // With true the notice is shown and both layout widgets are hidden, with false the reverse.
    // They are hidden rather than destroyed, so the pointers handed out by the accessors stay
    // good.
    const bool hiddenBySystem = dependencies_.isMenuBarHiddenBySystem.get();
    hiddenMenuBarNotice_->setVisible(hiddenBySystem);
    layoutBars_->setVisible(!hiddenBySystem);
    layoutReset_->setVisible(!hiddenBySystem);
}

void SimpleModeSettingsPane::showPermissions() {
    // Only direct children are rows; a recursive search would also list the labels and buttons
    // inside them. hide takes an old row out of the layout at once, while deleteLater keeps the
    // object alive until control is back in the event loop.
    for (QWidget* row : permissionRows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        row->hide();
        row->deleteLater();
    }
    // These pointers belong to the rows just dropped, so entries of enableButtons() must not be
    // kept across a rebuild.
    enableButtons_.clear();
    for (Permission* permission : dependencies_.permissions) {
        // With two permissions of which the first is granted, one row is built and enableButtons_
        // ends with one entry.
        if (permission->hasPermission()) continue;
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(zelMetrics::kControlSpacing);
        layout->addWidget(makePermissionLabel(*permission));
        layout->addStretch();
        auto* enable = new QPushButton(localizedText("Enable"));
        enable->setObjectName("enablePermissionButton");
        // The click only asks for the permission; the row goes when the permission's observable
        // reports the change. The raw pointer stays good because the permissions outlive the pane.
        connect(enable, &QPushButton::clicked, this, [permission] { permission->performRequest(); });
        layout->addWidget(enable);
        enableButtons_.push_back(enable);
        permissionRows_->layout()->addWidget(row);
    }
    permissionsSection_->setVisible(!enableButtons_.empty());
}

}  // namespace vell
