#include "Vell/UI/Appearance/ApplicationAppearanceWatch.h"

#include "Platform/Host/Host.h"

namespace vell {

ApplicationAppearanceWatch::ApplicationAppearanceWatch(Host& host)
    : host_(host), switches_(host.appearanceChanges().sink([this](std::monostate) { read(); })) {
    read();
}

void ApplicationAppearanceWatch::read() { current.set(systemAppearance(host_.effectiveAppearanceName())); }

}  // namespace vell
