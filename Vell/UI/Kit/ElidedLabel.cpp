/*
 * Keeps the whole text apart from the cut text that the base label shows. Size hints are computed
 * from the whole text, while a change of text, width or font cuts it anew to the room inside the
 * margins.
 */
#include "Vell/UI/Kit/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace vell {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

}  // namespace

ElidedLabel::ElidedLabel(QString text, QWidget* parent) : QLabel(parent) {
    // Markup characters show as typed, which matches how the text is measured.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(std::move(text));
}

void ElidedLabel::setFullText(QString text) {
    full_ = std::move(text);
    updateGeometry();
    elide();
}

int ElidedLabel::marginWidth() const {
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin();
}

QSize ElidedLabel::sizeHint() const {
    // The base label would measure the cut text, and the label could then never ask to grow back.
    return {fontMetrics().horizontalAdvance(full_) + marginWidth(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // A text narrower than the ellipsis needs only its own width.
    return {std::min(sizeHint().width(), fontMetrics().horizontalAdvance(kEllipsis) + marginWidth()),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width() - marginWidth()));
    // Setting a text can set off another layout pass, so an unchanged one is left alone.
    if (shown != text()) setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace vell
