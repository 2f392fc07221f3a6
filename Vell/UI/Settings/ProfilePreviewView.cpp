/*
 * Builds the whole card once, in the constructor, from top to bottom: the name, a block for each
 * section, a divider, the settings summary and, if the profile sets offsets, the spacing line.
 * ProfilePreviewModel decides the texts and which items belong where, while the workspace is asked
 * only for application icons. The card keeps neither the profile nor the workspace, so showing a
 * changed profile takes a new card.
 */
#include "Vell/UI/Settings/ProfilePreviewView.h"

#include "Platform/AppKit/QtImage.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsDivider.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Settings/ProfilePreviewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vell {

namespace {

constexpr int kIconSide = 18;
// Left free on every side of the placeholder symbol, which at a device pixel ratio of 1 makes it
// 18 - 2 * 2 = 14 wide.
constexpr int kPlaceholderInset = 2;

// The icon of the application with the bundle identifier, as the workspace finds it now; else the placeholder.
QLabel* makeItemIcon(const ProfilePreviewModel::Item& item, Workspace& workspace) {
    auto* icon = new QLabel;
    icon->setObjectName("profilePreviewIcon");
    icon->setFixedSize(kIconSide, kIconSide);
    icon->setToolTip(QString::fromStdString(item.title));
    // The lookup can come up empty twice, with no path for the bundle ID or no icon for the path;
    // both end in the placeholder.
    const std::optional<std::string> path = workspace.applicationPath(item.bundleID);
    const ImageRef image = path ? workspace.icon(*path) : nullptr;
    const int pixels = kIconSide * icon->devicePixelRatio();
    if (image) {
        // Both branches set this property, so a reader of the label can tell a real icon from a
        // placeholder without looking at the picture.
        icon->setProperty("placeholder", false);
        // With the aspect ratio ignored, an icon that is not square is stretched to fill the
        // square.
        icon->setPixmap(QPixmap::fromImage(qImageOf(*image).scaled(pixels, pixels, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation)));
    } else {
        icon->setProperty("placeholder", true);
        const int side = (kIconSide - 2 * kPlaceholderInset) * icon->devicePixelRatio();
        showSymbol(*icon, "app.dashed", side);
        icon->setAlignment(Qt::AlignCenter);
    }
    return icon;
}

// The block is made without a parent; the card's layout takes it over when it is added there.
QWidget* makeSectionBlock(const ProfilePreviewModel::Section& section, int maxIcons, Workspace& workspace) {
    auto* block = new QWidget;
    block->setObjectName(QString::fromStdString("profilePreviewSection." + section.key));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kTightSpacing);
    const QFont titleFont = sharedFonts::weighted(sharedFonts::caption(), QFont::DemiBold);
    layout->addWidget(makeSettingsText(QString::fromStdString(ProfilePreviewModel::sectionTitle(section.key)),
                                       titleFont, labelColors::secondary));
    // An empty section ends here with a sentence, so neither the icon row nor the badge is made
    // for it.
    if (section.items.empty()) {
        layout->addWidget(makeSettingsText(localizedText("No items in this section"), sharedFonts::caption(),
                                           labelColors::tertiary));
        return block;
    }
    auto* icons = new QHBoxLayout;
    icons->setSpacing(zelMetrics::kTightSpacing);
    // A negative limit is raised to 0 before the cast, since -1 as an unsigned size would become a
    // huge number and let every icon through. With 12 items and a limit of 8 there are 8 icons and
    // "+4"; with a limit of 0 only the badge "+12" stands there.
    const std::size_t shown = std::min(section.items.size(), static_cast<std::size_t>(std::max(maxIcons, 0)));
    for (std::size_t index = 0; index < shown; ++index) {
        icons->addWidget(makeItemIcon(section.items[index], workspace), 0, Qt::AlignVCenter);
    }
    if (section.items.size() > shown) {
        QLabel* badge = makeSettingsBadge("+" + QString::number(section.items.size() - shown), sharedFonts::caption2(),
                                          labelColors::secondary);
        badge->setObjectName("profilePreviewBadge");
        icons->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // Takes up the leftover width, which keeps the icons and badge together at the leading edge.
    icons->addStretch(1);
    layout->addLayout(icons);
    return block;
}

}  // namespace

ProfilePreviewView::ProfilePreviewView(const Profile& profile, const std::map<std::string, std::string>& displayNames,
                                       int maxIconsPerSection, Workspace& workspace, QWidget* parent)
    : QWidget(parent) {
    setObjectName("profilePreview");
    // Only the width is fixed; the height follows from the contents.
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(zelMetrics::kCardInset, zelMetrics::kCardInset, zelMetrics::kCardInset,
                               zelMetrics::kCardInset);
    layout->setSpacing(zelMetrics::kGroupSpacing);
    auto* name = new QLabel(QString::fromStdString(profile.name));
    name->setObjectName("profilePreviewName");
    // QLabel by default guesses whether its text is rich text, so a profile name containing HTML
    // tags would be rendered as markup without this.
    name->setTextFormat(Qt::PlainText);
    name->setFont(sharedFonts::semiboldHeadline());
    layout->addWidget(name);
    for (const ProfilePreviewModel::Section& section : ProfilePreviewModel::sections(profile.menuBarLayout)) {
        layout->addWidget(makeSectionBlock(section, maxIconsPerSection, workspace));
    }
    layout->addWidget(makeSettingsDivider());
    QLabel* summary = makeSettingsText(
        QString::fromStdString(ProfilePreviewModel::settingsSummary(profile.generalSettings, settingsAppName())),
        sharedFonts::caption(), labelColors::secondary);
    summary->setObjectName("profilePreviewSummary");
    layout->addWidget(summary);
    // The rows leave out offsets of 0, so a profile without any other offset gives no summary, and
    // the card then gets no line at all instead of an empty one.
    const auto spacing = ProfilePreviewModel::spacingSummary(ProfilePreviewModel::spacingRows(profile, displayNames));
    if (spacing) {
        QLabel* line = makeSettingsText(QString::fromStdString(*spacing), sharedFonts::caption(), labelColors::secondary);
        line->setObjectName("profilePreviewSpacing");
        layout->addWidget(line);
    }
}

}  // namespace vell
