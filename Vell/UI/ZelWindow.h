#pragma once

#include "Vell/UI/ZelWindowIdentifier.h"

#include <QWidget>

#include <string>

namespace vell {

// One of the application's windows: named by its identifier's raw value (its object name), titled, and showing
// one content view that fills it. It opens only when asked (AppState::openWindow), never by itself, and moves to
// the active Space when the application is made active.
class ZelWindow : public QWidget {
public:
    ZelWindow(ZelWindowIdentifier identifier, const std::string& title, QWidget* content);

    ZelWindowIdentifier identifier() const { return identifier_; }

private:
    const ZelWindowIdentifier identifier_;
};

}  // namespace vell
