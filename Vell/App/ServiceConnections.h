#pragma once

#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Items/PellisConnection.h"

#include <memory>

namespace vell {

// The application's clients of its two services, made together over one logger. The application state keeps them
// for its whole life, so whatever it owns may hold on to them; nothing else reaches them.
struct ServiceConnections {
    explicit ServiceConnections(const std::shared_ptr<DiagnosticLogger>& logger) : pellis(logger), corvin(logger) {}

    Pellis::Connection pellis;
    Corvin::Connection corvin;
};

}  // namespace vell
