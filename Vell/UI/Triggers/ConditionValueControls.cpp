/*
 * Builds the widgets that edit a condition's value and adds them to a layout. The condition's kind
 * is turned into a prompt, and the prompt's input selects one builder. Each builder wires its
 * control to a binding over the condition: reads go through the getter, and writes derive a new
 * condition from the current one and hand it to the setter. Picker entries, the time window's ends
 * and the location coordinate are fixed when a control is built, so they stay correct only if the
 * controls are rebuilt after a change.
 */
#include "Vell/UI/Triggers/ConditionValueControls.h"

#include "Vell/Automation/UserCalendar.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Triggers/AttentionConditionEditor.h"
#include "Vell/UI/Triggers/BluetoothDevicePicker.h"
#include "Vell/UI/Triggers/CommitTextField.h"
#include "Vell/UI/Triggers/ConditionMenus.h"
#include "Vell/UI/Triggers/ConditionValueBindings.h"
#include "Vell/UI/Triggers/EnergyModePicker.h"
#include "Vell/UI/Triggers/ImageConditionEditor.h"
#include "Vell/UI/Triggers/ScheduleWeekdayPicker.h"
#include "Vell/UI/Triggers/ScriptConditionEditor.h"
#include "Vell/UI/Triggers/TriggerConditionHelpers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>

#include <cmath>
#include <cstdio>
#include <memory>

