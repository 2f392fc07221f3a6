#include "Vell/UI/Kit/SettingsTexts.h"

#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SettingsBadge.h"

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

QLabel* makeSettingsBadge(const QString& text, const QFont& font, QColor colour, QColor fill) {
    return new SettingsBadge(text, font, colour, fill);
}

AnnotationView* annotateRow(QWidget* row, const QString& description, int spacing) {
    // No alignment of its own, so the row takes the whole width and its control stands at the trailing end.
    return new AnnotationView(row, description, {.alignment = Qt::Alignment(), .spacing = spacing});
}

const std::string& settingsAppName() {
    static const std::string name = displayName();
    return name;
}

}  // namespace vell
