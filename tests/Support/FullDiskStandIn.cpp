/*
 * Lowers the process's file size limit and later puts it back. The signal is ignored before the
 * limit drops and handled again only after it is restored, so no write in between can end the
 * process.
 */
#include "tests/Support/FullDiskStandIn.h"

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace vell::test {

namespace {

void setFileSizeLimit(rlim_t limit) {
    rlimit limits{};
    if (::getrlimit(RLIMIT_FSIZE, &limits) != 0) throw std::runtime_error("cannot read the file size limit");
    // Only the soft limit changes; the hard one, kept as read, bounds how far it can rise again.
    limits.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &limits) != 0) throw std::runtime_error("cannot set the file size limit");
}

}  // namespace

FullDiskStandIn::FullDiskStandIn(unsigned long long roomPerFile) {
    rlimit limits{};
    if (::getrlimit(RLIMIT_FSIZE, &limits) != 0) throw std::runtime_error("cannot read the file size limit");
    previousLimit_ = limits.rlim_cur;
    // A write beyond the limit would otherwise end the process with SIGXFSZ instead of failing.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    setFileSizeLimit(static_cast<rlim_t>(roomPerFile));
}

FullDiskStandIn::~FullDiskStandIn() {
    setFileSizeLimit(static_cast<rlim_t>(previousLimit_));
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace vell::test
