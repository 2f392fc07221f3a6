#pragma once

#include "Platform/Host/UserAccount.h"

#include <optional>
#include <string>

namespace vell {

// What the machine tells about itself and its user.
class Host {
public:
    virtual ~Host() = default;

    // The system-control value "hw.model"; none when it cannot be read.
    virtual std::optional<std::string> hardwareModel() = 0;
    // The process information's operating-system version text ("Version 26.0").
    virtual std::string operatingSystemVersionString() = 0;
    virtual UserAccount currentUser() = 0;
};

}  // namespace vell
