#include "Vell/UI/Triggers/ScheduleWeekdayPicker.h"

#include "Vell/UI/LabelColors.h"
#include "Vell/UI/SharedFonts.h"
#include "Vell/UI/ZelMetrics.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vell {

namespace {

constexpr int kDayMinimumWidth = 32;

QString dayStyle(bool isSelected) {
    // The unselected fill is the secondary label colour at 12 %.
    return isSelected ? "QPushButton { background: rgb(255, 149, 0); color: white; border: none; border-radius: 9px;"
                        " padding: 4px 6px; font-weight: 600; }"
                      : "QPushButton { background: rgba(0, 0, 0, 15); color: rgba(0, 0, 0, 217); border: none;"
                        " border-radius: 9px; padding: 4px 6px; font-weight: 400; }";
}

}  // namespace

std::set<ScheduleWeekday> toggledWeekday(std::set<ScheduleWeekday> selection, ScheduleWeekday day) {
    if (selection.contains(day)) {
        if (selection.size() < 2) return selection;
        selection.erase(day);
    } else {
        selection.insert(day);
    }
    return selection;
}

ScheduleWeekdayPicker::ScheduleWeekdayPicker(ViewBinding<std::set<ScheduleWeekday>> selection, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)) {
    setObjectName("scheduleWeekdayPicker");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    for (const ScheduleWeekday day : kAllScheduleWeekdays) {
        const QString name = QString::fromUtf8(shortName(day).data(), static_cast<int>(shortName(day).size()));
        auto* button = new QPushButton(name);
        button->setObjectName(QString("weekday.") + name);
        button->setAccessibleName(name);
        button->setFont(sharedFonts::caption());
        button->setMinimumWidth(kDayMinimumWidth);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, day] {
            selection_.set(toggledWeekday(selection_.get(), day));
            refresh();
        });
        buttons_[static_cast<std::size_t>(rawValue(day) - 1)] = button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
    refresh();
}

void ScheduleWeekdayPicker::refresh() {
    const std::set<ScheduleWeekday> selection = selection_.get();
    for (const ScheduleWeekday day : kAllScheduleWeekdays) {
        QPushButton* button = dayButton(day);
        const bool isSelected = selection.contains(day);
        // A checked button carries the selected state accessibility reads.
        button->setChecked(isSelected);
        button->setStyleSheet(dayStyle(isSelected));
    }
}

}  // namespace vell
