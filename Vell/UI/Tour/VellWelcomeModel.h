#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/UI/Tour/TourDemonstration.h"

#include <string>

namespace vell {

// The welcome slide's state: whether the centre icon has appeared and whether the rings of symbols are hidden.
// Each restart plays the opening: the icon appears 0.05 s in, the rings fly out at 0.6 s and fold back at 2.6 s.
// Main thread only.
class VellWelcomeModel {
public:
    Observable<bool>& iconAppeared() { return iconAppeared_; }
    Observable<bool>& itemsHidden() { return itemsHidden_; }

    void restart();
    void toggleItems() { itemsHidden_.set(!itemsHidden_.get()); }
    // The centre button's accessibility label.
    std::string toggleLabel() const;

private:
    Observable<bool> iconAppeared_{false};
    Observable<bool> itemsHidden_{true};
    TourDemonstration restartTask_;
};

}  // namespace vell
