/*
 * Lays an application's menus out along a display's menu bar using fixed measurements, each menu
 * starting where the one before it ends.
 */
#include "Simulator/Model/ApplicationMenus.h"

#include <array>
#include <string_view>

namespace vell::sim {

namespace {

constexpr double kLeftInset = 8;
constexpr double kAppleMenuWidth = 30;
constexpr double kPointsPerCharacter = 7;
constexpr double kTitlePadding = 18;
constexpr std::array<std::string_view, 5> kStandardMenus{"File", "Edit", "View", "Window", "Help"};

double menuTitleWidth(std::string_view title) {
    // Counts bytes, not visible characters: "File" gives 4 * 7 + 18 = 46.
    return static_cast<double>(title.size()) * kPointsPerCharacter + kTitlePadding;
}

}  // namespace

std::vector<ApplicationMenu> applicationMenus(const Process& application, const Display& display) {
    std::vector<ApplicationMenu> menus;
    double x = display.frame.minX() + kLeftInset;
    // Advances x with each menu, so the order of the calls is the order on the bar.
    const auto add = [&](std::string title, double width) {
        menus.push_back({std::move(title), makeRect(x, display.frame.minY(), width, display.menuBarHeight)});
        x += width;
    };
    // With the display's left edge at 0 and a four-letter name, this menu spans 8 to 38, the name
    // ends at 84 and "Help" at 328.
    add("Apple", kAppleMenuWidth);
    add(application.name, menuTitleWidth(application.name));
    for (const std::string_view title : kStandardMenus) add(std::string(title), menuTitleWidth(title));
    return menus;
}

}  // namespace vell::sim
