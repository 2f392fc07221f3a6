/*
 * Registers one benchmark for each operation, loop and round, collects their times as they are
 * reported, and prints a table of medians and ratios. Registration files each benchmark's name
 * under its operation, loop and round; the reporter passes finished runs to record(), which looks
 * the name up and stores the time under those three indices. The table is computed from the stored
 * times only, so registration must come before the run and printing after it.
 */
#include "bench/PeerComparison.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <limits>
#include <optional>

namespace vell::bench {

namespace {

struct Operation {
    const char* benchmarkName;
    const char* title;
    // A pointer to a data member, so one table entry can pick the same operation out of whichever
    // loop it is applied to.
    ComparedLoop::Operation ComparedLoop::*run;
};

// An entry's index is the operation number in the slots and in the measured times, and the order
// here is the order of the table's rows.
constexpr std::array kOperations{
    Operation{"TimerScheduleCancel", "timer schedule+cancel", &ComparedLoop::timerScheduleAndCancel},
    Operation{"PostRunSameThread", "post+run, same thread", &ComparedLoop::postAndRun},
    Operation{"CrossThreadRoundTrip", "cross-thread round trip", &ComparedLoop::crossThreadRoundTrip},
};

// Long enough for a stable figure per round, short enough for several rounds of every loop in one run.
constexpr double kSecondsPerRound = 0.1;

// Takes a copy because nth_element reorders it. An even count averages the two middle values: for
// {4, 1, 3, 2} the element at index 2 is 3, the largest before it is 2, and the result is 2.5. No
// values give NaN.
double median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

}  // namespace

// At least one loop is required, since printTable() reads the first one's name unconditionally.
PeerComparison::PeerComparison(std::vector<ComparedLoop> loops, int rounds)
    : loops_(std::move(loops)), rounds_(rounds) {}

void PeerComparison::registerBenchmarks() {
    for (int round = 0; round < rounds_; ++round) {
        for (std::size_t operation = 0; operation < kOperations.size(); ++operation) {
            for (std::size_t turn = 0; turn < loops_.size(); ++turn) {
                // With three loops, round 0 runs them as 0, 1, 2 and round 1 as 1, 2, 0, so no
                // loop keeps the same place in every round.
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
    // The function name is the name as registered; the library holds suffixes such as the minimum
    // time in other fields, so the full name would not match.
    const auto found = slotsByName_.find(run.run_name.function_name);
    if (found == slotsByName_.end()) return;
    const auto& slot = found->second;
    // Nanoseconds per iteration, by the unit set at registration. A repeated run of the same
    // benchmark replaces the earlier time.
    measured_[{slot.operation, slot.loop, slot.round}] = run.GetAdjustedRealTime();
}

std::optional<double> PeerComparison::measured(std::size_t operation, std::size_t loop, int round) const {
    const auto found = measured_.find({operation, loop, round});
    if (found == measured_.end()) return std::nullopt;
    return found->second;
}

// Each ratio is the median of the rounds' ratios: both sides of one were measured moments apart. The best peer is
// the fastest one, so the ratio to it is the largest.
void PeerComparison::printTable(std::ostream& out) const {
    constexpr std::size_t kOurs = 0;
    constexpr int kTitle = 26;
    constexpr int kColumn = 10;
    out << "\nRun loop against its peers: ns/op in real time, median of the alternating rounds\n"
        << std::left << std::setw(kTitle) << "operation" << std::right;
    for (const auto& loop : loops_) out << std::setw(kColumn) << loop.name;
    const std::string ours = loops_[kOurs].name;
    out << std::setw(16) << ours + "/best peer";
    for (std::size_t peer = 1; peer < loops_.size(); ++peer) out << std::setw(kColumn + 2) << ours + "/" + loops_[peer].name;
    out << std::setw(kColumn) << "rounds" << '\n' << std::fixed;

    for (std::size_t operation = 0; operation < kOperations.size(); ++operation) {
        std::vector<std::vector<double>> times(loops_.size());
        std::vector<std::vector<double>> toPeer(loops_.size());
        std::vector<double> toBest;
        for (int round = 0; round < rounds_; ++round) {
            for (std::size_t loop = 0; loop < loops_.size(); ++loop) {
                if (const auto time = measured(operation, loop, round)) times[loop].push_back(*time);
            }
            const auto ours = measured(operation, kOurs, round);
            // Ratios pair times of the same round only, so a round without our time adds none.
            if (!ours) continue;
            std::optional<double> worst;
            for (std::size_t peer = 1; peer < loops_.size(); ++peer) {
                const auto theirs = measured(operation, peer, round);
                if (!theirs) continue;
                toPeer[peer].push_back(*ours / *theirs);
                // With 120 ns for ours against peers at 100 and 80, the ratios are 1.2 and 1.5,
                // and 1.5 is kept.
                worst = std::max(worst.value_or(0.0), toPeer[peer].back());
            }
            if (worst) toBest.push_back(*worst);
        }
        if (times[kOurs].empty()) continue;  // filtered out of this run

        out << std::left << std::setw(kTitle) << kOperations[operation].title << std::right << std::setprecision(1);
        for (const auto& loopTimes : times) out << std::setw(kColumn) << median(loopTimes);
        out << std::setprecision(2) << std::setw(16) << median(toBest);
        for (std::size_t peer = 1; peer < loops_.size(); ++peer) out << std::setw(kColumn + 2) << median(toPeer[peer]);
        // Counts the rounds that gave a ratio to at least one peer.
        out << std::setw(kColumn) << toBest.size() << '\n';
    }
}

PeerComparison::Reporter::Reporter(PeerComparison& comparison)
    : comparison_(comparison), display_(*benchmark::CreateDefaultDisplayReporter()) {}

bool PeerComparison::Reporter::ReportContext(const Context& context) {
    // The library sets the streams on this reporter alone, so they are handed on before the
    // display writes anything.
    display_.SetOutputStream(&GetOutputStream());
    display_.SetErrorStream(&GetErrorStream());
    return display_.ReportContext(context);
}

void PeerComparison::Reporter::ReportRuns(const std::vector<Run>& runs) {
    display_.ReportRuns(runs);
    for (const auto& run : runs) comparison_.record(run);
}

void PeerComparison::Reporter::Finalize() {
    // The display finishes its own output first, so the table cannot land in the middle of it.
    display_.Finalize();
    const bool onConsole = dynamic_cast<benchmark::ConsoleReporter*>(&display_) != nullptr;
    comparison_.printTable(onConsole ? GetOutputStream() : GetErrorStream());
}

}  // namespace vell::bench
