/*
 * Lays out an application bundle on disk: the constructor makes the folders and writes Info.plist
 * from the entries, resources are added as the test asks, and bundle() opens the path through
 * Bundle::at.
 */
#include "tests/Support/ResourceBundle.h"

#include <fstream>
#include <stdexcept>

namespace vell::test {

namespace {

void writeFile(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream out(file, std::ios::binary);
    out << contents;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string infoPlist(const ResourceBundle::Entries& entries) {
    std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)";
    // Keys and values go in unescaped, so the pair {"Count", "<integer>3</integer>"} becomes a key
    // line and a value line as they stand.
    for (const auto& [key, value] : entries) plist += "\t<key>" + key + "</key>\n\t" + value + "\n";
    return plist + "</dict>\n</plist>\n";
}

}  // namespace

ResourceBundle::ResourceBundle(const Entries& info)
    : folder_("bundle"), path_(folder_.path() / "TestApp.app") {
    // Making Resources makes Contents too, which must exist before Info.plist is written, since
    // writeFile creates no folders.
    std::filesystem::create_directories(resourcesPath());
    writeFile(path_ / "Contents" / "Info.plist", infoPlist(info));
}

ResourceBundle::ResourceBundle(const std::string& identifier)
    : ResourceBundle(Entries{{"CFBundleIdentifier", string(identifier)}}) {}

Bundle ResourceBundle::bundle() const {
    auto bundle = Bundle::at(path_);
    if (!bundle) throw std::runtime_error("the temporary bundle cannot be read");
    return *bundle;
}

// The text is not escaped: an ampersand must come as "&amp;".
std::string ResourceBundle::string(const std::string& text) { return "<string>" + text + "</string>"; }

void ResourceBundle::writeResource(const std::string& name, const std::string& contents) const {
    writeFile(resourcesPath() / name, contents);
}

}  // namespace vell::test
