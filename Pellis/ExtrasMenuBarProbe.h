#pragma once

#include "Pellis/CachedApplication.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/UIElement.h"
#include "Shared/WindowServer/Bridging.h"

#include <optional>

namespace vell::Pellis {

// Asks an application for its extras menu bar ("AXExtrasMenuBar"): once for good when it has one, and after
// each miss not again before the record's back-off has passed. An application that is still launching, has
// terminated or does not answer is not asked and gets no miss. Any thread; concurrent probes of one record
// are safe, and no lock is held while the application is asked.
class ExtrasMenuBarProbe {
public:
    ExtrasMenuBarProbe(Workspace& workspace, const Bridging& bridging) : workspace_(workspace), bridging_(bridging) {}

    // The known or newly found bar; none without one, in back-off, or when the application could not be asked.
    std::optional<lorvick::UIElement> operator()(CachedApplication& application) const;

private:
    bool canBeAsked(const CachedApplication& application) const;

    Workspace& workspace_;
    const Bridging& bridging_;
};

}  // namespace vell::Pellis
