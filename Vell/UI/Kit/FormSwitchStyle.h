#pragma once

#include <QProxyStyle>

namespace vell {

// The look of a switch in a settings form: its title at the leading end of the row and its box at the trailing
// end, where every other row of the form keeps its control, so that the boxes of a form stand in one column. The
// style only places and draws: the switch keeps its text, font, state and action; a click anywhere on its row
// still flips it. One style object serves every form. Main thread only.
class FormSwitchStyle final : public QProxyStyle {
public:
    static FormSwitchStyle& shared();

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    FormSwitchStyle() = default;
};

}  // namespace vell
