#pragma once

#include "Pellis/CachedApplication.h"
#include "Pellis/ExtrasMenuBarProbe.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/Locked.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vell::Pellis {

// The account a scan writes of the windows it left unresolved: for each window, where the nearest children of
// every application's extras bar lie, and for each application with a bar, the frames of all its children. It is
// written when the unresolved set changes, and again 300 seconds after the last account of the same set. Every
// line is DEBUG. Called at the end of a scan, under the scan lock; read failures are absorbed.
class UnresolvedWindowDiagnostics {
public:
    using Records = std::vector<std::shared_ptr<CachedApplication>>;

    static constexpr auto kRepeatInterval = std::chrono::seconds(300);

    UnresolvedWindowDiagnostics(const ExtrasMenuBarProbe& probe, Workspace& workspace, const DiagLog& log)
        : probe_(probe), workspace_(workspace), log_(log) {}

    void dumpIfDue(const std::vector<WindowInfo>& windows, const Records& apps, const std::set<WindowID>& unresolved);

private:
    struct LastDump {
        std::set<WindowID> windows;
        ContinuousInstant at;
    };
    struct Child {
        Rect frame;
        std::optional<bool> enabled;
    };
    // One application's bar as the account reads it, once.
    struct BarReading {
        std::string name;
        std::size_t childCount = 0;
        std::vector<Child> children;  // those with a readable frame
    };

    // Whether an account is due now; when it is, the set becomes the last account's.
    bool takeTurn(const std::set<WindowID>& unresolved);
    std::vector<BarReading> readBars(const Records& apps) const;
    std::string windowLine(const WindowInfo& window, const std::vector<BarReading>& bars) const;
    std::string ownerText(ProcessID owner) const;
    static std::string barLine(const BarReading& bar);

    const ExtrasMenuBarProbe& probe_;
    Workspace& workspace_;
    const DiagLog& log_;
    Locked<std::optional<LastDump>> lastDump_;
};

}  // namespace vell::Pellis
