#include "bench/PeerComparison.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace vell::bench {

namespace {

struct Operation {
    const char* benchmarkName;
    const char* title;
    ComparedLoop::Operation ComparedLoop::*run;
};

constexpr std::array kOperations{
    Operation{"TimerScheduleCancel", "timer schedule+cancel", &ComparedLoop::timerScheduleAndCancel},
    Operation{"PostRunSameThread", "post+run, same thread", &ComparedLoop::postAndRun},
    Operation{"CrossThreadRoundTrip", "cross-thread round trip", &ComparedLoop::crossThreadRoundTrip},
};

// Long enough for a stable figure per round, short enough for several rounds of every loop in one run.
constexpr double kSecondsPerRound = 0.2;

double median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

}  // namespace

PeerComparison::PeerComparison(std::vector<ComparedLoop> loops, int rounds)
    : loops_(std::move(loops)), rounds_(rounds) {}

void PeerComparison::registerBenchmarks() {
    for (int round = 0; round < rounds_; ++round) {
        for (std::size_t operation = 0; operation < kOperations.size(); ++operation) {
            for (std::size_t turn = 0; turn < loops_.size(); ++turn) {
                const auto loop = (turn + static_cast<std::size_t>(round)) % loops_.size();
                const auto name = std::string("Compare/") + kOperations[operation].benchmarkName + "/" + loops_[loop].name +
                                  "/round:" + std::to_string(round + 1);
                slotsByName_.emplace(name, Slot{operation, loop, round});
                benchmark::RegisterBenchmark(name.c_str(), loops_[loop].*kOperations[operation].run)
                    ->MinTime(kSecondsPerRound)
                    ->UseRealTime()
                    ->Unit(benchmark::kNanosecond);
            }
        }
    }
}

void PeerComparison::record(const benchmark::BenchmarkReporter::Run& run) {
    if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.error_occurred) return;
    const auto found = slotsByName_.find(run.run_name.function_name);
    if (found == slotsByName_.end()) return;
    const auto& slot = found->second;
    measured_[{slot.operation, slot.loop, slot.round}] = run.GetAdjustedRealTime();
}

double PeerComparison::nanosecondsPerOperation(std::size_t operation, std::size_t loop, int round) const {
    const auto found = measured_.find({operation, loop, round});
    return found == measured_.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
}

// Ratios are the median of each round's ratio: both sides of a ratio were measured moments apart.
void PeerComparison::printTable(std::ostream& out) const {
    constexpr std::size_t kOurs = 0;
    out << "\nRun loop against its peers: median of " << rounds_ << " alternating rounds, ns/op (real time)\n";
    char line[256];
    std::string header = "operation                ";
    for (const auto& loop : loops_) {
        std::snprintf(line, sizeof line, "%10s", loop.name);
        header += line;
    }
    header += "  vell/best peer";
    for (std::size_t peer = 1; peer < loops_.size(); ++peer) header += std::string("  vell/") + loops_[peer].name;
    out << header << '\n';

    for (std::size_t operation = 0; operation < kOperations.size(); ++operation) {
        std::snprintf(line, sizeof line, "%-25s", kOperations[operation].title);
        std::string row = line;
        for (std::size_t loop = 0; loop < loops_.size(); ++loop) {
            std::vector<double> perRound;
            for (int round = 0; round < rounds_; ++round) perRound.push_back(nanosecondsPerOperation(operation, loop, round));
            std::snprintf(line, sizeof line, "%10.1f", median(perRound));
            row += line;
        }
        std::vector<double> toBest;
        std::vector<std::vector<double>> toPeer(loops_.size());
        for (int round = 0; round < rounds_; ++round) {
            const double ours = nanosecondsPerOperation(operation, kOurs, round);
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t peer = 1; peer < loops_.size(); ++peer) {
                const double theirs = nanosecondsPerOperation(operation, peer, round);
                best = std::min(best, theirs);
                toPeer[peer].push_back(ours / theirs);
            }
            toBest.push_back(ours / best);
        }
        std::snprintf(line, sizeof line, "%16.2f", median(toBest));
        row += line;
        for (std::size_t peer = 1; peer < loops_.size(); ++peer) {
            std::snprintf(line, sizeof line, "%*.2f", static_cast<int>(std::string(loops_[peer].name).size()) + 7,
                          median(toPeer[peer]));
            row += line;
        }
        out << row << '\n';
    }
}

void PeerComparison::Reporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) comparison_.record(run);
}

void PeerComparison::Reporter::Finalize() {
    ConsoleReporter::Finalize();
    comparison_.printTable(GetOutputStream());
}

}  // namespace vell::bench
