#pragma once

#include "bench/ComparedLoop.h"

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace vell::bench {

// Measures every operation on the run loop and on its peers in alternating rounds (each round runs each loop once,
// in a rotated order), so that a noisy machine slows them alike; then reports the median of the rounds.
class PeerComparison {
public:
    // `loops.front()` is the run loop; the others are its peers.
    PeerComparison(std::vector<ComparedLoop> loops, int rounds);

    void registerBenchmarks();

    // Reports each run as the reporter the standard flags ask for (--benchmark_format) and, once all have run,
    // prints the comparison table: after the runs on the console, or on the error stream when the runs go out in
    // another format, so that they stay readable as it.
    class Reporter final : public benchmark::BenchmarkReporter {
    public:
        explicit Reporter(PeerComparison& comparison);
        bool ReportContext(const Context& context) override;
        void ReportRuns(const std::vector<Run>& runs) override;
        void Finalize() override;

    private:
        PeerComparison& comparison_;
        // The library's own, which it keeps for the process.
        benchmark::BenchmarkReporter& display_;
    };

private:
    struct Slot {
        std::size_t operation;
        std::size_t loop;
        int round;
    };

    void record(const benchmark::BenchmarkReporter::Run& run);
    void printTable(std::ostream& out) const;
    std::optional<double> measured(std::size_t operation, std::size_t loop, int round) const;

    std::vector<ComparedLoop> loops_;
    int rounds_;
    std::map<std::string, Slot> slotsByName_;
    std::map<std::tuple<std::size_t, std::size_t, int>, double> measured_;
};

}  // namespace vell::bench
