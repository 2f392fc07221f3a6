/*
 * Assembles the settings window: the content with its notice and settings view, the toolbar taken
 * from that view, and two sheets made once and held by the window. After that, control runs
 * through subscriptions tied to the window's life. The onboarding flow's two flags decide which
 * sheet stands, and the descriptions setting is passed on to the window. The sheets' buttons do
 * not close them directly: the tour's completion clears its flag, and the flag's change takes the
 * sheet down.
 */
#include "Vell/UI/SettingsWindow.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/OnboardingFlow.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/HeldWhileAlive.h"
#include "Vell/UI/Kit/SettingsDescriptionsVisible.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/Settings/SettingsView.h"
#include "Vell/UI/Settings/SettingsWriteFailureNotice.h"
#include "Vell/UI/Settings/UpdateConsentActions.h"
#include "Vell/UI/Settings/UpdateConsentSheet.h"
#include "Vell/UI/VellOnboardingView.h"
#include "Vell/Windowing/TitleBar.h"

#include <QVBoxLayout>

namespace vell {

namespace {

constexpr QSize kSettingsDefaultSize{950, 650};
constexpr QSize kSettingsMinimumSize{850, 600};
constexpr QSize kOnboardingSheetSize{608, 480};

// The window's content below its unified toolbar: the window, the toolbar within its frame, opens at the default
// size and never gets smaller than the minimum.
class SettingsWindowContent final : public QWidget {
public:
    // Both sizes count the whole window, so the toolbar's height comes off: the content may shrink
    // to 850 wide and 600 less that height.
    SettingsWindowContent() { setMinimumSize(kSettingsMinimumSize - QSize(0, TitleBar::kUnifiedHeight)); }
    QSize sizeHint() const override { return kSettingsDefaultSize - QSize(0, TitleBar::kUnifiedHeight); }
};

// Everything the window shows, its sheets too, follows the person's choice of whether the settings' descriptions
// show, at once.
void followDescriptionsSetting(QWidget& window, GeneralSettings& general) {
    // The subscription ends with the window, so the captured reference is not used after the
    // window is gone.
    holdWhileAlive(window, general.showSettingDescriptions.observable().publisher().sink(
                               [&window](bool visible) { setSettingsDescriptionsVisible(window, visible); }));
}

// A sheet stands on the window while its flag asks, the consent sheet before the onboarding tour; the window's view
// stays drawn beneath it.
void presentSheets(ZelWindow& window, UpdateConsentSheet& consent, QWidget& tour, OnboardingFlow& flow) {
    // Runs on a change of either flag and reads both again instead of trusting the value passed
    // in, so the order of changes does not matter. With both flags true the consent sheet stands;
    // once its flag clears, the same function finds the onboarding flag still true and puts up the
    // tour. With both false, the null sheet leaves the window bare.
    const auto showCurrent = [&window, &consent, &tour, &flow](bool) {
        if (flow.updateConsentPresented().get()) {
            // Each presentation starts afresh.
            if (window.presentedSheet() != &consent) consent.present();
            // When the consent sheet already stands, a change of the onboarding flag comes here
            // without present(), so a choice half made on the sheet is not reset.
            window.presentSheet(&consent);
            consent.setFocus();
        } else if (flow.onboardingPresented().get()) {
            window.presentSheet(&tour);
        } else {
            window.presentSheet(nullptr);
        }
    };
    holdWhileAlive(window, flow.updateConsentPresented().publisher().sink(showCurrent));
    holdWhileAlive(window, flow.onboardingPresented().publisher().sink(showCurrent));
}

UpdateConsentSheet* makeConsentSheet(const SettingsWindowDependencies& dependencies) {
    // Each callback takes its own copy of `answers`, since this local ends when the function
    // returns and the sheet's buttons are pressed later.
    const UpdateConsentActions answers{dependencies.onboarding, dependencies.defaults, dependencies.updates};
    return new UpdateConsentSheet([answers](bool autoDownload) { answers.enable(autoDownload); },
                                  [answers] { answers.disable(); });
}

QWidget* makeOnboardingSheet(const SettingsWindowDependencies& dependencies) {
    auto* sheet = new QWidget;
    sheet->setObjectName("onboardingSheet");
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The completion captures the two referenced objects, not `dependencies`, because the struct
    // itself may be gone by the time the tour ends while the objects outlive the window. It stores
    // the seen mark before clearing the flag, as clearing it makes presentSheets take the tour
    // down.
    auto* tour = new VellOnboardingView(dependencies.permissions, dependencies.host,
                                        [&onboarding = dependencies.onboarding, &defaults = dependencies.defaults] {
                                            defaults.set(Defaults::rawValue(Defaults::Key::hasSeenOnboarding),
                                                         PlistValue(true));
                                            onboarding.onboardingPresented().set(false);
                                        },
                                        sheet);
    // With no margins around it, the tour's fixed size is also the size the sheet asks for.
    tour->setFixedSize(kOnboardingSheetSize);
    layout->addWidget(tour);
    return sheet;
}

// The settings view, under the notice of settings that cannot be saved, fills the window's content.
SettingsView* addSettingsView(QWidget& content, const SettingsWindowDependencies& dependencies) {
    auto* column = new QVBoxLayout(&content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SettingsWriteFailureNotice(dependencies.defaults, dependencies.mainLoop, &content));
    auto* view = new SettingsView(dependencies.navigation, dependencies.general, dependencies.mainLoop,
                                  dependencies.panes, &content);
    // The stretch of 1 gives the view all the height the notice does not need; the notice, added
    // without stretch, keeps to its own.
    column->addWidget(view, 1);
    return view;
}

}  // namespace

std::unique_ptr<ZelWindow> makeSettingsWindow(const SettingsWindowDependencies& dependencies) {
    auto* content = new SettingsWindowContent;
    SettingsView* view = addSettingsView(*content, dependencies);
    // The window lives on the heap, so the references the subscriptions below capture stay good
    // when the returned pointer is moved.
    auto window = std::make_unique<ZelWindow>(ZelWindowIdentifier::settings, content);
    window->setToolbar(view->toolbar());
    UpdateConsentSheet* consent = makeConsentSheet(dependencies);
    QWidget* tour = makeOnboardingSheet(dependencies);
    // Both sheets are handed to the window before presentSheets, which may then show either one.
    window->holdSheet(consent);
    window->holdSheet(tour);
    presentSheets(*window, *consent, *tour, dependencies.onboarding);
    followDescriptionsSetting(*window, dependencies.general);
    followAppearance(*window, dependencies.host);
    return window;
}

}  // namespace vell
