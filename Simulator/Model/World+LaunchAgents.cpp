/*
 * Registers launch agents and starts the program one names, choosing between a process that
 * already runs and an application that quit earlier and is brought back with its status items.
 */
#include "Simulator/Model/World.h"

#include <algorithm>
#include <stdexcept>

namespace vell::sim {

void World::addLaunchAgent(const LaunchAgent& agent) {
    // Written first: should the write throw, the known agents stay as they were. An agent with the
    // same label is then replaced, not doubled.
    launchAgentFolder_.write(agent);
    std::erase_if(launchAgents_, [&](const LaunchAgent& known) { return known.label == agent.label; });
    launchAgents_.push_back(agent);
}

Pid World::kickstart(std::string_view label, bool endRunning) {
    const auto agent = std::find_if(launchAgents_.begin(), launchAgents_.end(),
                                    [&](const LaunchAgent& known) { return known.label == label; });
    if (agent == launchAgents_.end()) throw std::invalid_argument("Could not find service \"" + std::string(label) + "\"");
    const std::string program = agent->programPath();
    const auto running = std::find_if(processes_.begin(), processes_.end(), [&](const Process& process) {
        return !process.external && process.executablePath == program;
    });
    if (running != processes_.end()) return endRunning ? relaunch(running->pid) : running->pid;
    const auto quit = std::find_if(quitApplications_.begin(), quitApplications_.end(), [&](const auto& entry) {
        return entry.second.description.executablePath == program;
    });
    if (quit == quitApplications_.end()) throw std::invalid_argument("no application runs " + program);
    // Copied before the erase, which destroys the entry the iterator points to.
    const QuitApplication restarted = quit->second;
    quitApplications_.erase(quit);
    return launchWithItems(restarted.description, restarted.items, restarted.pid);
}

}  // namespace vell::sim
