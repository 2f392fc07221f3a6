#include "Vell/UI/Kit/ZelForm.h"

#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/OnFrameChange.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelFormMargins.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>
#include <vector>

namespace vell {

namespace {

// The controls under `root` that Tab stops at, in the order of the widget tree: the sections' order, and each
// section's rows from the top.
void collectFormTabStops(const QWidget& root, std::vector<QWidget*>& stops) {
    for (QObject* child : root.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) continue;
        // A control that hands its focus to a part of it is stopped at through that part.
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) stops.push_back(widget);
        collectFormTabStops(*widget, stops);
    }
}

// A Mac's scroller: a slim rounded knob in the secondary label colour of the appearance on no track of its own, so
// that the window shows through it in either appearance.
QString scrollerStyle(bool dark) {
    return QStringLiteral("QScrollBar:vertical { background: transparent; border: none; width: 10px; margin: 0; }"
                          " QScrollBar::handle:vertical { background: %1; border-radius: 3px; margin: 2px;"
                          " min-height: 24px; }"
                          " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                          " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(styleSheetColour(labelColors::inAppearance(labelColors::secondary, dark)));
}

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
    sections_->setSpacing(zelMetrics::kSectionSpacing);
    sections_->setContentsMargins(0, zelMetrics::kWindowInset, 0, zelMetrics::kWindowInset);
    sections_->addStretch();
    setWidget(content_);
    content_->setFocusPolicy(Qt::NoFocus);
    setAccessibleName("ZelForm");
    // The rows' titles and controls read in the body text, above the smaller descriptions under them.
    setFont(sharedFonts::rowLabel());
    followWidth(0);
    onFrameChange(*this, [this](const Rect& frame) { followWidth(frame.width()); });
    followAppearanceInStyleSheet(*verticalScrollBar(), scrollerStyle);
}

void ZelForm::addSection(QWidget* section) {
    sections_->insertWidget(sections_->count() - 1, section);
    gatherTabStops();
}

// Rows may have joined the sections after they were added.
void ZelForm::showEvent(QShowEvent* event) {
    gatherTabStops();
    QScrollArea::showEvent(event);
}

// A widget joining a window goes to the end of its tab order, so a section added after other widgets of the
// window were made would otherwise be reached only after them: the stops are put straight after the form.
void ZelForm::gatherTabStops() {
    std::vector<QWidget*> stops;
    collectFormTabStops(*content_, stops);
    // Qt orders only tab stops, and would put a proxy in the form's place.
    setFocusProxy(nullptr);
    setFocusPolicy(stops.empty() ? Qt::NoFocus : Qt::TabFocus);
    QWidget* previous = this;
    for (QWidget* stop : stops) {
        setTabOrder(previous, stop);
        previous = stop;
    }
    // A hidden or disabled first control would make the form itself an invisible stop.
    const auto reachable = std::ranges::find_if(
        stops, [this](const QWidget* stop) { return stop->isVisibleTo(content_) && stop->isEnabled(); });
    if (reachable != stops.end()) setFocusProxy(*reachable);
}

QVBoxLayout* layOutSectionColumn(QWidget& owner) {
    auto* column = new QVBoxLayout(&owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(zelMetrics::kSectionSpacing);
    return column;
}

int ZelForm::horizontalMargin() const { return sections_->contentsMargins().left(); }

// Qt lays out in whole pixels: a half-point margin rounds down on the left and up on the right, so the rows keep
// the width the formula gives them.
void ZelForm::followWidth(double formWidth) {
    const double margin = zelForm::horizontalMargin(formWidth);
    const int left = static_cast<int>(std::floor(margin));
    const int right = static_cast<int>(std::ceil(margin));
    sections_->setContentsMargins(left, zelMetrics::kWindowInset, right, zelMetrics::kWindowInset);
}

}  // namespace vell
