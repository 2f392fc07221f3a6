#pragma once

#include "Platform/Concurrency/Subscription.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace vell {

class DemoMenuBar;
class VellAppearanceMockupModel;
class VellHotkeysMockupModel;
class VellManagementMockupModel;
class VellProfilesMockupModel;

// The animated pictures of the tour's feature slides: each a demo bar drawn from its model and, below it, a HUD
// with a hint or the controls the person plays with. Every action of the person first runs `onInteraction` (the
// tour restarts its countdown with it), even when it changes nothing, then changes the model. The model must
// outlive the view. Main thread only.
class TourSlideMockup : public QWidget {
public:
    DemoMenuBar& bar() const { return *bar_; }

protected:
    TourSlideMockup(std::function<void()> onInteraction, QWidget* parent);
    // Places the HUD, which takes `content`, under the bar.
    void setHUDContent(QWidget* content);
    void interact(const std::function<void()>& change) const;

    std::vector<Subscription> observations_;

private:
    const std::function<void()> onInteraction_;
    DemoMenuBar* bar_;
};

// Hidden items shown and hidden by the divider dot; the hint says which a click does.
// Object names: "managementHint".
class ManagementSlideMockup : public TourSlideMockup {
public:
    ManagementSlideMockup(VellManagementMockupModel& model, std::function<void()> onInteraction,
                          QWidget* parent = nullptr);
};

// The bar's three styles, chosen by name under it. Object names: "styleButton<n>" (n from 0).
class AppearanceSlideMockup : public TourSlideMockup {
public:
    AppearanceSlideMockup(VellAppearanceMockupModel& model, std::function<void()> onInteraction,
                          QWidget* parent = nullptr);
};

// A hotkey that shows the hidden items: the HUD's button, the divider dot and Control-Space (while the mockup
// shows in the key window) toggle them. Object names: "hotkeyButton".
class HotkeysSlideMockup : public TourSlideMockup {
public:
    HotkeysSlideMockup(VellHotkeysMockupModel& model, std::function<void()> onInteraction, QWidget* parent = nullptr);
};

// Profiles that follow a Focus mode, chosen by name under the bar, which cross-fades to the mode's items.
// Object names: "focusButton<n>" (n from 0).
class ProfilesSlideMockup : public TourSlideMockup {
public:
    ProfilesSlideMockup(VellProfilesMockupModel& model, std::function<void()> onInteraction,
                        QWidget* parent = nullptr);
};

}  // namespace vell
