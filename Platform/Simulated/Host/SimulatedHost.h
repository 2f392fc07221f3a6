/*
 * Declares a host whose answers come over a link, except for the current user. Questions are plain
 * calls, while memory pressure, appearance and reduce-motion changes are published from subjects
 * that push readers feed. The link is held by reference and must outlive the host, whose
 * destructor still uses it.
 */
#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Host/Host.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's model, system version, memory pressure, appearance and reduce-motion option, reached through a link; the user is this
// machine's own.
class SimulatedHost final : public Host {
public:
    explicit SimulatedHost(sim::Link& link);
    ~SimulatedHost() override;
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;

    std::optional<std::string> hardwareModel() override;
    std::string operatingSystemVersionString() override;
    std::string effectiveAppearanceName() override;
    Publisher<std::monostate> appearanceChanges() override { return appearanceChanges_.publisher(); }
    bool reduceMotion() override;
    Publisher<bool> reduceMotionChanges() override { return reduceMotion_.publisher(); }
    UserAccount currentUser() override { return UserAccount::current(); }
    std::string launchAgentDirectory() override;
    Publisher<MemoryPressure> memoryPressureEvents() override { return memoryPressure_.publisher(); }
    int readProcessTable(KernelProcessRecord* records, std::size_t& size) override;

private:
    sim::Link& link_;
    // Each subject is declared before the id of the reader that feeds it. Members are initialised
    // in this order, so a reader is added only once its subject exists.
    PassthroughSubject<MemoryPressure> memoryPressure_;
    sim::Link::PushHandlerId pushHandler_;
    PassthroughSubject<bool> reduceMotion_;
    sim::Link::PushHandlerId reduceMotionHandler_;
    PassthroughSubject<std::monostate> appearanceChanges_;
    sim::Link::PushHandlerId appearanceHandler_;
};

}  // namespace vell
