#pragma once

#include "Platform/AppKit/Popover.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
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

// An editor's popover of Vell's in the listing: untitled, that wide, floating above the normal windows; answered
// with the frame of its content under its arrow.
inline std::optional<ListedWindow> editorPopover(const std::vector<ListedWindow>& windows, double width) {
    for (ListedWindow window : windows) {
        if (window.bundleIdentifier != "com.dravik.Vell" || !window.onScreen || !window.title.empty() ||
            window.frame.width() != width || window.level != windowLevels::floating) {
            continue;
        }
        window.frame = makeRect(window.frame.minX(), window.frame.minY() + Popover::kArrowHeight, window.frame.width(),
                                window.frame.height() - Popover::kArrowHeight);
        return window;
    }
    return std::nullopt;
}

// A person looking at the wide display (scale 2) in a whole snapshot, point by point, each colour on the 0 to 255
// scale the pixels have.
class Screenshot {
public:
    explicit Screenshot(ImageRef image) : image_(std::move(image)) {}
    using Colour = std::array<long, 3>;
    Colour at(Point point) const {
        const Pixel pixel = image_->pixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
        return {std::lround(pixel.red), std::lround(pixel.green), std::lround(pixel.blue)};
    }
    bool differsWithin(const Screenshot& other, const Rect& frame) const {
        return firstDifferenceWithin(other, frame).has_value();
    }
    // The first point of the frame, row by row, where the two differ, of those that `counts` (all, when none).
    std::optional<Point> firstDifferenceWithin(const Screenshot& other, const Rect& frame,
                                               const std::function<bool(Point)>& counts = {}) const {
        for (double y = frame.minY(); y < frame.maxY(); y += 0.5) {
            for (double x = frame.minX(); x < frame.maxX(); x += 0.5) {
                if (at({x, y}) != other.at({x, y}) && (!counts || counts({x, y}))) return Point{x, y};
            }
        }
        return std::nullopt;
    }

private:
    ImageRef image_;
};

// A colour's relative luminance, and the contrast of two colours, as the Web Content Accessibility Guidelines count
// them.
inline double luminance(const Screenshot::Colour& colour) {
    const auto linear = [](long channel) {
        const double value = static_cast<double>(channel) / 255;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour[0]) + 0.7152 * linear(colour[1]) + 0.0722 * linear(colour[2]);
}

inline double contrast(const Screenshot::Colour& one, const Screenshot::Colour& other) {
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

inline bool isLike(const Screenshot::Colour& one, const Screenshot::Colour& other, long tolerance) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
        if (std::abs(one[channel] - other[channel]) > tolerance) return false;
    }
    return true;
}

// The lines of text in a band of a window as a person reads them: runs of rows in which something stands out from
// the background at the band's left margin; for each, the contrast of the pixel that stands out most.
inline std::vector<double> textLineContrasts(const Screenshot& screen, double left, double right, double top,
                                             double bottom) {
    std::vector<double> lines;
    bool inLine = false;
    for (double y = top; y < bottom; y += 0.5) {
        const Screenshot::Colour background = screen.at({left, y});
        double strongest = 1;
        for (double x = left; x < right; x += 0.5) {
            strongest = std::max(strongest, contrast(background, screen.at({x, y})));
        }
        const bool textRow = strongest > 1.5;
        if (textRow && !inLine) lines.push_back(strongest);
        if (textRow) lines.back() = std::max(lines.back(), strongest);
        inLine = textRow;
    }
    return lines;
}

// The close, minimise and zoom buttons' colours, the same in the light and the dark appearance.
inline constexpr Screenshot::Colour kCloseButtonColour{255, 95, 87};
inline constexpr Screenshot::Colour kMinimizeButtonColour{254, 188, 46};
inline constexpr Screenshot::Colour kZoomButtonColour{40, 200, 64};

