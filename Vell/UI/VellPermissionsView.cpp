/*
 * Lays out the permissions step: a header, one card per permission side by side, and a button row,
 * over a background that fills the view. `model_` supplies the texts, the cards' permissions and
 * the look of the continue button. Each card observes its own permission and swaps its grant
 * button for a granted label, while the view observes the overall state to refresh the continue
 * button. The observations capture raw pointers to widgets, so they must end before those widgets
 * do.
 */
#include "Vell/UI/VellPermissionsView.h"

#include "Platform/AppKit/MacButtonStyle.h"
#include "Platform/AppKit/QtColor.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/Permission.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Kit/AppearTransition.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/VisualEffectBackground.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kCardSymbolSide = 18;
constexpr int kDetailBulletSide = 3;
// Shared by the grant button and the granted label, so that a card keeps its height when one
// replaces the other.
constexpr int kStatusHeight = 30;
constexpr int kButtonHeight = 36;
// Serves both as the header's fixed width and as the width its wrapped lines are measured at; the
// two must agree, or lines could be cut off.
constexpr int kHeaderMaximumWidth = 460;
// The step's own room around its header, cards and buttons.
constexpr int kStackSpacing = 18;
constexpr int kTopInset = 28;
constexpr int kCardSpacing = 14;
constexpr int kSideInset = 30;
constexpr int kBottomInset = 24;
constexpr int kDetailSpacing = 5;
// The header grows in and fades in once, with a little spring; a grant cross-fades its card.
const AppearTransition kHeaderAppearance{.milliseconds = 600, .curve = QEasingCurve::OutBack, .fromScale = 0.96};
const AppearTransition kGrantAppearance{.milliseconds = 300, .curve = QEasingCurve::OutCubic};

// `side` sizes both the symbol and the label, so a layout can neither stretch nor squeeze it: a
// bullet stays 3 by 3, a card's symbol 18 by 18.
QLabel* symbolLabel(std::string_view name, int side, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    showSymbol(*label, std::string(name), side, color);
    label->setFixedSize(side, side);
    return label;
}

// Wrapping makes the label's height depend on its width, so whoever places it must settle the
// width first.
QLabel* wrappedLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Sets a palette role instead of a fixed colour, so the text follows a change of the palette.
void setSecondary(QLabel& label) { label.setForegroundRole(QPalette::PlaceholderText); }

// A card's frosted glass: a faint white in a rounded rectangle, painted rather than styled, so that what stands on it
// keeps following its window's palette.
class GlassCard final : public QWidget {
public:
    explicit GlassCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the card.
        painter.setPen(Qt::NoPen);
        painter.setBrush(labelColors::cardGlass);
        painter.drawRoundedRect(rect(), zelMetrics::kCardRadius, zelMetrics::kCardRadius);
    }
};

// A card's status: the green granted label while granted, else the grant button.
void showStatus(QPushButton& grant, QWidget& granted, bool isGranted) {
    // Exactly one of the two is visible. A hidden widget takes no room in the layout, so the pair
    // fills a single status line.
    grant.setVisible(!isGranted);
    granted.setVisible(isGranted);
}

QWidget* makeGrantedLabel(int index, QWidget* parent) {
    auto* granted = new QWidget(parent);
    granted->setObjectName(QStringLiteral("permissionGrantedLabel%1").arg(index));
    granted->setFixedHeight(kStatusHeight);
    auto* layout = new QHBoxLayout(granted);
    layout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after the text share the spare width equally, which centres the
    // checkmark and text.
    layout->addStretch();
    const QFont font = sharedFonts::weighted(sharedFonts::callout(), QFont::Medium);
    // The checkmark is as tall as a line of the text beside it.
    layout->addWidget(symbolLabel("checkmark", QFontMetrics(font).height(), labelColors::green, granted));
    auto* text = new QLabel(QString::fromStdString(PermissionsStepModel::statusText(true)), granted);
    text->setFont(font);
    setLabelColour(*text, labelColors::green);
    layout->addWidget(text);
    layout->addStretch();
    return granted;
}

}  // namespace