namespace vell {

namespace {

// The layout is constructed on the widget, so callers reach it through `layout()`. The widget has
// no parent until a caller adds it to another layout, which then takes it over. Zero margins keep
// nested lines flush with their neighbours.
QWidget* makeLine(int spacing) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return line;
}

QWidget* makeStack(int spacing) {
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return stack;
}

// The locale's short time of day, to the minute.
QString hourAndMinuteFormat() {
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Removes a seconds part, since times are stored in whole minutes: "HH:mm:ss" becomes "HH:mm",
    // and a format without seconds is unchanged.
    format.remove(QRegularExpression(":s+"));
    return format;
}

// The kit's slider in whole percentages, the stored one shown rounded, its figure in the bar. A drag writes when
// it lands, so that the row rebuilt by each write never takes the drag away from the person; the figure follows
// the drag meanwhile.
QWidget* makeBatteryThreshold(const ViewBinding<TriggerCondition>& condition, Host& host) {
    const ViewBinding<double> stored = conditionValueBinding(condition, batteryPercentage, withBatteryPercentage);
    // Only the getter rounds: a stored 33.4 shows as 33, and 32.5 also shows as 33 because
    // `llround` rounds halves away from zero. The stored value keeps its fraction until the slider
    // writes.
    const ViewBinding<double> percentage{[get = stored.get] { return static_cast<double>(std::llround(get())); },
                                         stored.set};
    auto model = std::make_unique<ZelSliderModel>(percentage, ZelSliderModel::Range{0, 100}, 1);
    model->setTracking(false);
    auto* slider = new ZelSlider(std::move(model), {.showsValue = true, .unit = QStringLiteral("%")}, host);
    slider->setObjectName("batteryLevel");
    slider->setAccessibleName(localizedText("Battery level"));
    auto* row = new QWidget;
    layOutControlRow(*row, localizedText("Battery level"), slider);
    return row;
}

QWidget* makeApplicationMenu(const ViewBinding<TriggerCondition>& condition, const ConditionEditorSources& sources) {
    const ViewBinding<std::string> bundleID =
        conditionValueBinding(condition, applicationBundleID, withApplicationBundleID);
    // The entries are computed once, from the identifier stored now and the options at hand.
    auto* picker = ZelPicker::make<std::string>(localizedText("Application"), bundleID,
                                                applicationEntries(bundleID.get(), sources.options.appOptions));
    picker->setObjectName("conditionApplication");
    return picker;
}

// Written by hand because `withTextValue` is a member function and does not fit the plain function
// pointer that `conditionValueBinding` takes. The condition binding is captured by value, so the
// result does not depend on the caller's reference.
ViewBinding<std::string> textBinding(const ViewBinding<TriggerCondition>& condition) {
    return {[get = condition.get] { return conditionText(get()); },
            [condition](std::string text) { condition.set(condition.get().withTextValue(text)); }};
}

QWidget* makeTextField(const ViewBinding<TriggerCondition>& condition, const std::string& prompt,
                       const ConditionEditorSources& sources, const ConditionFocusIDs& focusIDs) {
    // The focus pointer is dereferenced, so `sources.focus` must be set whenever a text field is
    // built. The prefix keeps this field's focus ID distinct from the other fields that share
    // `focusIDs.fields`.
    auto* field = new CommitTextField(QString::fromStdString(prompt), prompt, textBinding(condition), *sources.focus,
                                      "text-" + focusIDs.fields);
    field->setObjectName("conditionText");
    return field;
}

QWidget* makeBluetoothDevice(const ViewBinding<TriggerCondition>& condition, const ConditionEditorSources& sources,
                             const ConditionFocusIDs& focusIDs) {
    auto* picker = new BluetoothDevicePicker(textBinding(condition), sources.options.bluetoothOptions,
                                             sources.refreshBluetoothOptions, *sources.focus, "bt-" + focusIDs.fields);
    picker->setObjectName("conditionBluetoothDevice");
    return picker;
}

// One end of the time window: the picked time is written with the other end as it was read, and ends the text
// editing of the pane so that no field keeps the keyboard meanwhile.
QWidget* makeTimePicker(const char* label, const char* name, const ViewBinding<TriggerCondition>& condition,
                        const ConditionEditorSources& sources, bool isStart) {
    // Both ends are read once; the callback below reuses the one this picker does not edit.
    const ScheduleTimes times = scheduleTimes(condition.get());
    const UserCalendar calendar = UserCalendar::current();
    // The stored minutes pass through an instant in the user's calendar and back, the same route a
    // picked time takes below.
    const WallInstant shown =
        dateForMinutesSinceMidnight(isStart ? times.startMinutes : times.endMinutes, calendar, WallClock::now());
    const std::int64_t shownMinutes = minutesSinceMidnight(shown, calendar);
    QWidget* line = makeLine(6);
    line->layout()->addWidget(new QLabel(localizedText(label)));
    // Splits the minutes into hours and minutes: 1020 gives 17 and 0. The value has to lie between
    // 0 and 1439 for `QTime` to be valid.
    auto* picker = new QTimeEdit(QTime(static_cast<int>(shownMinutes / 60), static_cast<int>(shownMinutes % 60)));
    picker->setObjectName(name);
    picker->setAccessibleName(localizedText(label));
    picker->setDisplayFormat(hourAndMinuteFormat());
    // Holds back the signal while digits are typed, so a half-typed hour is not written. Each
    // write has the controls rebuilt, which would otherwise interrupt the typing.
    picker->setKeyboardTracking(false);
    // Local copies of the two pointers keep the `[=]` capture small; naming `sources` inside the
    // lambda would copy the whole struct. Both objects must outlive the picker.
    TriggerFieldFocus* focus = sources.focus;
    Executor* mainLoop = sources.mainLoop;
    // The picker is also the connection's context object, so the callback goes away with it.
    QObject::connect(picker, &QTimeEdit::timeChanged, picker, [=](QTime time) {
        // The calendar is fetched again, because the user's settings may have changed since the
        // picker was built.
        const UserCalendar current = UserCalendar::current();
        // `sameDayAt` may have no answer for the picked time today; the current time is then used
        // instead.
        const WallInstant picked = current.sameDayAt(WallClock::now(), time.hour(), time.minute()).value_or(WallClock::now());
        const std::int64_t minutes = minutesSinceMidnight(picked, current);
        // With 540 to 1020 shown, picking 08:30 as the start writes {510, 1020}. The weekdays come
        // from the condition as it is at this moment, and a daily schedule becomes a weekly one.
        condition.set(withScheduleTimes(condition.get(), isStart ? ScheduleTimes{minutes, times.endMinutes}
                                                                 : ScheduleTimes{times.startMinutes, minutes}));
        clearTriggerFieldFocus(*focus, *mainLoop);
    });
    line->layout()->addWidget(picker);
    return line;
}

QWidget* makeTimeWindow(const ViewBinding<TriggerCondition>& condition, const ConditionEditorSources& sources) {
    QWidget* window = makeStack(8);
    window->setObjectName("conditionTimeWindow");
    QWidget* ends = makeLine(12);
    ends->layout()->addWidget(makeTimePicker("From", "scheduleFrom", condition, sources, true));
    ends->layout()->addWidget(makeTimePicker("To", "scheduleTo", condition, sources, false));
    // `addStretch` belongs to the box layouts, not to `QLayout`. The cast holds because `makeLine`
    // installs a `QHBoxLayout`; the stretch keeps both pickers at the leading edge.
    static_cast<QHBoxLayout*>(ends->layout())->addStretch(1);
    window->layout()->addWidget(ends);
    // On a daily schedule this reads as all seven days, and a write from it stores a weekly
    // schedule with the condition's current times.
    window->layout()->addWidget(
        new ScheduleWeekdayPicker(conditionValueBinding(condition, scheduleWeekdays, withScheduleWeekdays)));
    return window;
}

QString coordinateText(const conditions::NearLocation& location) {
    // The pair 0, 0 stands for no captured centre, so both must be zero: latitude 0 with longitude
    // 10 still shows as "0.0000, 10.0000".
    if (location.latitude == 0 && location.longitude == 0) return localizedText("No location captured");
    // A coordinate pair such as "-90.0000, -180.0000" takes 19 characters, well within the buffer,
    // and `snprintf` cuts longer output instead of writing past the end.
    char text[64];
    std::snprintf(text, sizeof text, "%.4f, %.4f", location.latitude, location.longitude);
    return QString::fromLatin1(text);
}

QWidget* makeLocation(const ViewBinding<TriggerCondition>& condition, const ConditionEditorSources& sources,
                      const ConditionFocusIDs& focusIDs, bool explainsMissingLocation) {
    const conditions::NearLocation location = nearLocation(condition.get());
    // An unset callback counts the same as one that knows no coordinate: the button is disabled.
    const std::optional<LocationCoordinate> coordinate =
        sources.currentCoordinate ? sources.currentCoordinate() : std::nullopt;
    QWidget* stack = makeStack(8);
    stack->setObjectName("conditionLocation");

    QWidget* capture = makeLine(6);
    auto* useCurrent = new QPushButton(localizedText("Use Current Location"));
    useCurrent->setObjectName("useCurrentLocation");
    useCurrent->setEnabled(coordinate.has_value());
    if (coordinate) {
        // The coordinate is captured by value, so a click writes the one known when the button was
        // built and does not ask for a new one.
        QObject::connect(useCurrent, &QPushButton::clicked, useCurrent, [condition, centre = *coordinate] {
            condition.set(withLocationCentre(condition.get(), centre.latitude, centre.longitude));
        });
    }
    auto* centre = new QLabel(coordinateText(location));
    centre->setObjectName("locationCoordinate");
    centre->setFont(sharedFonts::caption());
    setLabelColour(*centre, labelColors::secondary);
    // The opposite of the test in `coordinateText`, so that real coordinates can be selected and
    // copied but the placeholder cannot. The two conditions must change together.
    if (location.latitude != 0 || location.longitude != 0) centre->setTextInteractionFlags(Qt::TextSelectableByMouse);
    capture->layout()->addWidget(useCurrent);
    static_cast<QHBoxLayout*>(capture->layout())->addStretch(1);
    capture->layout()->addWidget(centre);
    stack->layout()->addWidget(capture);

    // Wired by hand because `nearLocation` returns the whole payload, while the picker needs one
    // field of it. The stored radius is passed to `radiusEntries` along with the binding.
    auto* radius = ZelPicker::make<double>(localizedText("Radius"),
                                           {[get = condition.get] { return nearLocation(get()).radiusMeters; },
                                            [condition](double meters) {
                                                condition.set(withLocationRadius(condition.get(), meters));
                                            }},
                                           radiusEntries(location.radiusMeters));
    radius->setObjectName("locationRadius");
    stack->layout()->addWidget(radius);

    // The write replaces the label alone, so the centre and radius in the condition at that time
    // are kept.
    auto* label = new CommitTextField(localizedText("Label (e.g. Home)"), localizedText("Label").toStdString(),
                                      {[get = condition.get] { return nearLocation(get()).label; },
                                       [condition](std::string text) {
                                           condition.set(withLocationLabel(condition.get(), std::move(text)));
                                       }},
                                      *sources.focus, "loclabel-" + focusIDs.fields);
    label->setObjectName("locationLabel");
    stack->layout()->addWidget(label);

    // Uses the coordinate read above, so the note and the disabled button agree.
    if (explainsMissingLocation && !coordinate) {
        QLabel* note = makeSettingsText(
            localizedText("Turn on Location in Trigger Sources and grant permission to capture your current location."),
            sharedFonts::caption(), labelColors::secondary);
        note->setObjectName("locationNote");
        stack->layout()->addWidget(note);
    }
    return stack;
}

QWidget* makeThermalThreshold(const ViewBinding<TriggerCondition>& condition) {
    auto* picker = ZelPicker::make<ThermalLevel>(localizedText("Threshold"),
                                                 conditionValueBinding(condition, thermalLevel, withThermalLevel),
                                                 thermalEntries());
    picker->setObjectName("conditionThermalThreshold");
    return picker;
}

QWidget* makeValueControls(const ViewBinding<TriggerCondition>& condition, const ConditionEditorSources& sources,
                           const ConditionFocusIDs& focusIDs, bool explainsMissingLocation) {
    // The kind is read once, to choose the builder. If the condition changes kind before the
    // controls are rebuilt, a leftover control reads its default, and writes through the functions
    // of ConditionValueBindings.cpp leave the new kind alone.
    const ConditionValuePrompt prompt = valuePrompt(condition.get().kind());
    using Input = ConditionValuePrompt::Input;
    // There is no `default`, so compilers can warn when a new input is not handled; the return
    // after the switch covers values outside the enumeration.
    switch (prompt.input) {
        case Input::none: return nullptr;
        case Input::percentage: return makeBatteryThreshold(condition, *sources.host);
        case Input::application: return makeApplicationMenu(condition, sources);
        case Input::text: return makeTextField(condition, prompt.placeholder, sources, focusIDs);
        case Input::bluetoothDevice: return makeBluetoothDevice(condition, sources, focusIDs);
        case Input::timeWindow: return makeTimeWindow(condition, sources);
        case Input::location: return makeLocation(condition, sources, focusIDs, explainsMissingLocation);
        case Input::energyMode: {
            ZelPicker* picker = makeEnergyModePicker(
                conditionValueBinding(condition, energyModeMatch, withEnergyModeMatch), sources.options.supportsHighPower);
            // Replaces the name "energyModePicker" that `makeEnergyModePicker` has just set, so
            // lookups by object name in this pane must use this one.
            picker->setObjectName("conditionEnergyMode");
            return picker;
        }
        case Input::thermalLevel: return makeThermalThreshold(condition);
        case Input::script: return new ScriptConditionEditor(condition, *sources.focus, focusIDs.script);
        // The capture flag is looked up by the condition's script ID and passed in rather than
        // made by the editor. `sources.capturesInProgress` must be set for this input.
        case Input::imageReference:
            return new ImageConditionEditor(condition, sources.options.itemOptions, sources.captureReference,
                                            sources.capturesInProgress->flag(focusIDs.script));
        case Input::attentionItem: return new AttentionConditionEditor(condition, sources.options.itemOptions);
    }
    return nullptr;
}

}  // namespace

void addConditionValueControls(QBoxLayout& layout, const ViewBinding<TriggerCondition>& condition,
                               const ConditionEditorSources& sources, const ConditionFocusIDs& focusIDs,
                               bool explainsMissingLocation) {
    // A null result means the kind needs no value. Nothing is added then, so the layout gets no
    // empty item or extra spacing; otherwise the layout takes the widget over.
    if (QWidget* controls = makeValueControls(condition, sources, focusIDs, explainsMissingLocation)) {
        layout.addWidget(controls);
    }
}

}  // namespace vell
