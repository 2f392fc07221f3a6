/*
 * Makes the labels, annotated rows and application name that settings panes share. The widgets
 * made here get no parent from these functions, so the caller places them.
 */
#include "Vell/UI/Settings/SettingsTexts.h"

#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/AnnotationView.h"
#include "Vell/UI/LabelColour.h"

#include <QLabel>

namespace vell {

QLabel* makeSettingsText(const QString& text, const QFont& font, QColor colour) {
    auto* label = new QLabel(text);
    label->setFont(font);
    setLabelColour(*label, colour);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

QLabel* makeSettingsBadge(const QString& text, const QFont& font, QColor colour) {
    QLabel* badge = makeSettingsText(text, font, colour);
    badge->setWordWrap(false);
    badge->setTextFormat(Qt::PlainText);
    // The hint is taken before the padding applies, with the font set and wrapping off. A hint 16
    // high gives a radius of 16 / 2 + 2 = 10, half of the 20 the label measures with 2px padding
    // above and below.
    badge->setStyleSheet(QString("QLabel { color: rgba(%1, %2, %3, %4); background: rgba(0, 0, 0, 26); "
                                 "border-radius: %5px; padding: 2px 6px; }")
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(colour.alpha())
                             .arg(badge->sizeHint().height() / 2 + 2));
    return badge;
}

AnnotationView* annotateRow(QWidget* row, const QString& description, int spacing) {
    // No alignment of its own, so the row takes the whole width and its control stands at the trailing end.
    return new AnnotationView(row, description, {.alignment = Qt::Alignment(), .spacing = spacing});
}

const std::string& settingsAppName() {
    // Read once, on the first call; the reference stays valid until the program ends, and a later
    // change of the name is not picked up.
    static const std::string name = displayName();
    return name;
}

}  // namespace vell
