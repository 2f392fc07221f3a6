#include "Vell/UI/Kit/AnnotationView.h"

#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vell {

AnnotationView::AnnotationView(QWidget* annotated, const QString& description, AnnotationStyle style,
                               QWidget* parent)
    : QWidget(parent), description_(new QLabel(description, this)) {
    setObjectName("AnnotationView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.spacing);
    // A control that takes its row's width (a slider's row) spans the annotation; any other keeps its own size.
    layout->addWidget(annotated, 0, takesTheRowsWidth(*annotated) ? Qt::Alignment() : style.alignment);
    description_->setObjectName("annotation");
    description_->setFont(style.font.value_or(sharedFonts::rowDescription()));
    setLabelColour(*description_, style.foreground);
    // Wrapping makes the label's height follow its width: its size policy is set first, which would undo that.
    description_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    description_->setWordWrap(true);
    description_->setAlignment(style.alignment);
    layout->addWidget(description_);
    // Its height follows its width (the description wraps); a vertical size fixed to its hint would cut the
    // wrapped lines off.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    settingsDescriptionsVisibilityChanged();
}

bool AnnotationView::isDescriptionShown() const { return !description_->isHidden(); }

void AnnotationView::settingsDescriptionsVisibilityChanged() {
    const bool hidden = !settingsDescriptionsVisible(*this);
    if (hidden == description_->isHidden()) return;
    description_->setHidden(hidden);
    // The layouts around keep the old height until told this view's own changed.
    updateGeometry();
}

// A view put inside another sees the value set around its new place.
bool AnnotationView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) settingsDescriptionsVisibilityChanged();
    return QWidget::event(event);
}

}  // namespace vell
