#pragma once

namespace vell {

// How the bar's content moves to a newly sampled colour: at once (a new display, a screen change, the bar just
// shown), with a quick spring while the bar moves, or with the standard animation after its surroundings
// changed.
enum class ZelBarColorAnimation { none, spring, standard };

// The spring a moving bar's colour follows.
struct ZelBarColorSpring {
    static constexpr double kResponse = 0.15;
    static constexpr double kDampingFraction = 0.85;
    static constexpr double kBlendDuration = 0.25;
};

}  // namespace vell
