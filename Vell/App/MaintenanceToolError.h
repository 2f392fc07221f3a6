#pragma once

#include "Vell/App/LocalizedError.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vell {

// A command-line tool of the maintenance actions ended with a status other than 0 (or by a signal, whose number
// is the status). Its description is what the person sees: "<command> failed with exit status <status>: <its
// output>", or with a full stop when it printed nothing but white space.
class MaintenanceToolError final : public std::runtime_error, public LocalizedError {
public:
    // `output` is the tool's standard output and standard error joined by a newline.
    MaintenanceToolError(std::string commandName, std::int32_t status, std::string output);

    const std::string& commandName() const { return commandName_; }
    std::int32_t status() const { return status_; }
    const std::string& output() const { return output_; }

    std::optional<std::string> errorDescription() const override { return what(); }

private:
    std::string commandName_;
    std::int32_t status_;
    std::string output_;
};

}  // namespace vell
