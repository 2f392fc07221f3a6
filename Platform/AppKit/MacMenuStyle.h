#pragma once

#include <QProxyStyle>

namespace vell {

// How a Mac draws a menu's entries, over the platform's own style: the entry under the pointer on a rounded
// highlight inset from the menu's sides, and the chosen entry of a list marked with a check mark, not a check box.
// The window server rounds the menu's own corners. One style object serves every menu.
class MacMenuStyle final : public QProxyStyle {
public:
    static MacMenuStyle& shared();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    MacMenuStyle() = default;
};

}  // namespace vell
