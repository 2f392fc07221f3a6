#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/UI/Tour/TourDemonstration.h"

#include <string>
#include <vector>

namespace vell {

// The demonstrations of the tour's feature slides. Each model holds the one value its mockup draws, plays a short
// scripted change of it at every restart (the value first back at its start), and takes the person's clicks. A
// model whose slide is left finishes its demonstration off screen. Main thread only.

// Hidden items that appear 1 s into the demonstration.
class VellManagementMockupModel {
public:
    Observable<bool>& itemsHidden() { return itemsHidden_; }
    void restart();
    void toggleItems() { itemsHidden_.set(!itemsHidden_.get()); }

private:
    Observable<bool> itemsHidden_{true};
    TourDemonstration restartTask_;
};

// The bar's three styles (0 regular, 1 gradient, 2 pills), stepped through at 1.1 s and 2.85 s.
class VellAppearanceMockupModel {
public:
    Observable<int>& styleIndex() { return styleIndex_; }
    void restart();
    void select(int index) { styleIndex_.set(index); }

private:
    Observable<int> styleIndex_{0};
    TourDemonstration restartTask_;
};

// A hotkey that shows the hidden items, pressed 1 s into the demonstration.
class VellHotkeysMockupModel {
public:
    Observable<bool>& itemsVisible() { return itemsVisible_; }
    void restart();
    void toggleItems() { itemsVisible_.set(!itemsVisible_.get()); }

private:
    Observable<bool> itemsVisible_{false};
    TourDemonstration restartTask_;
};

// Profiles that follow a Focus mode, stepped through at 1.1 s and 2.85 s.
class VellProfilesMockupModel {
public:
    struct FocusMode {
        std::string name;
        std::string symbol;
        std::vector<std::string> items;
    };
    // Work, Personal and Travel, each with the items its profile shows.
    static const std::vector<FocusMode>& focusModes();

    Observable<int>& focusIndex() { return focusIndex_; }
    void restart();
    void select(int index) { focusIndex_.set(index); }

private:
    Observable<int> focusIndex_{0};
    TourDemonstration restartTask_;
};

}  // namespace vell
