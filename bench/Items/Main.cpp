#include "Platform/Concurrency/RunLoop.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The item service is played in this process; its plumbing works under a runtime directory of the run's own, so
// no service of the user's answers instead.
int main(int argc, char** argv) {
    std::string runtime = (std::filesystem::temp_directory_path() / "vell-bench-XXXXXX").string();
    if (!::mkdtemp(runtime.data())) return 1;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    vell::RunLoop loop;
    loop.makeMain();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(runtime);
    return 0;
}
