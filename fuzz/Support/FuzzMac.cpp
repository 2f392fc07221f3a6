/*
 * Builds the simulated Mac from the world outwards: the service needs the world, the platform the
 * service, the bridging the platform.
 */
#include "fuzz/Support/FuzzMac.h"

#include "Simulator/Service/LocalLink.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <memory>

namespace vell::fuzz {

FuzzMac::FuzzMac()
    : world(mainLoop()),
      display(world.attachDisplay({})),
      service(world),
      platform(std::make_unique<sim::LocalLink>(service, mainLoop())),
      bridging(platform.windowServer()) {}

}  // namespace vell::fuzz
