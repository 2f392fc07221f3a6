#pragma once

#include "Vell/UI/Settings/LiveSystemStateModel.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace vell {

class LiveSystemStateSource;
class RunLoop;
class TriggerFeatureFlagsManager;

// What the Developer pane works with, all of which outlive it.
struct DeveloperSettingsPaneDependencies {
    TriggerFeatureFlagsManager& flags;
    LiveSystemStateSource& liveState;
    // Where the read-out's timer and refreshes run: the main loop.
    RunLoop& loop;
};

// The Developer pane ("Trigger Sources"): the trigger sources' header and list (TriggerSourcesSections.h), then
// "Live System State", twenty rows of labels and selectable values ("liveStateValue") that the live snapshot
// (LiveSystemStateModel.h) and the enabled sources fill, refreshed while the pane is on screen. Main thread only.
class DeveloperSettingsPane final : public QWidget {
public:
    explicit DeveloperSettingsPane(const DeveloperSettingsPaneDependencies& dependencies, QWidget* parent = nullptr);

    const LiveSystemStateModel& liveStateModel() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeLiveStateSection();
    void showLiveState();

    DeveloperSettingsPaneDependencies dependencies_;
    LiveSystemStateModel model_;
    std::vector<QLabel*> values_;
};

}  // namespace vell