// Whether the close and minimise buttons show, in their colours, with their middles 20 points apart from the close
// button's middle on, and the zoom button beside them, in its colour or, when the window cannot zoom, a grey disc.
inline bool showsWindowButtons(const Screenshot& screen, Point close, bool zooms) {
    const auto at = [&](int index) { return screen.at({close.x + 20 * index, close.y}); };
    if (!isLike(at(0), kCloseButtonColour, 12) || !isLike(at(1), kMinimizeButtonColour, 12)) return false;
    if (zooms) return isLike(at(2), kZoomButtonColour, 12);
    const Screenshot::Colour zoom = at(2);
    const bool grey = std::abs(zoom[0] - zoom[1]) <= 4 && std::abs(zoom[1] - zoom[2]) <= 4;
    return grey && !isLike(zoom, screen.at({close.x + 50, close.y}), 8);
}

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

// Whether the point shows the accent colour a setting's fill or a toggled button is drawn in.
inline bool showsAccent(const Screenshot& screen, Point point) {
    const Screenshot::Colour colour = screen.at(point);
    return colour[2] >= 200 && colour[0] <= 120 && colour[1] >= 90 && colour[1] <= 200;
}

// The settings sliders as a person sees them right of the pane list (from `fromX`), top to bottom: a bar about
// 24 points high whose value fills it in the accent colour from its leading end, drawn apart from what stands
// around it. Answers each bar's frame.
inline std::vector<Rect> findSliderBars(const Screenshot& screen, const Rect& frame, double fromX) {
    struct Row {
        double y, start, end;
    };
    std::vector<Row> rows;
    for (double y = frame.minY() + 30; y < frame.maxY(); y += 0.5) {
        for (double x = fromX; x < frame.maxX() - 20; x += 0.5) {
            if (!showsAccent(screen, {x, y}) || showsAccent(screen, {x - 0.5, y})) continue;
            const Screenshot::Colour around = screen.at({x - 3, y});
            double end = x;
            while (end < frame.maxX() && screen.at({end, y}) != around) end += 0.5;
            if (end - x >= 150) rows.push_back({y, x, end});
            break;
        }
    }
    std::vector<Rect> bars;
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        double start = rows[first].start;
        while (last + 1 < rows.size() && rows[last + 1].y - rows[last].y <= 0.5 &&
               std::abs(rows[last + 1].end - rows[last].end) <= 4) {
            start = std::min(start, rows[++last].start);
        }
        const double height = rows[last].y - rows[first].y + 0.5;
        if (height >= 18 && height <= 26) bars.push_back(makeRect(start, rows[first].y, rows[first].end - start, height));
        first = last + 1;
    }
    return bars;
}

// White squares in the one column between the two lines that holds the most of them, top to bottom: the middles of
// a pane's switches.
inline std::vector<Point> switchesBetween(const Screenshot& screen, const Rect& frame, double fromX, double toX) {
    const auto white = [&](double x, double y) { return screen.at({x, y}) == Screenshot::Colour{255, 255, 255}; };
    std::vector<Point> best;
    for (double x = fromX; x < toX; x += 1) {
        std::vector<Point> found;
        for (double y = frame.minY() + 40; y < frame.maxY();) {
            if (!white(x, y)) {
                y += 0.5;
                continue;
            }
            const double top = y;
            while (y < frame.maxY() && white(x, y)) y += 0.5;
            if (y - top >= 5 && y - top <= 16 && !white(x - 9, top + 1) && !white(x + 9, top + 1)) {
                found.push_back({x, (top + y) / 2});
            }
        }
        if (found.size() > best.size()) best = std::move(found);
    }
    return best;
}

// The middles of a pane's switches, top to bottom: they stand at the trailing end of its rows, right of the
// window's middle, whether the pane list shows beside the pane or not.
inline std::vector<Point> paneSwitches(const Screenshot& screen, const Rect& frame) {
    return switchesBetween(screen, frame, frame.midX(), frame.maxX() - 10);
}

