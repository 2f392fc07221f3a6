/*
 * Builds the section's widgets once and from then on copies the model's state into them. A click
 * on the button only starts a capture on the model; the outcome arrives through the model's change
 * callback, which runs update() to set texts and visibility and then showFrame() to draw the
 * picture. Showing the section runs update() too, while a resize runs showFrame() alone. Both use
 * the widget pointers unchecked, so the widgets have to be built before the first call.
 */
#include "Vell/UI/Settings/CaptureInspectorSection.h"

#include "Platform/AppKit/QtImage.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// The format is localized with its placeholder still in it and the name is put in afterwards, so
// the lookup key stays the same whatever the application is called.
QString appNamed(std::string_view format) {
    return QString::fromStdString(formatLocalized(localizedText(format).toStdString(), settingsAppName()));
}

QLabel* makeHeader() {
    auto* header = new QLabel(appNamed("What %@ Sees"));
    header->setObjectName("captureInspectorHeader");
    return header;
}

QLabel* makeNothingKeptFooter() {
    return makeSettingsText(
        localizedText("Nothing shown here is saved or sent anywhere; the capture exists only while this page is open."),
        sharedFonts::footnote(), labelColors::secondary);
}

// The frame scaled to `width` with its aspect ratio, clipped to a rounded rectangle and outlined inside it.
QPixmap framePicture(const QImage& image, int width) {
    // A null pixmap comes back for an empty image or no room, and the label then shows nothing.
    // The width can be negative, because showFrame() subtracts a fixed amount from the space it
    // has.
    if (image.isNull() || width <= 0) return {};
    // Frames are only ever shrunk: at width 600, a 3000-pixel-wide frame becomes 600 wide and a
    // fifth as tall, while a 400-pixel-wide one keeps its size.
    const QImage scaled = image.width() > width ? image.scaledToWidth(width, Qt::SmoothTransformation) : image;
    QPixmap picture(scaled.size());
    // A new pixmap's pixels are undefined, and the clip below keeps the image out of the corners,
    // so they must be made transparent first.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // A one-pixel line is centred on its path. Inset by half a pixel, the path of a 100-pixel-wide
    // picture runs from 0.5 to 99.5 and the line fills the edge pixels instead of losing its outer
    // half.
    outline.addRoundedRect(QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5), zelMetrics::kSmallRadius,
                           zelMetrics::kSmallRadius);
    painter.setClipPath(outline);
    painter.drawImage(0, 0, scaled);
    // The clip runs along the middle of the outline, so leaving it on would cut off the outer half
    // of the stroke.
    painter.setClipping(false);
    painter.setPen(QPen(labelColors::separator, 1));
    painter.drawPath(outline);
    return picture;
}

}  // namespace

CaptureInspectorSection::CaptureInspectorSection(MenuBarCaptureInspection::Dependencies dependencies, QWidget* parent)
    : ZelSection(true, makeHeader(), makeNothingKeptFooter(), parent), model_(std::move(dependencies)) {
    setObjectName("captureInspectorSection");
    addRow(makeExplanation());
    addRow(makeControls());
    frame_ = new QWidget;
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(zelMetrics::kControlSpacing);
    frameImage_ = new QLabel;
    frameImage_->setObjectName("captureInspectorFrame");
    frameImage_->setAlignment(Qt::AlignCenter);
    // With the ignored size hint and this minimum, the picture's width does not count in the
    // layout. Otherwise a picture drawn for a wide section would stop the section from becoming
    // narrower again.
    frameImage_->setMinimumWidth(1);
    frameImage_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frameBounds_ = makeSettingsText({}, sharedFonts::caption(), labelColors::secondary);
    frameBounds_->setObjectName("captureInspectorBounds");
    frameLayout->addWidget(frameImage_);
    frameLayout->addWidget(frameBounds_);
    addRow(frame_);
    errorText_ = makeSettingsText({}, sharedFonts::footnote(), labelColors::destructive);
    errorText_->setObjectName("captureInspectorError");
    addRow(errorText_);
    // Set only now that every widget update() touches exists; the call after it shows the model's
    // starting state.
    model_.setOnChange([this] { update(); });
    update();
}

