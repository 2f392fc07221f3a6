#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// An application or service bundle laid out as <name>.app|.xpc/Contents/{Info.plist, MacOS/, Resources/}.
class Bundle {
public:
    // The bundle that contains the running executable; empty (no path, no values) when it is not in one.
    static const Bundle& main();

    // The bundle at `bundlePath`, if it has a readable Contents/Info.plist.
    static std::optional<Bundle> at(const std::filesystem::path& bundlePath);

    // The bundle enclosing `executable` (…/X.app/Contents/MacOS/X), if any.
    static std::optional<Bundle> containing(const std::filesystem::path& executable);

    bool isEmpty() const { return path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path contentsPath() const { return path_ / "Contents"; }
    std::filesystem::path executablesPath() const { return contentsPath() / "MacOS"; }
    std::filesystem::path resourcesPath() const { return contentsPath() / "Resources"; }
    std::filesystem::path xpcServicesPath() const { return contentsPath() / "XPCServices"; }

    // "CFBundleIdentifier".
    std::optional<std::string> identifier() const { return infoString("CFBundleIdentifier"); }

    // A string value of the Info.plist; absent when missing or not a string.
    std::optional<std::string> infoString(const std::string& key) const;

    // The URL schemes the bundle registers (every "CFBundleURLSchemes" entry of its "CFBundleURLTypes").
    const std::vector<std::string>& urlSchemes() const { return urlSchemes_; }

    // The resource `name` (with its extension) if it exists in Resources/.
    std::optional<std::filesystem::path> resource(const std::string& name) const;

    // The bundle's icon, the picture its "CFBundleIconFile" names in Resources/ (a name without an extension is a
    // PNG file's, the stand-in for the Mac's icon file), if it exists.
    std::optional<std::filesystem::path> iconFile() const;

private:
    Bundle() = default;
    struct Info {
        std::map<std::string, std::string> strings;
        std::vector<std::string> urlSchemes;
    };
    Bundle(std::filesystem::path path, Info info);
    static std::optional<Info> readInfo(const std::filesystem::path& file);

    std::filesystem::path path_;
    std::map<std::string, std::string> info_;
    std::vector<std::string> urlSchemes_;
};

}  // namespace vell
