#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Settings/StoredSetting.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace vell {

class AdvancedSettings;
class GeneralSettings;
class Host;
class LoginItemService;
class SecurityScopedResources;
class ZelSlider;
class ZelSliderModel;

// What the General pane edits and works with, all of which outlive it.
struct GeneralSettingsPaneDependencies {
    GeneralSettings& settings;
    AdvancedSettings& advancedSettings;
    LoginItemService& loginItem;
    SecurityScopedResources& fileAccess;
    // Tells the sliders the person's reduce-motion option.
    Host& host;
};

// Which of the General pane's rows that come and go show for the two models' values now.
struct GeneralSettingsPaneRows {
    bool optionClickGesture = false;
    bool iconDoubleClickGesture = false;
    bool gesturesNote = false;
    bool doubleClickForAlwaysHidden = false;
    bool hoverDelay = false;
    bool rehideStrategy = false;
    bool rehideInterval = false;

    bool operator==(const GeneralSettingsPaneRows&) const = default;
};
GeneralSettingsPaneRows generalSettingsPaneRows(const GeneralSettings& settings, const AdvancedSettings& advanced);

// The General pane: a form of five sections (none, "<name> icon", "Empty menu bar area", "While rearranging",
// "After revealing") whose controls are bound straight to the general and advanced settings, which store each
// change at once; rows come and go with the values they depend on, wherever these change, and keep their values
// while hidden. The two labelled sliders share the width of the wider label, measured afresh each time the pane
// shows. Main thread only.
class GeneralSettingsPane final : public QWidget {
public:
    explicit GeneralSettingsPane(const GeneralSettingsPaneDependencies& dependencies, QWidget* parent = nullptr);
    ~GeneralSettingsPane() override;

    // The width every labelled slider's label takes at least.
    int maxSliderLabelWidth() const { return maxSliderLabelWidth_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeFirstSection();
    QWidget* makeIconSection();
    QWidget* makeMenuBarAreaSection();
    QWidget* makeRearrangingSection();
    QWidget* makeRevealingSection();
    ZelSlider* makeSecondsSlider(const char* name, double upper, double step, StoredSetting<double>& setting);
    QWidget* makeLabelledSlider(const char* name, const char* label, double upper, double step,
                                StoredSetting<double>& setting);
    void showRows();
    void measureSliderLabels();

    GeneralSettingsPaneDependencies dependencies_;
    std::vector<std::unique_ptr<ZelSliderModel>> sliderModels_;
    std::vector<QLabel*> sliderLabels_;
    int maxSliderLabelWidth_ = 0;
    QWidget* optionClickGesture_ = nullptr;
    QWidget* iconDoubleClickGesture_ = nullptr;
    QWidget* gesturesNote_ = nullptr;
    QWidget* doubleClickForAlwaysHidden_ = nullptr;
    QWidget* hoverDelay_ = nullptr;
    QWidget* rehideStrategy_ = nullptr;
    QLabel* rehideStrategyDescription_ = nullptr;
    QWidget* rehideInterval_ = nullptr;
    SubscriptionSet subscriptions_;
};

}  // namespace vell
