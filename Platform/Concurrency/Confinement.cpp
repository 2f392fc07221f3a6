/*
 * Names the offending call on stderr, then aborts the process.
 */
#include "Platform/Concurrency/Confinement.h"

#include <cstdio>
#include <cstdlib>

namespace vell {

void confinementBroken(const char* expectedExecutor, std::source_location where) {
    std::fprintf(stderr, "Vell: %s (%s:%u) must run on %s\n", where.function_name(), where.file_name(),
                 static_cast<unsigned>(where.line()), expectedExecutor);
    // abort() need not flush stdio streams, so this comes first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace vell
