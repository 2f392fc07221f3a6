#pragma once

#include <QProxyStyle>

class QPushButton;

namespace vell {

// How a Mac draws a dialog's push buttons, over the platform's own style: the default button (the one Return
// presses) filled with the accent colour, its title in the highlighted text's colour, and a button marked as
// performing a destructive action with its title in the system's red, or, when it is also the default, filled red.
// The colours come from the button's palette as it draws, so they follow a switch of the appearance. One style
// object serves every button.
class MacButtonStyle final : public QProxyStyle {
public:
    static MacButtonStyle& shared();

    // The button draws in this style; with `destructive`, as a destructive action's.
    static void apply(QPushButton& button, bool destructive = false);
    static bool isDestructive(const QWidget* button);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    MacButtonStyle() = default;
};

}  // namespace vell
