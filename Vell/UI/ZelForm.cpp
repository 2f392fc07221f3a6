#include "Vell/UI/ZelForm.h"

#include "Vell/UI/OnFrameChange.h"
#include "Vell/UI/ZelFormMargins.h"

#include <QVBoxLayout>

#include <cmath>

namespace vell {

namespace {

// The grouped form's room between its sections and around them.
constexpr int kFormSectionSpacing = 20;
constexpr int kFormVerticalInset = 20;

}  // namespace

ZelForm::ZelForm(QWidget* parent) : QScrollArea(parent), content_(new QWidget), sections_(new QVBoxLayout(content_)) {
    setObjectName("ZelForm");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The window's own background shows behind the groups.
    viewport()->setAutoFillBackground(false);
    content_->setObjectName("ZelFormContent");
    content_->setAutoFillBackground(false);
    sections_->setSpacing(kFormSectionSpacing);
    sections_->setContentsMargins(0, kFormVerticalInset, 0, kFormVerticalInset);
    sections_->addStretch();
    setWidget(content_);
    setFocusPolicy(Qt::NoFocus);
    content_->setFocusPolicy(Qt::NoFocus);
    setAccessibleName("ZelForm");
    followWidth(0);
    onFrameChange(*this, [this](const Rect& frame) { followWidth(frame.width()); });
}

void ZelForm::addSection(QWidget* section) { sections_->insertWidget(sections_->count() - 1, section); }

int ZelForm::horizontalMargin() const { return sections_->contentsMargins().left(); }

// Qt lays out in whole pixels: a half-point margin rounds down on the left and up on the right, so the rows keep
// the width the formula gives them.
void ZelForm::followWidth(double formWidth) {
    const double margin = zelForm::horizontalMargin(formWidth);
    const int left = static_cast<int>(std::floor(margin));
    const int right = static_cast<int>(std::ceil(margin));
    sections_->setContentsMargins(left, kFormVerticalInset, right, kFormVerticalInset);
}

}  // namespace vell
