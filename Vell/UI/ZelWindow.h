#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Vell/UI/ZelWindowIdentifier.h"

#include <QString>
#include <QWidget>

namespace vell {

// One of the application's windows: named by its identifier's raw value (its object name), titled by
// titleOf, and showing one content view that fills it. It opens only when asked (AppState::openWindow), never
// by itself, and moves to the active Space when the application is made active.
class ZelWindow : public QWidget {
public:
    ZelWindow(ZelWindowIdentifier identifier, QWidget* content);

    ZelWindowIdentifier identifier() const { return identifier_; }

private:
    const ZelWindowIdentifier identifier_;
};

// The title of the identifier's window, looked up in the string catalogue: the application's display name
// (BundleProperties.h) for the settings window, "Permissions" for the permissions window.
QString titleOf(ZelWindowIdentifier identifier, const Bundle& bundle = Bundle::main());

}  // namespace vell
