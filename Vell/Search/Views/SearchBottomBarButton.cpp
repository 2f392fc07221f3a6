/*
 * Draws a flat push button whose face is a row of child labels rather than the button's own text.
 * The constructor installs a horizontal layout, and each call such as `text` or `characterCap`
 * appends one label and returns the button, so chained calls set the order from the leading side.
 * The button's own paint handler is empty, so what shows is what the labels paint. Pressing and
 * releasing change only the palette, which the labels inherit, and a click runs the action given
 * at construction.
 */
#include "Vell/Search/Views/SearchBottomBarButton.h"

#include "Platform/AppKit/ImageResource.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace vell {

namespace {

constexpr int kBottomBarButtonPadding = 3;
constexpr int kSearchKeyCapRadius = 5;

// A key cap: its text on a small glass key, in the window's text colour.
class SearchKeyCap final : public QLabel {
public:
    // A `pointSize` of 0 keeps the font the label inherits.
    SearchKeyCap(const QString& text, const QMargins& padding, int pointSize) : QLabel(text) {
        setObjectName("keyCap");
        setContentsMargins(padding);
        if (pointSize > 0) setFont(sharedFonts::system(pointSize));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 56));
        painter.drawRoundedRect(QRectF(rect()), kSearchKeyCapRadius, kSearchKeyCapRadius);
        // The painter has to end here, since `QLabel::paintEvent` opens its own on the same
        // widget; the text then lands on top of the key.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The cap starts without a parent; adding it to the button's layout hands it to the button, which
// deletes it.
QLabel* searchKeyCap(const QString& text, const QMargins& padding, int pointSize = 0) {
    return new SearchKeyCap(text, padding, pointSize);
}

}  // namespace

SearchBottomBarButton::SearchBottomBarButton(const char* objectName, std::function<void()> action, int spacing,
                                             QWidget* parent)
    : QPushButton(parent), label_(new QHBoxLayout(this)) {
    setObjectName(objectName);
    setFlat(true);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kHeight);
    setMinimumWidth(kHeight);
    constexpr int padding = kBottomBarButtonPadding;
    label_->setContentsMargins(padding, padding, padding, padding);
    label_->setSpacing(spacing);
    connect(this, &QPushButton::pressed, this, [this] { setOpacity(kPressedOpacity); });
    connect(this, &QPushButton::released, this, [this] { setOpacity(1); });
    // Qt emits `released` before `clicked`, so full opacity is back before the action runs. The
    // action is called unchecked and must not be empty.
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize SearchBottomBarButton::sizeHint() const {
    return QSize(std::max(kHeight, label_->totalSizeHint().width()), kHeight);
}

// The label's texts fade with the button, the window's own text colour at the opacity.
void SearchBottomBarButton::setOpacity(double opacity) {
    opacity_ = opacity;
    QPalette faded = palette();
    // Starts from the window's colour, not the button's already faded one, so fades don't
    // multiply: an opaque text goes to 0.7 and back to 1.
    QColor text = window()->palette().color(QPalette::WindowText);
    text.setAlphaF(static_cast<float>(text.alphaF() * opacity));
    faded.setColor(QPalette::WindowText, text);
    setPalette(faded);
}

SearchBottomBarButton& SearchBottomBarButton::text(std::string_view english) {
    auto* text = new QLabel(localizedText(english));
    text->setContentsMargins(5, 0, 0, 0);
    label_->addWidget(text);
    return *this;
}

SearchBottomBarButton& SearchBottomBarButton::plain(std::string_view character) {
    label_->addWidget(new QLabel(QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size()))));
    return *this;
}

SearchBottomBarButton& SearchBottomBarButton::characterCap(std::string_view character) {
    label_->addWidget(
        searchKeyCap(QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size())), {4, 2, 4, 2}));
    return *this;
}

SearchBottomBarButton& SearchBottomBarButton::returnCap() {
    label_->addWidget(searchKeyCap(QString::fromUtf8("\u21A9"), {7, 0, 7, 0}));
    return *this;
}

SearchBottomBarButton& SearchBottomBarButton::escapeCap() {
    label_->addWidget(searchKeyCap(QString::fromUtf8("\u238B"), {4, 2, 4, 2}, 12));
    return *this;
}

SearchBottomBarButton& SearchBottomBarButton::image(const char* resourceName) {
    auto* picture = new QLabel;
    const QImage image = ImageResource(resourceName).image();
    // 22 less 3 of padding and 2 of margin on both sides leaves 12, so a 24 by 12 picture is drawn
    // 12 by 6.
    const int side = kHeight - 2 * kBottomBarButtonPadding - 4;
    // A picture that fails to load still adds its label, only blank.
    if (!image.isNull()) {
        picture->setPixmap(QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    picture->setContentsMargins(2, 2, 2, 2);
    label_->addWidget(picture);
    return *this;
}

// The label alone: no bevel, no background, no highlight.
void SearchBottomBarButton::paintEvent(QPaintEvent*) {}

}  // namespace vell
