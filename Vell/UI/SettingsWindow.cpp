#include "Vell/UI/SettingsWindow.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/OnboardingFlow.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/SettingsDescriptionsVisible.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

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

// A sheet shown while `presented` is true, with one button that answers it.
QWidget* makeSheet(const char* name, const QString& text, const QString& answer, Observable<bool>& presented,
                   std::function<void()> onAnswer, QWidget* parent) {
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(name);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel(text, sheet));
    auto* button = new QPushButton(answer, sheet);
    button->setObjectName(QString(name) + "Button");
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, sheet, [onAnswer = std::move(onAnswer)] { onAnswer(); });
    holdWhileAlive(*sheet, presented.publisher().sink([sheet](bool isPresented) { sheet->setVisible(isPresented); }));
    return sheet;
}

}  // namespace

std::unique_ptr<ZelWindow> makeSettingsWindow(OnboardingFlow& onboarding, GeneralSettings& general,
                                              UserDefaults& defaults) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(makeSheet(
        "updateConsentSheet", "Check for updates automatically?", "Continue", onboarding.updateConsentPresented(),
        [&onboarding, &defaults] {
            onboarding.updateConsentPresented().set(false);
            defaults.set(Defaults::rawValue(Defaults::Key::hasSeenUpdateConsent), PlistValue(true));
            onboarding.showOnboardingIfNeeded();
        },
        content));
    layout->addWidget(makeSheet("onboardingSheet", "Welcome to Vell", "Close", onboarding.onboardingPresented(),
                                [&onboarding] { onboarding.onboardingPresented().set(false); }, content));
    followDescriptionsSetting(*content, general);
    return std::make_unique<ZelWindow>(ZelWindowIdentifier::settings, content);
}

}  // namespace vell