// The first button from the top of the detail, right of the pane list and below the toolbar: a stretch of a
// button's fill, a light grey brighter than every background of the window and darker than a switch's box, at
// least 40 points wide. Answers a point inside it.
inline std::optional<Point> firstFilledButton(const Screenshot& screen, const Rect& frame) {
    const auto isFill = [&](double x, double y) {
        const Screenshot::Colour colour = screen.at({x, y});
        return colour[0] > 240 && colour[0] < 250 && colour[0] == colour[1] && colour[1] == colour[2];
    };
    for (double y = frame.minY() + 40; y < frame.maxY(); y += 0.5) {
        for (double x = frame.minX() + 200; x < frame.maxX() - 20; x += 0.5) {
            double across = 0;
            while (across < 40 && isFill(x + across, y)) across += 0.5;
            if (across >= 40) return Point{x + 20, y + 3};
            x += across;
        }
    }
    return std::nullopt;
}

// A point inside the topmost bordered button of a pane's detail as a person finds it: down a line through the
// buttons' middle, right of the sections' headers, to the first button border, an unbroken dark line with light
// above and below it (the filled bars above it are dark through, a line of text has gaps), and a little below it.
inline std::optional<Point> firstBorderedButton(const Screenshot& screen, const Rect& frame) {
    const auto isDark = [&screen](Point point) {
        return std::ranges::all_of(screen.at(point), [](long channel) { return channel < 200; });
    };
    const double x = frame.minX() + 260;
    for (double y = frame.minY() + 30; y < frame.maxY() - 10; y += 0.5) {
        bool isLine = true;
        for (double along = x - 12; isLine && along <= x + 12; along += 0.5) isLine = isDark({along, y});
        if (isLine && !isDark({x, y - 3}) && !isDark({x, y + 3})) return Point{x, y + 6};
    }
    return std::nullopt;
}

// The leading half of the Hotkeys pane's last recorder, "Toggle zen mode" at the end of "Other": up from the
// window's bottom, a little inside its right edge where every recorder stands, past the form's background and then
// the last box's fill.
inline std::optional<Point> lastRecorder(const Screenshot& screen, const Rect& frame) {
    const double x = frame.maxX() - 100;
    double y = frame.maxY() - 2;
    const Screenshot::Colour form = screen.at({x, y});
    while (y > frame.minY() && screen.at({x, y}) == form) y -= 0.5;
    const Screenshot::Colour box = screen.at({x, y - 1});
    y -= 1;
    while (y > frame.minY() && screen.at({x, y}) == box) y -= 0.5;
    if (y <= frame.minY() + 40) return std::nullopt;
    return Point{x, y - 6};
}

// The middle of the first text field right of the pane list, from the top: a pure white run at least 100 points
// long.
inline std::optional<Point> firstTextField(const Screenshot& screen, const Rect& frame) {
    const auto isWhite = [&](double x, double y) { return screen.at({x, y}) == Screenshot::Colour{255, 255, 255}; };
    for (double y = frame.minY() + 40; y < frame.maxY(); y += 1) {
        for (double x = frame.minX() + 200; x < frame.maxX() - 100; x += 1) {
            if (!isWhite(x, y)) continue;
            double end = x;
            while (end < frame.maxX() && isWhite(end, y)) end += 1;
            if (end - x >= 100) return Point{(x + end) / 2, y + 4};
            x = end;
        }
    }
    return std::nullopt;
}

// Down the permissions list from `from`, the first row where its cards begin, or end: 40 points in, inside the first
// card, the colour is no longer the wash's at the margin (the cards' faint glass over it), or is again.
inline double permissionCardsEdge(const Screenshot& screen, const Rect& frame, double from, bool inCard) {
    for (double y = from; y < frame.maxY(); y += 0.5) {
        if (isLike(screen.at({frame.minX() + 40, y}), screen.at({frame.minX() + 10, y}), 1) == inCard) return y;
    }
    return frame.maxY();
}