QWidget* CaptureInspectorSection::makeExplanation() {
    auto* explanation = new QWidget;
    auto* layout = new QVBoxLayout(explanation);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kTightSpacing);
    for (const char* text :
         {"Vell reads a band across the top of your display — the menu bar and its background. That band can contain "
          "the frontmost app's menus.",
          "Item icons are cropped out of this band to draw the layout editor, the Bar, and Search."}) {
        layout->addWidget(makeSettingsText(localizedText(text), sharedFonts::footnote(), labelColors::secondary));
    }
    return explanation;
}

QWidget* CaptureInspectorSection::makeControls() {
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    captureButton_ = new QPushButton(localizedText("Capture One Frame"));
    captureButton_->setObjectName("captureOneFrameButton");
    connect(captureButton_, &QPushButton::clicked, this, [this] { model_.captureOneFrame(); });
    progress_ = new QProgressBar;
    // An empty range turns the bar into a busy indicator, since a capture reports no progress.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(16, 16);
    permissionNote_ = makeSettingsText(appNamed("Screen Recording is off, so %@ reads nothing."),
                                       sharedFonts::footnote(), labelColors::secondary);
    permissionNote_->setObjectName("captureInspectorPermissionNote");
    permissionNote_->setWordWrap(false);
    capturedTime_ = makeSettingsText({}, sharedFonts::caption(), labelColors::secondary);
    capturedTime_->setObjectName("captureInspectorTime");
    capturedTime_->setWordWrap(false);
    layout->addWidget(captureButton_);
    layout->addWidget(progress_);
    layout->addWidget(permissionNote_);
    layout->addStretch(1);
    layout->addWidget(capturedTime_);
    return controls;
}

void CaptureInspectorSection::showEvent(QShowEvent* event) {
    ZelSection::showEvent(event);
    update();
}

void CaptureInspectorSection::resizeEvent(QResizeEvent* event) {
    // The picture is drawn again from the model's full frame, not from the pixmap on show, so
    // detail lost in a narrow section returns when it widens.
    ZelSection::resizeEvent(event);
    showFrame();
}

// Hides QWidget::update(): within this class the name means copying the model's state to the
// widgets, not scheduling a repaint.
void CaptureInspectorSection::update() {
    const bool capturing = model_.isCapturing();
    captureButton_->setHidden(capturing);
    progress_->setVisible(capturing);
    captureButton_->setEnabled(model_.canCapture());
    permissionNote_->setVisible(!model_.hasScreenRecording());
    const auto& capturedAt = model_.capturedAt();
    capturedTime_->setVisible(capturedAt.has_value());
    if (capturedAt) {
        // Fractions of a second are dropped and the time is shown in the local time zone, in the
        // locale's short form.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(*capturedAt));
        capturedTime_->setText(QLocale().toString(when.time(), QLocale::ShortFormat));
    }
    // Picture and bounds are shown together or not at all, which also makes it valid to
    // dereference the inspected frame below. The error is handled apart from this, so it can
    // appear along with a frame.
    const bool hasFrame = model_.inspection() && model_.inspectedFrame();
    frame_->setVisible(hasFrame);
    if (hasFrame) frameBounds_->setText(QString::fromStdString(MenuBarCaptureInspection::frameBoundsText(*model_.inspectedFrame())));
    showFrame();
    const auto& error = model_.errorMessage();
    errorText_->setVisible(error.has_value());
    errorText_->setText(error ? QString::fromStdString(*error) : QString());
}

void CaptureInspectorSection::showFrame() {
    // isVisibleTo() asks whether the frame would show if the section did, so the picture can be
    // prepared before the section is on screen, when isVisible() would still be false.
    if (!frame_->isVisibleTo(this) || !model_.inspection()) return;
    // For rows with 600 pixels of content width, the picture is at most 576 wide.
    frameImage_->setPixmap(framePicture(qImageOf(*model_.inspection()), rows()->contentsRect().width() - 24));
}

}  // namespace vell
