#pragma once

#include "Vell/Automation/ScheduleWeekday.h"
#include "Vell/Foundation/ViewBinding.h"

#include <QWidget>

#include <array>
#include <set>

class QPushButton;

namespace vell {

// The set after the day's button was pressed: a day added, or removed unless it is the last one.
std::set<ScheduleWeekday> toggledWeekday(std::set<ScheduleWeekday> selection, ScheduleWeekday day);

// Seven capsules "Sun" to "Sat", always Sunday first, whatever week the locale starts with: a chosen day orange
// with white semibold text and marked selected for accessibility, the others on a faint grey. Pressing one toggles
// its day through `selection`, which keeps at least one day; the capsules follow the window's appearance. Keeps no
// state of its own. Main thread only.
class ScheduleWeekdayPicker : public QWidget {
public:
    explicit ScheduleWeekdayPicker(ViewBinding<std::set<ScheduleWeekday>> selection, QWidget* parent = nullptr);

    QPushButton* dayButton(ScheduleWeekday day) const { return buttons_[static_cast<std::size_t>(rawValue(day) - 1)]; }
    // Shows the selection as the binding holds it now, in the window's appearance.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    ViewBinding<std::set<ScheduleWeekday>> selection_;
    std::array<QPushButton*, 7> buttons_{};
};

}  // namespace vell
