#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Settings/StoredSetting.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Settings/DisplaySettingsPaneModel.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace vell {

class ZelBarConfigurationControls;

class Host;
class ZelPicker;
class ZelSection;
class ZelSlider;
class ZelSliderModel;

// What the Display pane works with, all of which outlives it.
struct DisplaySettingsPaneDependencies {
    DisplaySettingsManager& displaySettings;
    ProfileManager& profiles;
    // Fills a profile from the live state (DisplaySettingsPaneModel::Dependencies).
    std::function<void(Profile&)> captureCurrentSettings;
    // "Show at mouse pointer on hotkey".
    StoredSetting<bool>& zelBarLocationOnHotkey;
    Host& host;
};

// The settings pane for displays: "Global" (the template's options and spacing, and "Apply to All Displays"),
// how a spacing change is put in force, and "Per display" while any display is connected or remembered (the
// display picked, its badges, its options and its spacing row); its confirmations and its error alert are sheets
// on the settings window. It follows the display settings wherever they change. Main thread only.
class DisplaySettingsPane : public QWidget {
public:
    explicit DisplaySettingsPane(DisplaySettingsPaneDependencies dependencies, QWidget* parent = nullptr);
    ~DisplaySettingsPane() override;

    DisplaySettingsPaneModel& model() { return model_; }

private:
    struct DisplayRow {
        ZelBarConfigurationControls* zelBar = nullptr;
        ZelSlider* slider = nullptr;
        QPushButton* apply = nullptr;
        QPushButton* reset = nullptr;
        QLabel* footnote = nullptr;
    };

    QWidget* makeGlobalSection();
    QWidget* makeBehaviourSection();
    // The spacing row's slider over `binding`, its model kept for the pane's life.
    ZelSlider* makeSpacingSlider(const char* name, ViewBinding<double> binding);
    // The per-display section's content, for the displays listed now and the one shown.
    void rebuildDisplayRows();
    QWidget* makeBadgeRow(const DisplaySettingsPaneModel::DisplayInfo& display,
                          const DisplaySettingsPaneModel::Badges& badges);
    QWidget* makeDisplaySpacingRow(const DisplaySettingsPaneModel::DisplayInfo& display);
    void update();
    void updateDisplayRow();
    void presentAlerts();
    void presentSpacingConfirmation();
    void presentGlobalConfirmation();
    void presentRemoval();
    void presentError();

    const DisplaySettingsPaneDependencies dependencies_;
    DisplaySettingsPaneModel model_;
    // The display picker of the rows it rebuilds, or a row's own button, may be what asks for an update.
    ViewUpdateAfterHandling updating_{*this, [this] { update(); }};
    SubscriptionSet subscriptions_;
    std::vector<std::unique_ptr<ZelSliderModel>> sliderModels_;

    ZelBarConfigurationControls* globalZelBar_ = nullptr;
    ZelSlider* globalSlider_ = nullptr;
    QLabel* globalFootnote_ = nullptr;
    QPushButton* applyToAll_ = nullptr;
    QWidget* confirmRow_ = nullptr;
    QWidget* scopeRow_ = nullptr;
    QWidget* relaunchPill_ = nullptr;
    ZelSection* displaySection_ = nullptr;
    QWidget* displayRows_ = nullptr;
    DisplayRow displayRow_;
    // What the per-display section was built for.
    std::vector<DisplaySettingsPaneModel::DisplayInfo> builtDisplays_;
    std::optional<DisplaySettingsPaneModel::DisplayInfo> builtSelection_;
    std::optional<DisplaySettingsPaneModel::Badges> builtBadges_;

    bool isSpacingConfirmationShown_ = false;
    bool isGlobalConfirmationShown_ = false;
    bool isRemovalShown_ = false;
    bool isErrorShown_ = false;
};

}  // namespace vell
