/*
 * Gives each slide its title and description by passing the English wording to the localization
 * lookup.
 */
#include "Vell/UI/Tour/VellTourSlide.h"

#include "Platform/Bundle/StringCatalog.h"

namespace vell {

namespace {

// Points at string literals, which live as long as the program, so copies of the struct stay
// valid.
struct SlideTexts {
    const char* title;
    const char* detail;
};

// The English text is itself the argument of localized, so rewording a literal here also changes
// what is looked up for the other languages.
SlideTexts englishTexts(VellTourSlide slide) {
    // Without a default case the compiler can warn when a new slide has no texts.
    switch (slide) {
        case VellTourSlide::welcome:
            return {"Welcome to Vell",
                    "Vell gives you complete control over your menu bar — hide clutter, customize the look, and "
                    "automate your workflow."};
        case VellTourSlide::menuBarManagement:
            return {"Menu Bar Management",
                    "Hide or show menu bar items on demand. Drag items between sections, keep your favorites always "
                    "visible, and tuck the rest away in the always-hidden section."};
        case VellTourSlide::menuBarAppearance:
            return {"Menu Bar Appearance",
                    "Paint your menu bar your way. Choose solid colors, gradients, and custom shapes, then add "
                    "shadows and borders for a polished finish."};
        case VellTourSlide::hotkeysAutomation:
            return {"Hotkeys & Automation",
                    "Trigger any action with a keystroke. Combine auto-rehide timers and Focus Filter integration so "
                    "Vell adapts to whatever you're doing."};
        case VellTourSlide::profiles:
            return {"Profiles",
                    "Save your current configuration as a named profile. Switch between layouts instantly, or let "
                    "Vell switch automatically when you change your frontmost app."};
    }
    // Reached only with a value outside the enumeration, such as one made by a cast.
    return {"", ""};
}

}  // namespace

std::string slideTitle(VellTourSlide slide) { return localized(englishTexts(slide).title); }

std::string slideDetail(VellTourSlide slide) { return localized(englishTexts(slide).detail); }

}  // namespace vell
