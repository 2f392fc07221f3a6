/*
 * Makes a flat button whose label is a row of texts, key caps and pictures. Each chained call
 * appends one widget to the layout and returns the button, so the order of the calls is the order
 * on screen. The button paints nothing itself; its child widgets are all that shows, and a press
 * is seen only as their text fading.
 */
#include "Vell/Search/SearchBottomBarButton.h"

#include "Platform/AppKit/ImageResource.h"
#include "Vell/UI/LocalizedText.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace vell {

namespace {

constexpr int kBottomBarButtonPadding = 3;
constexpr int kSearchKeyCapRadius = 5;

QLabel* searchKeyCap(const QString& text, const QMargins& padding, int pointSize = 0) {
    auto* cap = new QLabel(text);
    cap->setObjectName("keyCap");
    // The selector names the object, so the style stays on the cap. Style sheets take padding as
    // top, right, bottom, left, while `QMargins` starts at the left: margins of {7, 0, 7, 0}
    // become "0px 7px 0px 7px".
    QString style = QString("QLabel#keyCap { background-color: rgba(128, 128, 128, 56); border-radius: %1px; "
                            "padding: %2px %3px %4px %5px; }")
                        .arg(kSearchKeyCapRadius)
                        .arg(padding.top())
                        .arg(padding.right())
                        .arg(padding.bottom())
                        .arg(padding.left());
    cap->setStyleSheet(style);
    // Zero keeps the label's default size, as a font's point size must be above zero.
    if (pointSize > 0) {
        QFont font = cap->font();
        font.setPointSize(pointSize);
        cap->setFont(font);
    }
    return cap;
}

}  // namespace

SearchBottomBarButton::SearchBottomBarButton(const char* objectName, std::function<void()> action, int spacing,
                                             QWidget* parent)
    : QPushButton(parent), label_(new QHBoxLayout(this)) {
    setObjectName(objectName);
    setFlat(true);
    // A click must not take the keyboard focus from the field being typed in.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kHeight);
    setMinimumWidth(kHeight);
    constexpr int padding = kBottomBarButtonPadding;
    label_->setContentsMargins(padding, padding, padding, padding);
    label_->setSpacing(spacing);
    connect(this, &QPushButton::pressed, this, [this] { setOpacity(kPressedOpacity); });
    connect(this, &QPushButton::released, this, [this] { setOpacity(1); });
    // Qt emits `released` before `clicked`, so the full opacity is back before the action runs.
    // The action is called unchecked and must not be empty.
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

// A push button's own hint measures its text and icon, which are unused here, so the layout is
// measured instead. A label narrower than the height gives a square.
QSize SearchBottomBarButton::sizeHint() const {
    return QSize(std::max(kHeight, label_->totalSizeHint().width()), kHeight);
}

// The label's texts fade with the button, the window's own text colour at the opacity.
void SearchBottomBarButton::setOpacity(double opacity) {
    opacity_ = opacity;
    QPalette faded = palette();
    // Starts from the window's colour and not the button's own, which is already faded after a
    // press: half of it times 1 on release would stay half.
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
    // A string view need not end in a null character, so its length is passed along.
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
    // The one cap with a point size of its own.
    label_->addWidget(searchKeyCap(QString::fromUtf8("\u238B"), {4, 2, 4, 2}, 12));
    return *this;
}

SearchBottomBarButton& SearchBottomBarButton::image(const char* resourceName) {
    auto* picture = new QLabel;
    const QImage image = ImageResource(resourceName).image();
    // Takes off the layout's padding of 3 and the picture's margin of 2 on both sides, 10 in all:
    // a height of 30 would leave 20.
    const int side = kHeight - 2 * kBottomBarButtonPadding - 4;
    // A picture that cannot be loaded leaves an empty label in its place.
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
