/*
 * Builds the permissions window around one of two views, which the model chooses at that moment.
 * The views' buttons call back into the model through lambdas that hold it by reference. The
 * content gets its fixed size before the window is made with it, and the window's layout is then
 * set to hold that size.
 */
#include "Vell/UI/PermissionsWindow.h"

#include "Vell/Settings/AppPermissions.h"
#include "Vell/UI/Kit/WindowPalette.h"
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

// The window keeps its content's size.
void fitWindowToContent(QWidget& window) {
    // SetFixedSize ties the window to its layout's size hint, so it cannot be resized by hand.
    if (QLayout* layout = window.layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

std::unique_ptr<ZelWindow> makePermissionsWindow(PermissionsWindowModel& model) {
    QWidget* content = makeContent(model);
    content->setFixedSize(static_cast<int>(PermissionsWindowModel::kContentSize.width),
                          static_cast<int>(PermissionsWindowModel::kContentSize.height));
    auto window = std::make_unique<ZelWindow>(ZelWindowIdentifier::permissions, content, TitleBarStyle::hidden);
    fitWindowToContent(*window);
    followAppearance(*window, model.host(), WindowBackground::material);
    return window;
}

}  // namespace vell
