#pragma once

#include <QColor>
#include <QWidget>

namespace vell {

class SectionedListRows;

// The appearance a view is drawn in.
enum class ColorScheme { light, dark };

// The view of one sectioned-list row: its content over the accent colour, filled at 0.5 while selected and 0.25
// while the pointer is over it, in a rounded rectangle (radius 10) for a selectable row; a row that cannot be
// selected is square and never filled. At least 22 by 22 points, else the size of its content. A click anywhere
// in it selects it, selectable or not; a double-click also runs its action, once. Main thread only.
class SectionedListRow : public QWidget {
public:
    static constexpr int kMinimumSide = 22;
    static constexpr double kSelectableCornerRadius = 10;
    static constexpr double kSelectedFillOpacity = 0.5;
    static constexpr double kHoveredFillOpacity = 0.25;

    SectionedListRow(SectionedListRows& rows, int row, ColorScheme scheme, QWidget* parent);

    int row() const { return row_; }
    QWidget* content() const { return content_; }
    bool isHovering() const { return isHovering_; }
    double fillOpacity() const;
    double cornerRadius() const;
    // The primary colour, of the dark appearance for a selected row in the light one, so that its content reads
    // light on the accent fill; a selected heading has no fill, so it keeps the ordinary colour.
    QColor foreground() const;

    // After the selection or the appearance changed.
    void refresh(ColorScheme scheme);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool isHovering);

    SectionedListRows& rows_;
    const int row_;
    QWidget* content_;
    ColorScheme scheme_;
    bool isHovering_ = false;
};

}  // namespace vell
