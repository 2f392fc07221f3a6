#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/UI/Layout/MenuBarLayoutGroupsSection.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace vell {

class AdvancedSettings;
class AppNavigationState;
class ColorPanel;
class Host;
class MenuBarLayoutAdvancedControls;
class MenuBarLayoutSpacersSection;
class MenuBarSpacerManager;
class SettingsWarningPill;
class ZelForm;
class ZelSliderModel;

// What the Layout pane works with, all of which outlives it.
struct MenuBarLayoutSettingsPaneDependencies {
    // True while the system hides the menu bar automatically.
    const Observable<bool>& isMenuBarHiddenBySystem;
    AdvancedSettings& advancedSettings;
    MenuBarSpacerManager& spacers;
    MenuBarLayoutGroupsSection::Dependencies groups;
    // The image cache's mark that a pane showing item pictures is on screen.
    ObservedProperty<bool>& isSettingsPaneOpen;
    AppNavigationState& navigation;
    // Whether screen recording is granted, by the cached answer.
    std::function<bool()> hasScreenRecording;
    const ObservedProperty<bool>& areControlItemsMissing;
    ColorPanel& colorPanel;
    // Tells the sliders the person's reduce-motion option.
    Host& host;
    // The bars that mirror the sections, and the layout reset controls, which follow whether the control items are
    // missing and whether the always-hidden section is enabled themselves; each made afresh, none leaves its place
    // empty.
    std::function<QWidget*()> makeLayoutBars;
    std::function<QWidget*()> makeResetControls;
};

// The settings pane in which the person arranges the menu bar. While the system hides the menu bar automatically
// it says only that the application cannot arrange items there; otherwise one form: the live-previews notice
// without screen recording, the bars, "Spacers", "Item groups", "Sections", "Icon previews", the advanced layout
// controls and the reset controls, these made again whenever their two inputs change. While the form is on screen
// the image cache is told a pane showing item pictures is open. Main thread only.
class MenuBarLayoutSettingsPane final : public QWidget {
public:
    explicit MenuBarLayoutSettingsPane(MenuBarLayoutSettingsPaneDependencies dependencies, QWidget* parent = nullptr);
    ~MenuBarLayoutSettingsPane() override;

    // Null while the system hides the menu bar.
    ZelForm* form() const { return form_; }
    // Null while the form is there.
    QLabel* hiddenMenuBarMessage() const { return message_; }
    SettingsWarningPill* livePreviewsNotice() const { return notice_; }
    MenuBarLayoutSpacersSection* spacersSection() const { return spacersSection_; }
    MenuBarLayoutGroupsSection* groupsSection() const { return groupsSection_; }
    MenuBarLayoutAdvancedControls* advancedControls() const { return advancedControls_; }
    QWidget* resetControls() const { return resetControls_; }
    ZelSliderModel& refreshRate() const { return *refreshRate_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContent();
    void dropContent();
    QWidget* makeForm();
    QWidget* makeNotice();
    QWidget* makeSectionsSection();
    QWidget* makeIconPreviewsSection();
    void showNotice();
    void markFormOnScreen(bool onScreen);

    const MenuBarLayoutSettingsPaneDependencies dependencies_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QLabel* message_ = nullptr;
    ZelForm* form_ = nullptr;
    SettingsWarningPill* notice_ = nullptr;
    MenuBarLayoutSpacersSection* spacersSection_ = nullptr;
    MenuBarLayoutGroupsSection* groupsSection_ = nullptr;
    MenuBarLayoutAdvancedControls* advancedControls_ = nullptr;
    QWidget* resetControls_ = nullptr;
    std::unique_ptr<ZelSliderModel> refreshRate_;
    bool isFormOnScreen_ = false;
    SubscriptionSet paneChanges_;
    SubscriptionSet formChanges_;
};

}  // namespace vell
