#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Vell/Vocabulary/SystemAppearance.h"

namespace vell {

class Host;

// The application's effective appearance, light or dark, read when the watch is made and again at each switch of
// the system's appearance, for as long as the watch lives. The host must outlive it. Main thread only.
class ApplicationAppearanceWatch {
public:
    explicit ApplicationAppearanceWatch(Host& host);

    Observable<SystemAppearance> current{SystemAppearance::light};

private:
    void read();

    Host& host_;
    Subscription switches_;
};

}  // namespace vell
