#pragma once

#include "Simulator/Link/Link.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vell::sim {

// A link to vell-sim over its Unix-domain socket. A reader thread takes in answers and pushes; pushes go to
// the push executor (dropped when there is none, as for the command-line tool).
class SocketLink final : public Link {
public:
    // Throws LinkError when nothing listens at `path` or the simulator refuses the introduction.
    static std::unique_ptr<SocketLink> connect(const std::filesystem::path& path, Executor* pushExecutor,
                                               std::optional<ProcessIdentity> identity = std::nullopt);
    ~SocketLink() override;
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    Reply call(std::string_view method, nlohmann::json args = nlohmann::json::object()) override;
    void send(std::string_view method, nlohmann::json args) override;

private:
    SocketLink(int fd, Executor* pushExecutor);
    void readAnswersAndPushes();
    void transmit(std::uint64_t id, std::string_view method, nlohmann::json args);

    int fd_;
    Executor* pushExecutor_;
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::map<std::uint64_t, std::optional<Reply>> waiting_;
    std::uint64_t nextId_ = 1;
    bool closed_ = false;
    std::thread reader_;
};

}  // namespace vell::sim
