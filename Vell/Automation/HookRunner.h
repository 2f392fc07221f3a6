#pragma once

#include "Platform/Concurrency/Task.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Settings/HookPhase.h"
#include "Vell/Settings/HookScope.h"
#include "Vell/Settings/HookScript.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace vell {

// Runs the user's hook programs around a profile change. A run never fails its caller: a hook that is missing,
// cannot run, fails or overruns its time is logged under "HookRunner" and the profile change goes on.
class HookRunner {
public:
    HookRunner() = delete;

    class HookProcess;

    // The profile change a hook is told of.
    struct Context {
        HookPhase phase = HookPhase::pre;
        HookScope scope = HookScope::global;
        UUID profileID;
        std::string profileName;
        std::optional<UUID> previousProfileID;
        std::optional<std::string> previousProfileName;
    };

    // Why one run failed; what() is the description the failure line carries.
    class HookError : public std::runtime_error {
    public:
        static HookError fileMissing(const std::string& path);
        static HookError notExecutable(const std::string& path);
        static HookError runFailed(const std::string& path, const std::exception& error);
        static HookError timedOut(double seconds);
        static HookError nonZeroExit(std::int32_t status);

    private:
        using std::runtime_error::runtime_error;
    };

    // Runs the hook, if there is one and it is enabled: AppleScript files through `osascriptPath` with the file's
    // path as the one argument, any other file itself, with the change in six VELL_ variables of the
    // application's environment and a time-out of its seconds bounded to 1 to 300. Ends when the hook has ended
    // and is logged, or at once when the time-out comes first: the hook is then abandoned to its teardown (SIGTERM
    // to its group, SIGKILL a second later). Cancelling the awaiting task ends the wait at once the same way.
    static Task<void> run(std::optional<HookScript> hook, Context context, std::filesystem::path osascriptPath);
};

}  // namespace vell
