/*
 * Builds the rows of the update settings over one UpdateSettingsSource. The two switches and the
 * channel segments read the source when they are built and write to it on a click. Whether a check
 * can start and when the last one ran are observables, and sinks kept in subscriptions_ bring
 * their changes to the button and the label. The handlers refer to the source directly, so it has
 * to outlive the section.
 */
#include "Vell/UI/Settings/UpdateSettingsSection.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Settings/UpdateSettingsSource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <chrono>

namespace vell {

namespace {

// Applied on top of the placeholder colour, so "Never" looks fainter than a real date, which is
// drawn at 1.0.
constexpr double kNeverCheckedOpacity = 0.75;

// The state is set before the handler is connected, so building the row writes nothing to the
// source.
QCheckBox* makeUpdaterSwitch(const char* name, const char* label, bool on, std::function<void(bool)> set) {
    QCheckBox* toggle = makeFormSwitch(name, localizedText(label));
    toggle->setChecked(on);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, std::move(set));
    return toggle;
}

}  // namespace

QString lastCheckedText(const std::optional<WallInstant>& lastCheck, const QLocale& locale) {
    QString date = localizedText("Never");
    if (lastCheck) {
        // The cast drops what is finer than a millisecond, and QDateTime then gives the instant in
        // the computer's local time zone.
        const auto milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(lastCheck->time_since_epoch()).count();
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
        // The standard time is the long one without its time zone.
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // Removes each run of the letter t, Qt's time zone mark, with the spaces before it:
        // "h:mm:ss AP t" becomes "h:mm:ss AP", which prints as "2:07:09 PM".
        timeFormat.remove(QRegularExpression("\\s*t+"));
        // The order of month, day and year is fixed by the pattern; the locale supplies the
        // month's short name and the form of the time.
        date = locale.toString(local.date(), "MMM d, yyyy") + ", " + locale.toString(local.time(), timeFormat);
    }
    return localizedText("Last checked: ") + date;
}

UpdateSettingsSection::UpdateSettingsSection(UpdateSettingsSource& updates, QWidget* parent)
    : ZelSection(true, new QLabel(localizedText("Updates")), nullptr, parent), updates_(updates) {
    setObjectName("updatesSection");
    // The lambda captures the source object that the reference names, not the constructor's
    // parameter, so it stays valid after the constructor returns.
    addRow(makeUpdaterSwitch("automaticallyChecksForUpdates", "Automatically check for updates",
                             updates.checksAutomatically(),
                             [&updates](bool on) { updates.setChecksAutomatically(on); }));
    addRow(makeUpdaterSwitch("automaticallyDownloadsUpdates", "Automatically download updates",
                             updates.downloadsAutomatically(),
                             [&updates](bool on) { updates.setDownloadsAutomatically(on); }));
    addRow(makeChannelRow());
    addRow(makeLastCheckRow());
}

QWidget* UpdateSettingsSection::makeChannelRow() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(localizedText("Update channel")));
    line->addStretch();

    auto* segments = new QWidget;
    segments->setObjectName("updateChannel");
    segments->setAccessibleName(localizedText("Update channel"));
    auto* segmentLine = new QHBoxLayout(segments);
    segmentLine->setContentsMargins(0, 0, 0, 0);
    segmentLine->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    // Checking one segment unchecks the others, and clicking the checked one leaves it checked, so
    // a choice stays visible.
    group->setExclusive(true);
    const std::vector<std::string> labels = updates_.channelLabels();
    for (std::size_t index = 0; index < labels.size(); ++index) {
        auto* segment = new QPushButton(QString::fromStdString(labels[index]));
        segment->setCheckable(true);
        segment->setChecked(index == updates_.currentChannel());
        // The button's id is the channel's index, so with the labels "Stable" and "Beta" a click
        // on "Beta" reports 1, which goes to chooseChannel without a lookup.
        group->addButton(segment, static_cast<int>(index));
        segmentLine->addWidget(segment);
    }
    QObject::connect(group, &QButtonGroup::idClicked, segments, [this](int index) {
        // idClicked also fires for the segment already chosen. Passing that on would store the
        // same channel again and could set off another background check.
        if (static_cast<std::size_t>(index) != updates_.currentChannel()) {
            updates_.chooseChannel(static_cast<std::size_t>(index));
        }
    });
    line->addWidget(segments);

    auto* check = new QPushButton(localizedText("Update"));
    check->setObjectName("checkForUpdatesButton");
    check->setAccessibleName(localizedText("Check for Updates"));
    showButtonSymbol(*check, "arrow.clockwise");
    SettingsGlassButtonStyle::apply(*check);
    QObject::connect(check, &QPushButton::clicked, check, [this] { updates_.checkForUpdates(); });
    // The sink holds a bare pointer to the button; subscriptions_ is a member and is destroyed
    // before the base class deletes the child widgets.
    subscriptions_.add(updates_.canCheckForUpdates().publisher().sink([check](bool can) { check->setEnabled(can); }));
    line->addWidget(check);
    return row;
}

QWidget* UpdateSettingsSection::makeLastCheckRow() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch();
    auto* text = new QLabel;
    text->setObjectName("lastUpdateCheck");
    text->setFont(sharedFonts::caption());
    text->setForegroundRole(QPalette::PlaceholderText);
    auto* opacity = new QGraphicsOpacityEffect(text);
    // The label takes ownership of the effect, so the two pointers the sink captures are valid for
    // the same time.
    text->setGraphicsEffect(opacity);
    subscriptions_.add(updates_.lastUpdateCheckDate().publisher().sink(
        [text, opacity](const std::optional<WallInstant>& lastCheck) {
            // The locale argument is left to its default, so the default locale is looked up anew
            // each time the text is set.
            text->setText(lastCheckedText(lastCheck));
            opacity->setOpacity(lastCheck ? 1.0 : kNeverCheckedOpacity);
        }));
    line->addWidget(text);
    return row;
}

}  // namespace vell
