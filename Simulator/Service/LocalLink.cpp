#include "Simulator/Service/LocalLink.h"

namespace vell::sim {

LocalLink::LocalLink(WorldService& service, Executor& pushExecutor, std::optional<ProcessIdentity> identity)
    : service_(service),
      session_(service.openSession([this, &pushExecutor](nlohmann::json push) { deliverPush(pushExecutor, std::move(push)); })) {
    try {
        introduce(identity);
    } catch (...) {
        service_.closeSession(session_);
        throw;
    }
}

LocalLink::~LocalLink() { service_.closeSession(session_); }

Reply LocalLink::call(std::string_view method, nlohmann::json args) { return service_.handle(session_, method, args); }

void LocalLink::send(std::string_view method, nlohmann::json args) { service_.handle(session_, method, args); }

}  // namespace vell::sim
