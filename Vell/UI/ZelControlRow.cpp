#include "Vell/UI/ZelControlRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace vell {

QLabel* layOutControlRow(QWidget& row, const QString& label, QWidget* control) {
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* title = nullptr;
    if (!label.isEmpty()) {
        title = new QLabel(label, &row);
        title->setObjectName("rowTitle");
        layout->addWidget(title);
        layout->addStretch(1);
    }
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(control);
    if (!title) layout->addStretch(1);
    return title;
}

void styleAsGlassButton(QWidget& button) {
    button.setStyleSheet("QPushButton { background-color: rgba(255, 255, 255, 180); border: 0.5px solid "
                         "rgba(0, 0, 0, 40); border-radius: 6px; padding: 3px 10px; }");
}

}  // namespace vell
