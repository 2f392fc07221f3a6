#pragma once

#include "Platform/Graphics/Png.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The real Vell on `vell-sim serve` with its settings window, as the person sees it on the simulated screen.

namespace vell::test {

// One line of `vell-sim windows`.
struct ListedWindow {
    std::string number;
    std::string bundleIdentifier;
    std::string title;
    Rect frame;
    int level = 0;
    bool hasImage = false;
    bool onScreen = false;
    bool isKey = false;
};

inline std::vector<ListedWindow> parseWindows(const std::string& text) {
    std::vector<ListedWindow> windows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = test::tabSeparatedFields(line);
        if (fields.size() < 11) continue;
        windows.push_back({fields[0], fields[2], fields[3],
                           makeRect(std::stod(fields[4]), std::stod(fields[5]), std::stod(fields[6]), std::stod(fields[7])),
                           std::stoi(fields[8]), fields[10] == "image", fields[9] == "on-screen",
                           fields.size() > 13 && fields[13] == "key"});
    }
    return windows;
}

// A person looking at the wide display (scale 2) in a whole snapshot, point by point, each colour on the 0 to 255
// scale the pixels have.
class Screenshot {
public:
    explicit Screenshot(const std::filesystem::path& file) : image_(readPng(file)) {}
    explicit Screenshot(ImageRef image) : image_(std::move(image)) {}
    using Colour = std::array<long, 3>;
    Colour at(Point point) const {
        const Pixel pixel = image_->pixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
        return {std::lround(pixel.red), std::lround(pixel.green), std::lround(pixel.blue)};
    }
    bool differsWithin(const Screenshot& other, const Rect& frame) const {
        for (double y = frame.minY(); y < frame.maxY(); y += 0.5) {
            for (double x = frame.minX(); x < frame.maxX(); x += 0.5) {
                if (at({x, y}) != other.at({x, y})) return true;
            }
        }
        return false;
    }

private:
    ImageRef image_;
};

// The first switch from the top as a person sees one in a settings pane's detail, right of the pane list: a small
// white box with a border, between 7 and 14 points across each way. Answers its middle.
inline std::optional<Point> findSwitch(const Screenshot& screen, const Rect& frame) {
    const auto isWhite = [&](double x, double y) {
        const Screenshot::Colour colour = screen.at({x, y});
        return colour[0] > 252 && colour[1] > 252 && colour[2] > 252;
    };
    const auto run = [&](double x, double y, double dx, double dy) {
        double length = 0;
        while (length < 20 && isWhite(x + dx * length, y + dy * length)) length += 0.5;
        return length;
    };
    for (double y = frame.minY() + 40; y < frame.maxY() - 20; y += 0.5) {
        for (double x = frame.minX() + 200; x < frame.maxX() - 20; x += 0.5) {
            if (!isWhite(x, y) || isWhite(x - 0.5, y) || isWhite(x, y - 0.5)) continue;
            const double across = run(x, y, 1, 0);
            const double down = run(x, y, 0, 1);
            if (across >= 7 && across <= 14 && down >= 7 && down <= 14) return Point{x + across / 2, y + down / 2};
        }
    }
    return std::nullopt;
}

// The height of the settings window's title bar, its unified toolbar, along its top edge.
inline constexpr double kSettingsTitleBarHeight = 52;

// Where a sheet `width` points wide stands on the settings window in the screenshot, as a person sees it: hanging
// from the title bar, centred, its panel a point wider than the sheet on each side and edged along its left with a
// line darker than the panel beside it, which is found down to the panel's bottom. None while no such sheet shows.
inline std::optional<Rect> sheetPanel(const Screenshot& screen, const Rect& window, double width) {
    const double edge = window.midX() - width / 2 - 1;
    const auto brightness = [&](double x, double y) {
        const Screenshot::Colour colour = screen.at({x, y});
        return colour[0] + colour[1] + colour[2];
    };
    const double top = window.minY() + kSettingsTitleBarHeight;
    double y = top + 1;
    while (y < window.maxY() && brightness(edge + 0.5, y) + 30 < brightness(edge + 1.5, y)) y += 0.5;
    if (y - top < 40) return std::nullopt;
    return makeRect(edge, top, width + 2, y - top);
}

// Vell launched before, with every permission it needs, so that none of its windows has cause to open at launch:
// the settings window opens at the person's request, shows on the Mac as Vell draws it, and takes the person's
// clicks.
class VellSettingsOnSimulatorTest : public VellOnSimulatorTest {
protected:
    explicit VellSettingsOnSimulatorTest(Preparation more = {}, Launcher launcher = {})
        : VellOnSimulatorTest(
              [more](const std::filesystem::path& configHome) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "hasCompletedFirstLaunch", "-bool", "true"}).status,
                            0);
                  grantScreenCapture(configHome);
                  if (more) more(configHome);
              },
              kWideDisplay, std::move(launcher)) {}

    std::optional<ListedWindow> settingsWindow() {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.title == "Vell" && window.hasImage) return window;
        }
        return std::nullopt;
    }
    // The settings window's frame, once Vell is set up and the person has opened it and it is the key window: until
    // then the person's keys reach no field of it.
    std::optional<Rect> openSettings() {
        if (!waitUntilReadyAndHidden()) return std::nullopt;
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        if (!waitFor([&] { return settingsWindowIsKey(simulator.run({"windows"}).out); })) return std::nullopt;
        return settingsWindowFrame(simulator.run({"windows"}).out);
    }
    bool click(Point point) {
        return simulator.run({"click", std::to_string(static_cast<int>(point.x)), std::to_string(static_cast<int>(point.y))})
                   .status == 0;
    }
    // A menu of Vell's as it shows: its window at the pop-up menu level.
    std::optional<ListedWindow> shownMenu() {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.level == windowLevels::popUpMenu && window.hasImage) {
                return window;
            }
        }
        return std::nullopt;
    }
    Screenshot look() {
        const auto file = pictures.path() / ("screen-" + std::to_string(++looks) + ".png");
        EXPECT_EQ(simulator.run({"snapshot", "--whole", file.string()}).status, 0);
        return Screenshot(file);
    }
    // The first look that `shows` what is awaited, looking again until a bound; none when it never does.
    std::optional<Screenshot> lookUntil(const std::function<bool(const Screenshot&)>& shows) {
        std::optional<Screenshot> seen;
        if (!waitFor([&] { return shows(*(seen = look())); })) return std::nullopt;
        return seen;
    }
    // Where the window's lowest control is, as a person finds it: up its middle from the bottom edge, the first
    // point that is not the window's background.
    static std::optional<Point> lowestControl(const Screenshot& screen, const Rect& frame) {
        const Screenshot::Colour background = screen.at({frame.midX(), frame.maxY() - 1});
        for (double y = frame.maxY() - 1; y > frame.minY(); y -= 0.5) {
            if (screen.at({frame.midX(), y}) != background) return Point{frame.midX(), y - 4};
        }
        return std::nullopt;
    }

    const test::TemporaryFolder pictures{"screens"};
    int looks = 0;
};

}  // namespace vell::test
