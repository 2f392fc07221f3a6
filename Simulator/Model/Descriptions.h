#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Simulator/Model/Display.h"
#include "Simulator/Model/Process.h"
#include "Simulator/Model/StatusItem.h"

#include <optional>
#include <string>
#include <vector>

namespace vell::sim {

struct DisplayDescription {
    std::string name = "Display";
    Size size{1920, 1080};
    std::optional<Point> origin;  // by default right of the rightmost display, tops aligned
    double backingScale = 2;
    std::optional<double> menuBarHeight;  // 37 points on a notched display, else 24
    std::optional<Notch> notch;
    int spaces = 1;
    std::optional<RgbColour> wallpaperColour;
    bool builtIn = false;
};

struct ApplicationDescription {
    std::string bundleIdentifier;
    std::string name;
    std::string processName;  // empty gives the name
    std::string bundlePath;  // by default /Applications/<name>.app
    // Paths that exist inside the bundle, relative to it ("Contents/Frameworks/…").
    std::vector<std::string> bundleFiles;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::optional<std::string> teamIdentifier;  // the team its code is signed with; none when unsigned
    std::vector<std::string> urlSchemes;        // the URL schemes its Info.plist registers
    std::optional<Pid> pid;  // external processes bring their own; others get the next free one
    bool external = false;
};

// An application on disk that need not be running.
struct InstalledApplication {
    std::string bundleIdentifier;
    std::string name;  // its bundle name
    std::string path;  // by default /Applications/<name>.app

    bool operator==(const InstalledApplication&) const = default;
};

struct StatusItemDescription {
    std::string autosaveName;  // empty gives "Item-<n>", counted per process
    double length = kVariableStatusItemLength;
    std::string title;
    // Painted as the button's image; absent gives the default glyph, empty gives no image.
    std::optional<std::string> glyph;
    bool movable = true;
    std::vector<std::string> menu;
    std::optional<Pid> hostedFor;
    Point axOffset;  // see StatusItem
    bool axEnabled = true;
};

}  // namespace vell::sim
