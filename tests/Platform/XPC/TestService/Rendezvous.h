#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace vell::test {

// A meeting point for requests of different sessions: each waits until `parties` of them are in progress at
// once. Only sessions served concurrently can meet; serialised ones wait out the bound.
class Rendezvous {
public:
    bool meet(std::size_t parties, std::chrono::milliseconds bound);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t present_ = 0;
};

}  // namespace vell::test
