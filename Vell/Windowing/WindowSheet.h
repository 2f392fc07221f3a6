#pragma once

#include <QWidget>

namespace vell {

// The sheet of a window, as AppKit attaches one to a window below its title bar: the sheet's content, at its size
// hint, on a panel of the window's colour with an edge ("windowSheetPanel"), centred along the top of the window's
// content, which stays drawn around it. While a sheet is up the content takes no clicks and the sheet takes the
// keyboard focus. One content at a time; the contents shown once stay in the sheet, hidden, for their next turn.
// Main thread only.
class WindowSheet final : public QWidget {
public:
    // Over `windowContent`, a child of a window that outlives the sheet, wherever the content lies in the window.
    explicit WindowSheet(QWidget& windowContent);

    // Takes `content` into the sheet, hidden until it is presented.
    void hold(QWidget* content);
    // Shows `content` as the sheet, taking it, or, for null, no sheet; the content shown before hides.
    void present(QWidget* content);
    QWidget* presented() const { return presented_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();

    QWidget& windowContent_;
    QWidget* panel_ = nullptr;
    QWidget* presented_ = nullptr;
};

// Whether the widget stands in a window's sheet.
bool isInSheet(const QWidget& widget);

}  // namespace vell