VellPermissionsView::VellPermissionsView(AppPermissions& permissions, std::function<void()> onContinue,
                                         std::function<void()> onQuit, QWidget* parent)
    : QWidget(parent), model_(permissions, displayName()) {
    // Stays out of the layout, which would give it a place of its own among the rows;
    // `resizeEvent()` spreads it behind them.
    background_ = new VisualEffectBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kStackSpacing);
    layout->setContentsMargins(0, kTopInset, 0, 0);
    header_ = makeHeader();
    layout->addWidget(header_, 0, Qt::AlignHCenter);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(kCardSpacing);
    cards->setContentsMargins(kSideInset, 0, kSideInset, 0);
    const std::vector<Permission*> all = model_.cards();
    // Equal stretch factors share the width among the cards. The index ends up in the object names
    // of a card's widgets, so those follow the order of `model_.cards()`.
    for (std::size_t index = 0; index < all.size(); ++index) cards->addWidget(makeCard(*all[index], static_cast<int>(index)), 1);
    layout->addLayout(cards);
    layout->addStretch();
    layout->addLayout(makeButtonRow(std::move(onContinue), std::move(onQuit)));

    // Must follow `makeButtonRow()`, which creates `continueButton_`. The call sets the first
    // look; the observer repeats it for later changes.
    showContinueButton();
    observations_.push_back(permissions.permissionsStateObservable().observe([this](const PermissionsState&) { showContinueButton(); }));
}

void VellPermissionsView::resizeEvent(QResizeEvent* event) {
    background_->setGeometry(rect());
    // Keeps the background beneath its siblings, so that it never covers the header, cards or
    // buttons.
    background_->lower();
    QWidget::resizeEvent(event);
}

void VellPermissionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the view is hidden and shown, but the header should appear
    // only once.
    if (appeared_) return;
    appeared_ = true;
    animateAppearance(*header_, kHeaderAppearance);
}

QWidget* VellPermissionsView::makeHeader() {
    const PermissionsStepModel::Texts& texts = model_.texts();
    auto* header = new QWidget(this);
    // A fixed width lets the wrapped lines take the height they need.
    header->setFixedWidth(kHeaderMaximumWidth);
    auto* layout = new QVBoxLayout(header);
    // Without margins the lines get the header's full 460, the width their heights are measured at
    // below.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kHeadingSpacing);
    const QFont titleFont = sharedFonts::weighted(sharedFonts::title2(), QFont::Bold);
    auto* title = new QLabel(QString::fromStdString(texts.title), header);
    title->setObjectName("permissionsHeading");
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(zelMetrics::kTightSpacing);
    auto* subtitle = wrappedLabel(QString::fromStdString(texts.subtitle), sharedFonts::body(), header);
    subtitle->setObjectName("permissionsSubtitle");
    auto* privacy = wrappedLabel(QString::fromStdString(texts.privacyNote), sharedFonts::body(), header);
    privacy->setObjectName("permissionsPrivacyNote");
    setSecondary(*privacy);
    for (QLabel* line : {subtitle, privacy}) {
        line->setAlignment(Qt::AlignHCenter);
        // Their ideal height at the header's width, which a centred header's layout would not ask for.
        line->setMinimumHeight(line->heightForWidth(kHeaderMaximumWidth));
        lines->addWidget(line);
    }
    layout->addLayout(lines);
    return header;
}

