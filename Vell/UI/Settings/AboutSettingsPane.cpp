/*
 * Builds the About pane and keeps its icon and copy button current. The constructor makes the
 * header before it subscribes, because makeHeader creates the icon view and the copy button that
 * the subscriptions write to. Pointer moves over the icon go through setHover, which changes the
 * shadow at once and asks for a repaint that works out the same tilt for the image. A copy fills
 * the pasteboard and then starts the feedback, whose published value sets the button's symbol and
 * texts. Links reach the workspace as strings.
 */
#include "Vell/UI/Settings/AboutSettingsPane.h"

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/QtImage.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Host/Host.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMenu.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Settings/AboutIconTilt.h"
#include "Vell/UI/Settings/UpdateSettingsSection.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// Twice the centre of 90 that AboutIconTilt.cpp measures from. The two must change together, or
// the icon would no longer lie level with the pointer at its middle.
constexpr int kIconSide = 180;
constexpr int kAppNameSize = 60;

QPushButton* makeLinkButton(const char* name, const QString& title, const std::string& symbol) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    button->setFlat(true);
    showButtonSymbol(*button, symbol);
    return button;
}

QLabel* makeSecondaryText(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

AboutIconView::AboutIconView(Host& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("aboutIcon");
    setFixedSize(kIconSide, kIconSide);
    // Without tracking, Qt sends move events only while a mouse button is held, and the icon would
    // not follow a plain hover.
    setMouseTracking(true);
    // setHover casts graphicsEffect() to this type, so the effect is installed before the first
    // setHover call and must stay a drop shadow.
    setGraphicsEffect(new QGraphicsDropShadowEffect(this));
    setHover(std::nullopt);
}

void AboutIconView::setIcon(QImage icon) {
    icon_ = std::move(icon);
    update();
}

void AboutIconView::setHover(std::optional<QPointF> location) {
    hover_ = location;
    // The reduce-motion option is read at each call, here and in paintEvent, so a change of it
    // reaches the shadow at the next hover change and the image at the next repaint.
    const AboutIconTilt tilt = aboutIconTilt(
        location ? std::optional<Point>(Point{location->x(), location->y()}) : std::nullopt, host_.reduceMotion());
    auto* shadow = static_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    // The opacity becomes an alpha from 0 to 255, cut to a whole number: 0.08 at rest gives 20,
    // and 0.28 under the pointer gives 71.
    shadow->setColor(QColor(0, 0, 0, static_cast<int>(tilt.shadowOpacity * 255)));
    shadow->setBlurRadius(tilt.shadowRadius);
    shadow->setOffset(tilt.shadowOffset.x, tilt.shadowOffset.y);
    update();
}

void AboutIconView::paintEvent(QPaintEvent*) {
    // Without an image nothing is drawn, but the view keeps its fixed size, so the header does not
    // shift.
    if (icon_.isNull()) return;
    const AboutIconTilt tilt = aboutIconTilt(
        hover_ ? std::optional<Point>(Point{hover_->x(), hover_->y()}) : std::nullopt, host_.reduceMotion());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform lean;
    // A point goes through these calls in reverse order: the last translate brings the icon's
    // centre (90, 90) to the origin, the rotations tilt about it, and the first translate puts it
    // back. Without the pair the icon would swing about its top left corner.
    lean.translate(kIconSide / 2.0, kIconSide / 2.0);
    lean.rotate(tilt.degreesAboutHorizontal, Qt::XAxis);
    lean.rotate(tilt.degreesAboutVertical, Qt::YAxis);
    lean.translate(-kIconSide / 2.0, -kIconSide / 2.0);
    painter.setTransform(lean);
    // Fits the image into the square with its proportions kept, then centres it: 512 by 256
    // becomes 180 by 90, drawn from (0, 45).
    const QSizeF fitted = QSizeF(icon_.size()).scaled(QSizeF(kIconSide, kIconSide), Qt::KeepAspectRatio);
    const QRectF target((kIconSide - fitted.width()) / 2, (kIconSide - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter.drawImage(target, icon_);
}

void AboutIconView::mouseMoveEvent(QMouseEvent* event) { setHover(event->position()); }

void AboutIconView::leaveEvent(QEvent*) { setHover(std::nullopt); }

AboutSettingsPane::AboutSettingsPane(const AboutSettingsPaneDependencies& dependencies, QWidget* parent)
    : QWidget(parent), dependencies_(dependencies), copyFeedback_(dependencies.mainLoop) {
    setObjectName("aboutSettingsPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new ZelForm;
    auto* header = new ZelSection(false);
    header->addRow(makeHeader());
    form->addSection(header);
    form->addSection(new UpdateSettingsSection(dependencies_.updates));
    layout->addWidget(form);
    // The sinks hold `this` as a bare pointer. `subscriptions_` is the last member declared and so
    // the first destroyed, ahead of the copy feedback it listens to; keep that order when adding
    // members.
    subscriptions_.add(dependencies_.host.appearanceChanges().sink([this](std::monostate) { loadApplicationIcon(); }));
    subscriptions_.add(copyFeedback_.didCopyVersion().publisher().sink([this](bool copied) { showCopyFeedback(copied); }));
    loadApplicationIcon();
}

// Leaving the pane ends the copy feedback's wait.
AboutSettingsPane::~AboutSettingsPane() { copyFeedback_.cancel(); }

QString AboutSettingsPane::versionLine(const Bundle& bundle) {
    // The placeholders are numbered, so a translation may put the build before the version. A
    // value the bundle lacks becomes empty text: version 1.4 without a build reads "Version 1.4
    // ()" in English. The views may point into temporaries, which live until this whole expression
    // ends, so the formatting has to stay inside it.
    return QString::fromStdString(formatLocalized(
        localizedText("Version %1$@ (%2$@)").toStdString(),
        {std::string_view(versionString(bundle).value_or("")), std::string_view(buildString(bundle).value_or(""))}));
}

QWidget* AboutSettingsPane::makeHeader() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, zelMetrics::kControlSpacing, 0, zelMetrics::kControlSpacing);
    line->setSpacing(zelMetrics::kRowSpacing);
    // This stretch and the one that ends the row share the spare width, which keeps the icon and
    // the texts centred.
    line->addStretch();
    icon_ = new AboutIconView(dependencies_.host);
    line->addWidget(icon_);

    auto* texts = new QVBoxLayout;
    const QFont nameFont = sharedFonts::system(kAppNameSize, QFont::Medium);
    auto* name = new QLabel(QString::fromStdString(displayName(dependencies_.bundle)));
    name->setObjectName("aboutAppName");
    name->setFont(nameFont);
    texts->addWidget(name);

    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(zelMetrics::kRelatedSpacing);
    auto* version = makeSecondaryText(versionLine(dependencies_.bundle), sharedFonts::title3());
    version->setObjectName("aboutVersion");
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionRow->addWidget(version);
    // The button gets no symbol, tooltip or accessible name here; showCopyFeedback sets all three.
    copyButton_ = new QPushButton;
    copyButton_->setObjectName("copyVersionButton");
    copyButton_->setFlat(true);
    connect(copyButton_, &QPushButton::clicked, this, [this] { copyVersionInfo(); });
    versionRow->addWidget(copyButton_);
    versionRow->addStretch();
    texts->addLayout(versionRow);

    auto* notice = makeSecondaryText(QString::fromStdString(legalNotice(dependencies_.bundle).value_or("")),
                                     sharedFonts::body());
    notice->setObjectName("aboutLegalNotice");
    texts->addWidget(notice);
    texts->addWidget(makeLinks());
    // Joining the row's layout is what makes the widgets in `texts` and its nested version row
    // children of `row`, which then deletes them.
    line->addLayout(texts);
    line->addStretch();
    return row;
}

QWidget* AboutSettingsPane::makeLinks() {
    const Constants& constants = dependencies_.constants;
    // The addresses are turned into strings while the pane is built and captured by value. A link
    // without a URL stays empty, and openLink then does nothing.
    const auto address = [](const std::optional<URL>& url) {
        return url ? std::optional<std::string>(url->absoluteString()) : std::nullopt;
    };
    auto* links = new QWidget;
    auto* line = new QHBoxLayout(links);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(zelMetrics::kRowSpacing);
    auto* support = makeLinkButton("supportLink", appNamedText("Support %@"), "heart.circle.fill");
    connect(support, &QPushButton::clicked, this,
            [this, donate = address(constants.donateURL())] { openLink(donate); });
    line->addWidget(support);

    auto* more = new ZelMenu(
        {}, {},
        {{.title = localizedText("Acknowledgements").toStdString(), .action = [this] { openAcknowledgements(); }},
         ZelMenuEntry::divider(),
         {.title = localizedText("Contribute").toStdString(),
          .action = [this, repository = address(constants.repositoryURL())] { openLink(repository); }},
         {.title = localizedText("Report a Bug").toStdString(),
          .action = [this, issues = address(constants.issuesURL())] { openLink(issues); }}});
    more->setObjectName("moreLinks");
    showButtonSymbol(*more->button(), "ellipsis.circle");
    more->button()->setToolTip(localizedText("More project links"));
    more->button()->setAccessibleName(localizedText("More"));
    line->addWidget(more);

    auto* translate = makeLinkButton("translateLink", appNamedText("Help translate %@"), "globe");
    connect(translate, &QPushButton::clicked, this,
            [this] { openLink(Constants::translationURL().absoluteString()); });
    line->addWidget(translate);
    line->addStretch();
    return links;
}

void AboutSettingsPane::openLink(const std::optional<std::string>& address) {
    if (address) dependencies_.workspace.openURL(*address);
}

void AboutSettingsPane::openAcknowledgements() {
    if (const auto file = dependencies_.bundle.resource("Acknowledgements.md")) {
        dependencies_.workspace.openURL("file://" + file->string());
    }
}

void AboutSettingsPane::copyVersionInfo() {
    // Cleared first, so that nothing from an earlier copy stays beside the new string.
    dependencies_.pasteboard.clearContents();
    dependencies_.pasteboard.setString(versionLine(dependencies_.bundle).toStdString());
    // Comes last, so the feedback starts only after the pasteboard has been given the line.
    copyFeedback_.copied();
}

void AboutSettingsPane::showCopyFeedback(bool copied) {
    // The button shows a symbol and no title, so this text is both its tooltip and what a screen
    // reader announces.
    const QString text = localizedText(copied ? "Copied" : "Copy version info");
    showButtonSymbol(*copyButton_, copied ? "checkmark" : "doc.on.doc");
    copyButton_->setToolTip(text);
    copyButton_->setAccessibleName(text);
}

void AboutSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadApplicationIcon();
}

void AboutSettingsPane::loadApplicationIcon() {
    const ImageRef icon = dependencies_.workspace.icon(dependencies_.bundle.path().string());
    // A missing icon is passed on as a null image, which also takes away the one shown before.
    icon_->setIcon(icon ? qImageOf(*icon) : QImage());
}

}  // namespace vell
