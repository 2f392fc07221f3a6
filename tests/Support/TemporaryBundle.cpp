/*
 * Writes the given entries as an Info.plist into a bundle folder under the temporary home and
 * opens that folder as a Bundle; the home is declared before the bundle, so its folder exists by
 * then.
 */
#include "tests/Support/TemporaryBundle.h"

#include "tests/Support/FileContents.h"

#include <stdexcept>

namespace vell::test {

namespace {

Bundle writeBundle(const std::filesystem::path& path, const TemporaryBundle::Entries& entries) {
    std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)";
    // Nothing is escaped here: a text holding "&" or "<" must come already written as XML.
    for (const auto& [key, value] : entries) plist += "\t<key>" + key + "</key>\n\t" + value + "\n";
    plist += "</dict>\n</plist>\n";
    writeFile(path / "Contents/Info.plist", plist);
    auto bundle = Bundle::at(path);
    if (!bundle) throw std::runtime_error("the test bundle cannot be read");
    return std::move(*bundle);
}

}  // namespace

TemporaryBundle::TemporaryBundle(const Entries& entries) : bundle_(writeBundle(home_.root() / "Test.app", entries)) {}

std::string TemporaryBundle::string(const std::string& text) { return "<string>" + text + "</string>"; }

}  // namespace vell::test
