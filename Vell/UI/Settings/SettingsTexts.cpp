#include "Vell/UI/Settings/SettingsTexts.h"

#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/AnnotationView.h"

#include <QLabel>

namespace vell {

QLabel* makeSettingsText(const QString& text, const QFont& font, QColor colour) {
    auto* label = new QLabel(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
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
