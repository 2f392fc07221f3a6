#pragma once

#include <QProxyStyle>

class QAbstractButton;

namespace vell {

// The look of the settings panes' action buttons: a glass bezel with a rounded border of radius 16 points, and 16
// points more space beside the label on its leading and trailing edges only. The style only draws and sizes: the
// button keeps its label, font, role, enabled state and action. One style object serves every pane.
//
// Typical use:
//     SettingsGlassButtonStyle::apply(*checkButton);
class SettingsGlassButtonStyle final : public QProxyStyle {
public:
    static constexpr int kHorizontalPadding = 16;
    static constexpr int kCornerRadius = 16;

    // Gives `button` the shared style.
    static void apply(QAbstractButton& button);
    static SettingsGlassButtonStyle& shared();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    SettingsGlassButtonStyle() = default;
};

}  // namespace vell
