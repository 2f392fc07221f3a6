#pragma once

#include <QColor>
#include <QLabel>

namespace vell {

// The settings kit's badge: a short plain text on a capsule of `fill`, its text and fill in the value of their role
// for the window's appearance at each switch of it (LabelColors.h), padded by the kit's badge padding.
class SettingsBadge final : public QLabel {
public:
    SettingsBadge(const QString& text, const QFont& font, QColor colour, QColor fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

}  // namespace vell
