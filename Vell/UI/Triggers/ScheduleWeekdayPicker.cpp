/*
 * Shows the weekday selection as a row of checkable buttons and writes presses back through a
 * binding. A press reads the current set, passes it through toggledWeekday, stores the result and
 * then repaints from the binding, so the buttons show what was stored and not what was pressed.
 * Palette changes take the same repaint path, because the colours are baked into the style sheets.
 */
#include "Vell/UI/Triggers/ScheduleWeekdayPicker.h"

#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace vell {

namespace {

constexpr int kDayMinimumWidth = 32;

constexpr int kDayRadius = 9;
// The unselected fill is the secondary label colour at 12 % of its strength.
constexpr double kUnselectedFillShare = 0.12;

QString dayStyle(bool isSelected, bool dark) {
    const QColor secondary = labelColors::inAppearance(labelColors::secondary, dark);
    // The share multiplies the colour's own alpha: a secondary label at alpha 0.5 would give a
    // fill at 0.06.
    const QColor fill = isSelected ? labelColors::inAppearance(labelColors::orange, dark)
                                   : labelColors::withOpacity(secondary, secondary.alphaF() * kUnselectedFillShare);
    const QColor text = isSelected ? QColor(Qt::white) : labelColors::inAppearance(labelColors::primary, dark);
    return QString("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: %4px %5px;"
                   " font-weight: %6; }")
        .arg(styleSheetColour(fill), styleSheetColour(text))
        .arg(kDayRadius)
        .arg(zelMetrics::kTightSpacing)
        .arg(zelMetrics::kRelatedSpacing)
        .arg(isSelected ? 600 : 400);
}

}  // namespace

// Works on its own copy of the set. From {Monday}, pressing Monday returns {Monday} and pressing
// Friday returns both; pressing Monday then leaves {Friday}. An empty set simply gains the pressed
// day.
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
        // The length is passed along, so the name need not end in a null character.
        const QString name = QString::fromUtf8(shortName(day).data(), static_cast<int>(shortName(day).size()));
        auto* button = new QPushButton(name);
        button->setObjectName(QString("weekday.") + name);
        button->setAccessibleName(name);
        button->setFont(sharedFonts::caption());
        button->setMinimumWidth(kDayMinimumWidth);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, day] {
            selection_.set(toggledWeekday(selection_.get(), day));
            // Needed even when the set stays the same: a checkable button flips itself on a click,
            // so pressing the last chosen day unchecks it until this checks it again.
            refresh();
        });
        // Raw values count from 1 and the array from 0; dayButton subtracts the same one.
        buttons_[static_cast<std::size_t>(rawValue(day) - 1)] = button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // Must follow the loop, since refresh uses the button of each day.
    refresh();
}

void ScheduleWeekdayPicker::refresh() {
    const std::set<ScheduleWeekday> selection = selection_.get();
    for (const ScheduleWeekday day : kAllScheduleWeekdays) {
        QPushButton* button = dayButton(day);
        const bool isSelected = selection.contains(day);
        // A checked button carries the selected state accessibility reads.
        button->setChecked(isSelected);
        button->setStyleSheet(dayStyle(isSelected, isDarkPalette(palette())));
    }
}

void ScheduleWeekdayPicker::changeEvent(QEvent* event) {
    // The base class handles the event first, then the style sheets are rebuilt for the new
    // palette.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refresh();
}

}  // namespace vell
