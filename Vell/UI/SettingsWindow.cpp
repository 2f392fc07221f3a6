#include "Vell/UI/SettingsWindow.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/OnboardingFlow.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/Settings/SettingsView.h"
#include "Vell/UI/SettingsDescriptionsVisible.h"
#include "Vell/UI/VellOnboardingView.h"

#include <QLabel>
#include <QPushButton>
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
void presentSheets(QStackedLayout& pages, QWidget& view, QWidget& consent, QWidget& tour, OnboardingFlow& flow) {
    pages.addWidget(&consent);
    pages.addWidget(&tour);
    const auto showCurrent = [&pages, &view, &consent, &tour, &flow](bool) {
        if (flow.updateConsentPresented().get()) {
            pages.setCurrentWidget(&consent);
        } else if (flow.onboardingPresented().get()) {
            pages.setCurrentWidget(&tour);
        } else {
            pages.setCurrentWidget(&view);
        }
    };
    holdWhileAlive(view, flow.updateConsentPresented().publisher().sink(showCurrent));
    holdWhileAlive(view, flow.onboardingPresented().publisher().sink(showCurrent));
}

QWidget* makeConsentSheet(OnboardingFlow& onboarding, UserDefaults& defaults) {
    auto* sheet = new QWidget;
    sheet->setObjectName("updateConsentSheet");
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel("Check for updates automatically?", sheet));
    layout->addStretch();
    auto* button = new QPushButton("Continue", sheet);
    button->setObjectName("updateConsentSheetButton");
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, sheet, [&onboarding, &defaults] {
        onboarding.updateConsentPresented().set(false);
        defaults.set(Defaults::rawValue(Defaults::Key::hasSeenUpdateConsent), PlistValue(true));
        onboarding.showOnboardingIfNeeded();
    });
    return sheet;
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

}  // namespace

std::unique_ptr<ZelWindow> makeSettingsWindow(const SettingsWindowDependencies& dependencies) {
    auto* content = new SettingsWindowContent;
    auto* pages = new QStackedLayout(content);
    auto* view =
        new SettingsView(dependencies.navigation, dependencies.general, dependencies.mainLoop, dependencies.panes,
                         content);
    pages->addWidget(view);
    presentSheets(*pages, *view, *makeConsentSheet(dependencies.onboarding, dependencies.defaults),
                  *makeOnboardingSheet(dependencies), dependencies.onboarding);
    followDescriptionsSetting(*content, dependencies.general);
    return std::make_unique<ZelWindow>(ZelWindowIdentifier::settings, content);
}

}  // namespace vell
