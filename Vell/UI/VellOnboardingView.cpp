#include "Vell/UI/VellOnboardingView.h"

#include "Vell/UI/LocalizedText.h"
#include "Vell/UI/VellPermissionsView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

VellOnboardingView::VellOnboardingView(AppPermissions& permissions, std::function<void()> onComplete,
                                       QWidget* parent)
    : QStackedWidget(parent) {
    auto* welcome = new QWidget(this);
    welcome->setObjectName("onboardingWelcomePage");
    auto* layout = new QVBoxLayout(welcome);
    layout->addStretch();
    auto* title = new QLabel(localizedText("Welcome to Vell"), welcome);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addStretch();
    auto* next = new QPushButton(localizedText("Continue"), welcome);
    next->setObjectName("onboardingNextButton");
    next->setDefault(true);
    layout->addWidget(next, 0, Qt::AlignRight);
    addWidget(welcome);

    auto* permissionsStep = new VellPermissionsView(permissions, std::move(onComplete), {}, this);
    addWidget(permissionsStep);
    connect(next, &QPushButton::clicked, this, [this, permissionsStep] { setCurrentWidget(permissionsStep); });
}

}  // namespace vell
