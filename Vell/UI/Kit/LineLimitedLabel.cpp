/*
 * Shows plain text in at most a set number of lines, ending in an ellipsis when more is left. Both
 * the height and the painting take their lines from linesAt(), so the space asked for matches what
 * is drawn at the same width.
 */
#include "Vell/UI/Kit/LineLimitedLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace vell {

// A limit of zero or less becomes one line. The ignored horizontal policy lets a row make the
// label narrower than its text.
LineLimitedLabel::LineLimitedLabel(const QString& text, int mostLines, QWidget* parent)
    : QLabel(text, parent), mostLines_(std::max(1, mostLines)) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QStringList LineLimitedLabel::linesAt(int width) const {
    QStringList lines;
    const QString& shown = text();
    if (shown.isEmpty() || width <= 0) return lines;
    QTextLayout layout(shown, font());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before textLength() is read, as it decides where the line breaks.
        line.setLineWidth(width);
        const int start = line.textStart();
        // With a limit of 2, the first pass has 0 + 1 and adds a wrapped line; the second has 1 +
        // 1 and takes all the remaining text.
        if (lines.size() + 1 == mostLines_) {
            // The last line shows what is left, cut short with an ellipsis when it does not fit.
            lines << fontMetrics().elidedText(shown.mid(start).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << shown.mid(start, line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
    // An empty text still takes the height of one line.
    const qsizetype lines = std::max<qsizetype>(1, linesAt(width).size());
    return static_cast<int>(lines) * fontMetrics().lineSpacing();
}

// As wide as the text on one line, which its row never has to give.
QSize LineLimitedLabel::sizeHint() const {
    // Before the label has a width, the largest one stands in, so ordinary text counts as one
    // line.
    return {fontMetrics().horizontalAdvance(text()), heightForWidth(width() > 0 ? width() : QWIDGETSIZE_MAX)};
}

QSize LineLimitedLabel::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = fontMetrics().lineSpacing();
    int top = 0;
    for (const QString& line : linesAt(width())) {
        painter.drawText(QRect(0, top, width(), lineHeight), static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) |
                                                                  Qt::AlignTop | Qt::TextSingleLine,
                         line);
        top += lineHeight;
    }
}

}  // namespace vell
