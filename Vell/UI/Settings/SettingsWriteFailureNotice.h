#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Defaults/DefaultsWriteFailure.h"
#include "Vell/UI/Kit/SettingsWarningNotice.h"

#include <QWidget>

#include <optional>

namespace vell {

class Executor;
class SettingsWarningPill;
class UserDefaults;

// The settings window's word that its settings cannot be saved ("settingsWriteFailureNotice"): a warning pill
// above the panes, shown from the first change the settings file could not take until a write stores every change
// again, and hidden otherwise. It is one notice, not one per write: a person who changes a pane meanwhile is told
// once where and why, and that the change applies until Vell quits. Main thread only.
class SettingsWriteFailureNotice final : public QWidget {
public:
    // `mainLoop` delivers the failures of writes made on other threads.
    SettingsWriteFailureNotice(UserDefaults& defaults, Executor& mainLoop, QWidget* parent = nullptr);

    // What the pill says of a failure.
    static SettingsWarningNotice noticeFor(const DefaultsWriteFailure& failure);
    // The pill shown; none while every change is saved.
    SettingsWarningPill* pill() const { return pill_; }

private:
    void tell(const std::optional<DefaultsWriteFailure>& failure);

    UserDefaults& defaults_;
    SettingsWarningPill* pill_ = nullptr;
    // The failure the pill tells of.
    std::optional<DefaultsWriteFailure> shown_;
    Subscription failures_;
};

}  // namespace vell
