#pragma once

#include <QLabel>
#include <QStringList>

namespace vell {

// A text that wraps at the width its row gives it onto at most `mostLines` lines, the last of them ending in an
// ellipsis when the text goes on beyond it, as a text with a line limit does on a Mac; it is as tall as the lines it
// shows and never widens its row. Its text, font, colour (the palette's window text) and horizontal alignment are
// a label's. Main thread only.
class LineLimitedLabel final : public QLabel {
public:
    LineLimitedLabel(const QString& text, int mostLines, QWidget* parent = nullptr);

    // The lines as they show at `width`.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const int mostLines_;
};

}  // namespace vell
