#pragma once

#include "Simulator/Link/Link.h"
#include "Simulator/Service/WorldService.h"

namespace vell::sim {

// A link to a world in this process, as unit tests make one.
class LocalLink final : public Link {
public:
    LocalLink(WorldService& service, Executor& pushExecutor, std::optional<ProcessIdentity> identity = std::nullopt);
    ~LocalLink() override;
    LocalLink(const LocalLink&) = delete;
    LocalLink& operator=(const LocalLink&) = delete;

    Reply call(std::string_view method, nlohmann::json args = nlohmann::json::object()) override;
    void send(std::string_view method, nlohmann::json args) override;

private:
    WorldService& service_;
    SessionId session_;
};

}  // namespace vell::sim
