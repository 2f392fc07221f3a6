/*
 * Pairs a Space's identifier with whether it is full screen, asking the window server at each
 * call.
 */
#include "Vell/App/ActiveSpace.h"

#include "Platform/WindowServer/WindowServer.h"

namespace vell {

namespace {

constexpr int kFullScreenSpaceType = 2;

}  // namespace

SpaceInfo spaceInfo(WindowServer& windowServer, SpaceID space) {
    return {space, windowServer.spaceGetType(space) == kFullScreenSpaceType};
}

}  // namespace vell
