#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vell::sim::test {

// A world with applications that joined it over its service, as Vell does: each a connection that introduced
// itself as the process, whose pushes are kept in order.
class ConnectedApplicationTest : public WorldTest {
protected:
    SessionId connect(Pid pid, const std::string& bundleIdentifier);
    // The pushes of the kind the process has had, oldest first.
    std::vector<nlohmann::json> pushesOf(Pid pid, std::string_view kind) const;

    WorldService service{world};
    std::map<Pid, std::vector<nlohmann::json>> pushes;
};

}  // namespace vell::sim::test
