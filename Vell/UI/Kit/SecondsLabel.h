#pragma once

#include <QLabel>

namespace vell {

// A duration as the settings' sliders show it beside them: the number of seconds in the person's locale with no
// fraction digit or one ("2 seconds", "0.3 seconds"). Main thread only.
class SecondsLabel : public QLabel {
public:
    explicit SecondsLabel(double value, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return value_; }

    // The text shown for `value` seconds.
    static QString secondsText(double value);

protected:
    // A change of the locale writes the number anew.
    void changeEvent(QEvent* event) override;

private:
    double value_;
};

}  // namespace vell