// The real Vell as the person sees and handles it on the wide display: the windows it shows, looked at in whole
// snapshots, clicked and dragged where they are seen; `prepare` writes its settings before it starts. Another
// scenario of a display at scale 2 may stand in for the wide display.
class VellSeenOnSimulatorTest : public VellOnSimulatorTest {
protected:
    explicit VellSeenOnSimulatorTest(Preparation prepare, Launcher launcher = {},
                                     const std::string& scenario = kWideDisplay)
        : VellOnSimulatorTest(std::move(prepare), scenario, std::move(launcher)) {}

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
    // The person drags along the bar, from and to those fractions of its width, at its middle.
    bool dragAlong(const Rect& bar, double from, double to) {
        const auto at = [&](double fraction) { return std::to_string(static_cast<int>(bar.minX() + bar.width() * fraction)); };
        const std::string y = std::to_string(static_cast<int>(bar.midY()));
        return simulator.run({"drag-pointer", at(from), y, at(to), y, "--steps", "12"}).status == 0;
    }
    // The whole screen as `vell-sim snapshot --whole` draws it.
    Screenshot look() { return Screenshot(simulator.wholeDisplay()); }
    // The window as the person sees it once it holds still, a pane's transition or a scroll over: two looks in a
    // row alike, at the points that `counts` (all, when none). A look just after an input may still show the window
    // as it was before the input reached it.
    Screenshot stillLook(const Rect& frame, const std::function<bool(Point)>& counts = {}) {
        std::optional<Screenshot> seen = look();
        EXPECT_TRUE(waitFor([&] {
            const Screenshot previous = *seen;
            return !(seen = look())->firstDifferenceWithin(previous, frame, counts);
        })) << "the window holds still";
        return *seen;
    }
    // The first look that `shows` what is awaited, looking again until a bound; none when it never does.
    std::optional<Screenshot> lookUntil(const std::function<bool(const Screenshot&)>& shows) {
        std::optional<Screenshot> seen;
        if (!waitFor([&] { return shows(*(seen = look())); })) return std::nullopt;
        return seen;
    }
    // The first look that `shows` what is awaited, the pane scrolled down a line between looks as a person scrolls
    // to a row below the fold, with the pointer in the pane's left margin, away from any control that takes a
    // scroll itself; none when it never does. Each look waits for the pane to hold still, so that what it finds
    // stays where it was seen: a scroll not yet drawn would carry it a line further.
    std::optional<Screenshot> lookScrollingUntil(const Rect& frame, const std::function<bool(const Screenshot&)>& shows) {
        EXPECT_EQ(simulator.run({"move", std::to_string(static_cast<int>(frame.minX() + 190)),
                                 std::to_string(static_cast<int>(frame.midY()))})
                      .status,
                  0);
        std::optional<Screenshot> seen;
        if (!waitFor([&] {
                if (shows(*(seen = stillLook(frame)))) return true;
                EXPECT_EQ(simulator.run({"scroll", "0", "-1"}).status, 0);
                return false;
            })) {
            return std::nullopt;
        }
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

    // The person scrolls the pane alone to its end and unticks "Simple Mode", its last switch.
    void untickSimpleModeOfThePaneAlone(const Rect& frame) {
        ASSERT_EQ(simulator.run({"move", std::to_string(static_cast<int>(frame.midX())),
                                 std::to_string(static_cast<int>(frame.midY()))})
                      .status,
                  0);
        ASSERT_EQ(simulator.run({"scroll", "0", "-40"}).status, 0);
        std::vector<Point> boxes;
        std::optional<Point> lowest;
        // Still once scrolled: two looks in a row see its last switch at one place.
        ASSERT_TRUE(waitFor([&] {
            boxes = paneSwitches(look(), frame);
            const bool still = !boxes.empty() && lowest && boxes.back().y == lowest->y;
            if (!boxes.empty()) lowest = boxes.back();
            return still;
        })) << boxes.size() << " switches seen";
        ASSERT_TRUE(click(*lowest));
    }
    bool key(const std::string& code, const std::string& modifiers = {}) {
        std::vector<std::string> arguments{"key", code};
        if (!modifiers.empty()) arguments.insert(arguments.end(), {"--modifiers", modifiers});
        return simulator.run(arguments).status == 0;
    }
    // The person picks a plain desktop colour ("#000000") behind Vell's windows.
    bool setWallpaper(const char* colour) { return simulator.run({"wallpaper", "1", colour}).status == 0; }
    // Whether a point of the frame lies within its corners rounded to `cornerRadius`: from the middle of its pixel to
    // the round's centre.
    static std::function<bool(Point)> withinRoundedCorners(const Rect& frame, double cornerRadius) {
        return [frame, cornerRadius](Point point) {
            const double x = point.x + 0.25;
            const double y = point.y + 0.25;
            const double dx = std::max({frame.minX() + cornerRadius - x, x - (frame.maxX() - cornerRadius), 0.0});
            const double dy = std::max({frame.minY() + cornerRadius - y, y - (frame.maxY() - cornerRadius), 0.0});
            return dx * dx + dy * dy <= cornerRadius * cornerRadius;
        };
    }
    // Where what lies behind shows through a window whose colour follows the menu bar's, which the desktop shows
    // through (the Zel bar samples it): the first point within its rounded corners that is not the same over the
    // black desktop and over another application's pale window opened behind it, the menu bar and the desktop the
    // same for both looks. Each look is taken once the window holds still, two in a row alike.
    std::optional<Point> seenThroughOverAWindow(const Rect& frame, double cornerRadius) {
        const std::function<bool(Point)> counts = withinRoundedCorners(frame, cornerRadius);
        EXPECT_TRUE(setWallpaper("#000000"));
        const Screenshot overDesktop = stillLook(frame, counts);
        const auto whole = [](double value) { return std::to_string(static_cast<int>(std::lround(value))); };
        EXPECT_EQ(simulator
                      .run({"open-window", "com.apple.finder", whole(frame.minX() - 20), whole(frame.minY() - 20),
                            whole(frame.width() + 40), whole(frame.height() + 40)})
                      .status,
                  0);
        const Screenshot overWindow = stillLook(frame, counts);
        return overDesktop.firstDifferenceWithin(overWindow, frame, counts);
    }
    // Where the desktop shows through the window: the first point that is not the same over a black desktop and a
    // white one. None where the window is opaque over its whole frame, or, with a sheet on it (whose content may move
    // meanwhile), over all the sheet leaves of it; a window whose corners are rounded to `cornerRadius` has nothing
    // in them outside the round. The window is looked at once it holds still, as a person waits for a pane to settle:
    // the same over black before and after the look over white.
    std::optional<Point> seenThrough(const Rect& frame, const std::optional<Rect>& sheet = std::nullopt,
                                     double cornerRadius = 0) {
        std::vector<Rect> parts{frame};
        if (sheet) {
            parts = {
                makeRect(frame.minX(), frame.minY(), frame.width(), sheet->minY() - frame.minY()),
                makeRect(frame.minX(), sheet->minY(), sheet->minX() - frame.minX(), sheet->height()),
                makeRect(sheet->maxX(), sheet->minY(), frame.maxX() - sheet->maxX(), sheet->height()),
                makeRect(frame.minX(), sheet->maxY(), frame.width(), frame.maxY() - sheet->maxY()),
            };
        }
        const std::function<bool(Point)> withinTheRound = withinRoundedCorners(frame, cornerRadius);
        const auto firstDifference = [&](const Screenshot& one, const Screenshot& other) -> std::optional<Point> {
            for (const Rect& part : parts) {
                if (const auto difference = one.firstDifferenceWithin(other, part, withinTheRound)) return difference;
            }
            return std::nullopt;
        };
        std::optional<Screenshot> overBlack;
        std::optional<Screenshot> overWhite;
        EXPECT_TRUE(waitFor([&] {
            EXPECT_TRUE(setWallpaper("#000000"));
            overBlack = look();
            EXPECT_TRUE(setWallpaper("#FFFFFF"));
            overWhite = look();
            EXPECT_TRUE(setWallpaper("#000000"));
            return !firstDifference(*overBlack, look());
        })) << "the window holds still";
        return firstDifference(*overBlack, *overWhite);
    }

    // A band of a window where texts stand, and how many lines of text a person reads in it at least.
    struct TextBand {
        std::string what;
        Rect band;
        std::size_t fewestLines;
    };
    // Over a black and a white desktop, in the light and the dark appearance, each band of text `bandsOf` finds in the
    // window keeps a contrast of at least 4.5:1 in every line: a material tints and blurs what lies behind it. The
    // window is looked at once it has drawn in the appearance, its `wash` as light or dark as the appearance is; it
    // is left in the dark over white.
    void expectTextsKeepTheirContrast(Point wash, const std::function<std::vector<TextBand>(const Screenshot&)>& bandsOf) {
        for (const char* appearance : {"light", "dark"}) {
            ASSERT_EQ(simulator.run({"appearance", appearance}).status, 0);
            const bool dark = std::string(appearance) == "dark";
            for (const char* wallpaper : {"#000000", "#FFFFFF"}) {
                SCOPED_TRACE(std::string(appearance) + " over " + wallpaper);
                ASSERT_TRUE(setWallpaper(wallpaper));
                const std::optional<Screenshot> drawn = lookUntil([&](const Screenshot& screen) {
                    const double shade = luminance(screen.at(wash));
                    return dark ? shade < 0.2 : shade > 0.4;
                });
                ASSERT_TRUE(drawn) << "drawn in the appearance";
                for (const TextBand& text : bandsOf(*drawn)) {
                    const std::vector<double> lines = textLineContrasts(*drawn, text.band.minX(), text.band.maxX(),
                                                                        text.band.minY(), text.band.maxY());
                    EXPECT_GE(lines.size(), text.fewestLines) << text.what;
                    for (const double line : lines) EXPECT_GE(line, 4.5) << text.what;
                }
            }
        }
    }

    // The texts of the permissions list in its window as a person reads them: the header below the hidden title
    // bar's buttons, its title and the two lines under it, and the first card's title and details, 30 points in from
    // the window's left edge on its own glass, above its grant button, 30 points tall in the card's padding of 14.
    static std::vector<TextBand> permissionTexts(const Screenshot& screen, const Rect& frame) {
        const double cardsTop = permissionCardsEdge(screen, frame, frame.minY() + 30, false);
        const double cardBottom = permissionCardsEdge(screen, frame, cardsTop + 20, true);
        return {
            {"the header",
             makeRect(frame.minX() + 10, frame.minY() + kHiddenTitleBarHeight, frame.width() - 20,
                      cardsTop - 4 - frame.minY() - kHiddenTitleBarHeight),
             3},
            {"the first card", makeRect(frame.minX() + 34, cardsTop + 16, 256, cardBottom - 64 - cardsTop), 4},
        };
    }
    // The strip along a window's top edge where its hidden title bar's buttons stand.
    static constexpr double kHiddenTitleBarHeight = 28;

};

// Vell launched before, with every permission it needs, so that none of its windows has cause to open at launch:
// the settings window opens at the person's request, shows on the Mac as Vell draws it, and takes the person's
// clicks.
class VellSettingsOnSimulatorTest : public VellSeenOnSimulatorTest {
protected:
    explicit VellSettingsOnSimulatorTest(Preparation more = {}, Launcher launcher = {})
        : VellSeenOnSimulatorTest(
              [more](const std::filesystem::path& configHome) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "hasCompletedFirstLaunch", "-bool", "true"}).status,
                            0);
                  grantScreenCapture(configHome);
                  if (more) more(configHome);
              },
              std::move(launcher)) {}
};

}  // namespace vell::test
