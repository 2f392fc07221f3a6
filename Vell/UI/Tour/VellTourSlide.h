#pragma once

#include <array>
#include <string>

namespace vell {

// The feature tour's slides, in tour order; a slide's index in the tour is its place here.
enum class VellTourSlide { welcome, menuBarManagement, menuBarAppearance, hotkeysAutomation, profiles };

inline constexpr std::array kTourSlides{VellTourSlide::welcome, VellTourSlide::menuBarManagement,
                                        VellTourSlide::menuBarAppearance, VellTourSlide::hotkeysAutomation,
                                        VellTourSlide::profiles};

// The slide's texts, in the current locale.
std::string slideTitle(VellTourSlide slide);
std::string slideDetail(VellTourSlide slide);

}  // namespace vell
