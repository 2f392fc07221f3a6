#include "Vell/UI/SettingsWindow.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/OnboardingFlow.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/Settings/UpdateConsentActions.h"
#include "Vell/UI/Settings/UpdateConsentSheet.h"
#include "Vell/UI/Settings/SettingsView.h"
#include "Vell/UI/SettingsDescriptionsVisible.h"
#include "Vell/UI/SettingsWriteFailureNotice.h"
#include "Vell/UI/VellOnboardingView.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr QSize kSettingsDefaultSize{950, 650};
constexpr QSize kSettingsMinimumSize{850, 600};
constexpr QSize kOnboardingSheetSize{608, 480};

// The window's content: opens at the default size, never smaller than the minimum.
class SettingsWindowContent final : public QWidget {
public:
    SettingsWindowContent() { setMinimumSize(kSettingsMinimumSize); }
    QSize sizeHint() const override { return kSettingsDefaultSize; }
};

// Keeps `subscription` for as long as `owner` lives.
void holdWhileAlive(QObject& owner, Subscription subscription) {
    auto held = std::make_shared<Subscription>(std::move(subscription));
    QObject::connect(&owner, &QObject::destroyed, [held]() mutable { held.reset(); });
}

// Everything the window shows follows the person's choice of whether the settings' descriptions show, at once.
void followDescriptionsSetting(QWidget& content, GeneralSettings& general) {
    holdWhileAlive(content, general.showSettingDescriptions.observable().publisher().sink(
                                [&content](bool visible) { setSettingsDescriptionsVisible(content, visible); }));
}

// The sheets cover the settings view while their flags ask, the consent sheet over the onboarding tour; the view
// shows again once neither does.
void presentSheets(QStackedLayout& pages, QWidget& view, UpdateConsentSheet& consent, QWidget& tour,
                   OnboardingFlow& flow) {
    auto* consentPage = new QWidget;
    auto* consentLayout = new QVBoxLayout(consentPage);
    consentLayout->addWidget(&consent, 0, Qt::AlignCenter);
    pages.addWidget(consentPage);
    pages.addWidget(&tour);
    const auto showCurrent = [&pages, &view, &consent, consentPage, &tour, &flow](bool) {
        if (flow.updateConsentPresented().get()) {
            // Each presentation starts afresh.
            if (pages.currentWidget() != consentPage) consent.present();
            pages.setCurrentWidget(consentPage);
            consent.setFocus();
        } else if (flow.onboardingPresented().get()) {
            pages.setCurrentWidget(&tour);
        } else {
            pages.setCurrentWidget(&view);
        }
    };
    holdWhileAlive(view, flow.updateConsentPresented().publisher().sink(showCurrent));
    holdWhileAlive(view, flow.onboardingPresented().publisher().sink(showCurrent));
}

UpdateConsentSheet* makeConsentSheet(const SettingsWindowDependencies& dependencies) {
    const UpdateConsentActions answers{dependencies.onboarding, dependencies.defaults, dependencies.updates};
    return new UpdateConsentSheet([answers](bool autoDownload) { answers.enable(autoDownload); },
                                  [answers] { answers.disable(); });
}

QWidget* makeOnboardingSheet(const SettingsWindowDependencies& dependencies) {
    auto* sheet = new QWidget;
    sheet->setObjectName("onboardingSheet");
    auto* layout = new QVBoxLayout(sheet);
    auto* tour = new VellOnboardingView(dependencies.permissions, dependencies.host,
                                        [&onboarding = dependencies.onboarding, &defaults = dependencies.defaults] {
                                            defaults.set(Defaults::rawValue(Defaults::Key::hasSeenOnboarding),
                                                         PlistValue(true));
                                            onboarding.onboardingPresented().set(false);
                                        },
                                        sheet);
    tour->setFixedSize(kOnboardingSheetSize);
    layout->addWidget(tour, 0, Qt::AlignCenter);
    return sheet;
}

// The settings view, under the notice of settings that cannot be saved.
QWidget* makeSettingsPage(const SettingsWindowDependencies& dependencies) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SettingsWriteFailureNotice(dependencies.defaults, dependencies.mainLoop, page));
    column->addWidget(new SettingsView(dependencies.navigation, dependencies.general, dependencies.mainLoop,
                                       dependencies.panes),
                      1);
    return page;
}

}  // namespace

std::unique_ptr<ZelWindow> makeSettingsWindow(const SettingsWindowDependencies& dependencies) {
    auto* content = new SettingsWindowContent;
    auto* pages = new QStackedLayout(content);
    auto* view = makeSettingsPage(dependencies);
    pages->addWidget(view);
    presentSheets(*pages, *view, *makeConsentSheet(dependencies),
                  *makeOnboardingSheet(dependencies), dependencies.onboarding);
    followDescriptionsSetting(*content, dependencies.general);
    return std::make_unique<ZelWindow>(ZelWindowIdentifier::settings, content);
}

}  // namespace vell