QWidget* VellPermissionsView::makeCard(Permission& permission, int index) {
    auto* card = new GlassCard(this);
    card->setObjectName(QStringLiteral("permissionRow%1").arg(index));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(zelMetrics::kCardInset, zelMetrics::kCardInset, zelMetrics::kCardInset,
                               zelMetrics::kCardInset);
    layout->setSpacing(zelMetrics::kGroupSpacing);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(zelMetrics::kControlSpacing);
    headerRow->addWidget(symbolLabel(permission.iconName(), kCardSymbolSide, qColorOf(permission.iconColor()), card));
    auto* title = new QLabel(QString::fromStdString(permission.title()), card);
    title->setObjectName(QStringLiteral("permissionTitle%1").arg(index));
    title->setFont(sharedFonts::semiboldHeadline());
    headerRow->addWidget(title);
    headerRow->addStretch();
    layout->addLayout(headerRow);

    auto* details = new QVBoxLayout;
    details->setSpacing(kDetailSpacing);
    for (const std::string& detail : permission.details()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(zelMetrics::kRelatedSpacing);
        auto* bullet = symbolLabel("circle.fill", kDetailBulletSide, labelColors::vibrantSecondary, card);
        // Keeps the bullet at the first line of a detail that wraps, instead of centred beside all
        // its lines.
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto* text = wrappedLabel(QString::fromStdString(detail), sharedFonts::caption(), card);
        // Numbered by card, not by detail, so the details of one card share a name and a search by
        // name may find several.
        text->setObjectName(QStringLiteral("permissionDetail%1").arg(index));
        setSecondary(*text);
        row->addWidget(text, 1);
        details->addLayout(row);
    }
    layout->addLayout(details);
    // Takes up the height a card has to spare when its neighbour's details are longer, so the
    // statuses stand level at the foot of the cards.
    layout->addStretch();

    auto* grant = new QPushButton(QString::fromStdString(PermissionsStepModel::statusText(false)), card);
    grant->setObjectName(QStringLiteral("permissionGrantButton%1").arg(index));
    grant->setFont(sharedFonts::weighted(sharedFonts::callout(), QFont::DemiBold));
    grant->setFixedHeight(kStatusHeight);
    // The click leaves the card as it is; its status switches when the permission's observable
    // reports the change. `permission` is held by reference and must outlive the card.
    connect(grant, &QPushButton::clicked, card, [&permission] { PermissionsStepModel::grant(permission); });
    QWidget* granted = makeGrantedLabel(index, card);
    layout->addWidget(grant);
    layout->addWidget(granted);
    // Sets the status directly, so the card is right before any change is reported.
    showStatus(*grant, *granted, permission.hasPermission());
    // Changes arrive on the main loop; the observation ends with this view, before its cards go.
    observations_.push_back(permission.hasPermissionObservable().observe([card, grant, granted](const bool& isGranted) {
        // Works in both directions: a reported `false` brings the grant button back. The swap
        // comes before the animation, so what fades in is the new status.
        showStatus(*grant, *granted, isGranted);
        animateAppearance(*card, kGrantAppearance);
    }));
    return card;
}

// The row has no parent yet; the constructor adds it to the view's layout, which takes it over.
// The buttons belong to the view from the start.
QLayout* VellPermissionsView::makeButtonRow(std::function<void()> onContinue, std::function<void()> onQuit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(zelMetrics::kGroupSpacing);
    row->setContentsMargins(kSideInset, 0, kSideInset, kBottomInset);
    const QFont font = sharedFonts::weighted(sharedFonts::subheadline(), QFont::DemiBold);
    // An empty `onQuit` makes no quit button, and the continue button fills the row alone.
    // Otherwise both have stretch 1 and share the width.
    if (onQuit) {
        auto* quit = new QPushButton(localizedText("Quit"), this);
        quit->setObjectName("permissionsQuitButton");
        quit->setFont(font);
        quit->setFixedHeight(kButtonHeight);
        connect(quit, &QPushButton::clicked, this, [onQuit = std::move(onQuit)] { onQuit(); });
        row->addWidget(quit, 1);
    }
    continueButton_ = new QPushButton(this);
    continueButton_->setObjectName("permissionsContinueButton");
    continueButton_->setFont(font);
    continueButton_->setFixedHeight(kButtonHeight);
    continueButton_->setDefault(true);
    MacButtonStyle::apply(*continueButton_);
    // What comes next closes the step's window or sheet, once the button is done with itself.
    connect(continueButton_, &QPushButton::clicked, this,
            [this, onContinue = std::move(onContinue)] { afterControlHandling(*this, onContinue); });
    row->addWidget(continueButton_, 1);
    return row;
}

// Takes the label and the enabled state from one reading of `model_`, so the two always match. The
// state handed to the observer is not used.
void VellPermissionsView::showContinueButton() {
    const PermissionsStepModel::ContinueButton look = model_.continueButton();
    continueButton_->setText(QString::fromStdString(look.label));
    continueButton_->setEnabled(look.enabled);
}

}  // namespace vell
