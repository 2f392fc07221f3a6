#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vell {

class Constants;
class Host;
class UpdatesManager;
class Workspace;

// The warning at launch that the running macOS is newer than this version supports (27 and later), shown at
// every launch that finds such a system. Main thread only.
struct MacOSCompatibilityWarning {
    enum class Action { subscribeToBeta, openReleasesPage };

    struct Prompt {
        std::string title;
        std::string message;
        std::string confirmButtonTitle;
        Action action = Action::openReleasesPage;

        bool operator==(const Prompt&) const = default;
    };

    static constexpr std::int64_t kFirstUnsupportedMajorVersion = 27;

    // None below the first unsupported major version. With `canSubscribeToBeta` the prompt offers to switch to
    // beta updates and check; without, to open the preview builds.
    static std::optional<Prompt> prompt(std::int64_t majorVersion, bool canSubscribeToBeta);

    // Shows the prompt for the system `host` runs, if any, as a modal warning with the confirm button and
    // "Continue": the first switches to beta updates and checks through `updatesManager` (whose check opens the
    // releases page when it finds nothing), or, without one, opens the releases page of `constants` (the main
    // bundle's unless given) through `workspace`; "Continue" does nothing.
    static void showIfNeeded(Host& host, Workspace& workspace, UpdatesManager* updatesManager,
                             const Constants* constants = nullptr);
};

}  // namespace vell
