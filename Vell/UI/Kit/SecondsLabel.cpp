#include "Vell/UI/Kit/SecondsLabel.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/UI/Kit/LocalizedText.h"

#include <QEvent>
#include <QLocale>

#include <cmath>

namespace vell {

SecondsLabel::SecondsLabel(double value, QWidget* parent) : QLabel(parent), value_(value) {
    setObjectName("SecondsLabel");
    setValue(value);
}

void SecondsLabel::setValue(double value) {
    value_ = value;
    setText(secondsText(value));
}

void SecondsLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) setText(secondsText(value_));
    QLabel::changeEvent(event);
}

// Rounded to tenths first, so that a value that rounds to a whole number shows no fraction.
QString SecondsLabel::secondsText(double value) {
    const double tenths = std::round(value * 10) / 10;
    const bool whole = tenths == std::trunc(tenths);
    const QString number = QLocale().toString(tenths, 'f', whole ? 0 : 1);
    return QString::fromStdString(formatLocalized(localizedText("%@ seconds").toStdString(), number.toStdString()));
}

}  // namespace vell
