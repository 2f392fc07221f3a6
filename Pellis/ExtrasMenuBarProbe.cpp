/*
 * Finds the extras menu bar of one application record, going from the cheapest answer to the
 * dearest: the bar the record holds, its back-off, then a question to the application. What comes
 * of the question goes back into the record as a bar or a miss, so later calls can be settled
 * without asking.
 */
#include "Pellis/ExtrasMenuBarProbe.h"

#include "Pellis/AccessibilityReads.h"

namespace vell::Pellis {

namespace {

// A failed read counts as no bar.
std::optional<lorvick::UIElement> readExtrasMenuBar(ProcessID pid) {
    const auto application = lorvick::UIElement::forKnownProcessID(pid);
    if (!application) return std::nullopt;
    return readOrNone<lorvick::UIElement>(*application, lorvick::Attribute::extrasMenuBar);
}

}  // namespace

std::optional<lorvick::UIElement> ExtrasMenuBarProbe::operator()(CachedApplication& application) const {
    const auto now = ContinuousClock::now();
    const auto state = application.state();
    if (state.extrasMenuBar) return state.extrasMenuBar;
    if (state.retryAfter && *state.retryAfter > now) return std::nullopt;
    if (!canBeAsked(application)) return std::nullopt;
    auto bar = readExtrasMenuBar(application.pid());
    if (!bar) {
        // Carries the instant read before the application was asked, not the one after the wait
        // for its answer.
        application.recordMiss(now);
        return std::nullopt;
    }
    application.recordBar(*bar);
    return bar;
}

bool ExtrasMenuBarProbe::canBeAsked(const CachedApplication& application) const {
    const auto running = workspace_.runningApplication(application.pid());
    if (!running || !running->isFinishedLaunching) return false;
    return !bridging_.getProcessForPID(application.pid());
}

}  // namespace vell::Pellis
