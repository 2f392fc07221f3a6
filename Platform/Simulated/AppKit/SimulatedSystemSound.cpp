/*
 * Plays the beep by one call over the link.
 */
#include "Platform/Simulated/AppKit/SimulatedSystemSound.h"

#include "Simulator/Protocol/CallNames.h"

namespace vell {

void SimulatedSystemSound::beep() { link_.call(sim::callNames::sound::beep); }

}  // namespace vell
