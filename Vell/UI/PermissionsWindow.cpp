#include "Vell/UI/PermissionsWindow.h"

#include "Vell/Settings/AppPermissions.h"
#include "Vell/UI/PermissionsWindowModel.h"
#include "Vell/UI/VellOnboardingView.h"
#include "Vell/UI/VellPermissionsView.h"

#include <QLayout>

namespace vell {

namespace {

QWidget* makeContent(PermissionsWindowModel& model) {
    if (model.content() == PermissionsWindowModel::Content::permissions) {
        return new VellPermissionsView(model.permissions(), [&model] { model.continueWithPermissions(); },
                                       [&model] { model.quit(); });
    }
    return new VellOnboardingView(model.permissions(), model.host(), [&model] { model.completeOnboarding(); });
}

// No title bar and no window buttons: the content fills the whole window, which keeps its content's size.
void fitWindowToContent(QWidget& window) {
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint);
    window.setContentsMargins(0, 0, 0, 0);
    if (QLayout* layout = window.layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

std::unique_ptr<ZelWindow> makePermissionsWindow(PermissionsWindowModel& model) {
    QWidget* content = makeContent(model);
    content->setFixedSize(static_cast<int>(PermissionsWindowModel::kContentSize.width),
                          static_cast<int>(PermissionsWindowModel::kContentSize.height));
    auto window = std::make_unique<ZelWindow>(ZelWindowIdentifier::permissions, content);
    fitWindowToContent(*window);
    return window;
}

}  // namespace vell
