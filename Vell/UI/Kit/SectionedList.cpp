#include "Vell/UI/Kit/SectionedList.h"

#include "Vell/UI/Kit/LocalEventMonitor.h"
#include "Vell/UI/Kit/SectionedListRows.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vell {

SectionedList::SectionedList(SectionedListRows& rows, EventSystem& events, Layout layout, QWidget* parent)
    : QScrollArea(parent),
      rows_(rows),
      stack_(new QWidget),
      stackLayout_(new QVBoxLayout(stack_)),
      scrollIndicator_(*verticalScrollBar()) {
    setObjectName("SectionedList");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stack_->setObjectName("sectionedListStack");
    stackLayout_->setSpacing(layout.spacing);
    stackLayout_->setContentsMargins(layout.contentPadding);
    setWidget(stack_);
    addKeyHandler(events, kDownArrowKey, &SectionedListRows::selectNext);
    addKeyHandler(events, kUpArrowKey, &SectionedListRows::selectPrevious);
    addKeyHandler(events, kReturnKey, &SectionedListRows::activateSelection);
    selectionChanges_ = rows_.observeSelection([this] { selectionChanged(); });
    rowChanges_ = rows_.observeRows([this] { rebuildRows(); });
    rebuildRows();
}

// Each handler swallows its key whenever it is on, whether or not the selection moves.
void SectionedList::addKeyHandler(EventSystem& events, std::uint16_t key, void (SectionedListRows::*response)()) {
    SectionedListRows& rows = rows_;
    keyHandlers_.push_back(&onKeyDown(*this, events, key, false, [&rows, response] {
        (rows.*response)();
        return false;
    }));
}

bool SectionedList::keysAreHandled() const { return rows_.hasSelection() && !isEditing_; }

void SectionedList::setEditing(bool isEditing) {
    isEditing_ = isEditing;
    updateKeyHandlers();
}

void SectionedList::setColorScheme(ColorScheme scheme) {
    scheme_ = scheme;
    refreshRows();
}

void SectionedList::updateKeyHandlers() {
    for (LocalEventMonitorModifier* handler : keyHandlers_) handler->setEnabled(keysAreHandled());
}

// The old rows go once the turn is over, since the change may come from one of them (its key or click); the new
// ones show at once, so that what the owner focuses in them takes the next key.
void SectionedList::rebuildRows() {
    for (SectionedListRow* row : rowViews_) {
        row->hide();
        row->deleteLater();
    }
    rowViews_.clear();
    while (QLayoutItem* item = stackLayout_->takeAt(0)) delete item;
    for (int index = 0; index < rows_.count(); ++index) {
        auto* row = new SectionedListRow(rows_, index, scheme_, stack_);
        stackLayout_->addWidget(row, 0, Qt::AlignHCenter);
        row->show();
        rowViews_.push_back(row);
    }
    stackLayout_->addStretch(1);
    updateKeyHandlers();
}

void SectionedList::refreshRows() {
    for (SectionedListRow* row : rowViews_) row->refresh(scheme_);
}

void SectionedList::selectionChanged() {
    refreshRows();
    updateKeyHandlers();
    const std::optional<int> selected = rows_.firstSelectedRow();
    if (selected && *selected < static_cast<int>(rowViews_.size())) scrollToCentre(*rowViews_[*selected]);
}

void SectionedList::scrollToCentre(const SectionedListRow& row) {
    stackLayout_->activate();
    const int rowCentre = row.y() + row.height() / 2;
    verticalScrollBar()->setValue(rowCentre - viewport()->height() / 2);
}

// Once each time the list is shown, after it is on screen; a list hidden again first flashes nothing.
void SectionedList::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) flashScrollIndicators();
    });
}

void SectionedList::flashScrollIndicators() {
    ++scrollIndicatorsFlashTrigger_;
    scrollIndicator_.flash();
}

}  // namespace vell
