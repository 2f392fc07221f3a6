#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/OnceValue.h"
#include "Vell/Foundation/URL.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The web pages and tools the application links to, from its Info.plist, each read once on first use. A value
// that is missing or not a URL with a scheme is a fault of the build: it is logged as an error and the URL is
// absent, so whatever needs it does nothing rather than the program stopping at some later click.
class Constants {
public:
    // Of the running application's bundle.
    static const Constants& main();

    explicit Constants(Bundle bundle, DiagLog log = DiagLog("Constants"));
    Constants(const Constants&) = delete;
    Constants& operator=(const Constants&) = delete;

    // The version ("CFBundleShortVersionString") and build number ("CFBundleVersion"); none when the Info.plist
    // lacks them, so that a report written after a failure prints a fallback instead of the program stopping.
    std::optional<std::string> appVersion() const;
    std::optional<std::string> buildNumber() const;

    const std::optional<URL>& repositoryURL() const;
    const std::optional<URL>& issuesURL() const;
    const std::optional<URL>& releasesURL() const;
    const std::optional<URL>& donateURL() const;
    // The translation project's page; written here, not in the Info.plist.
    static const URL& translationURL();
    const std::optional<URL>& launchctlExecutableURL() const;
    const std::optional<URL>& menuBarItemSpacingExecutableURL() const;
    // The command-line tools the maintenance actions run.
    const std::optional<URL>& killallExecutableURL() const;
    const std::optional<URL>& tccutilExecutableURL() const;
    // The AppleScript runner that hooks and trigger scripts written in AppleScript run through.
    const std::optional<URL>& osascriptExecutableURL() const;
    // The file a tool's location names; an empty path, which cannot start, when it names no file.
    static std::filesystem::path toolPath(const std::optional<URL>& location);

    // The Info.plist value of `key` when it is text that parses as a URL with a scheme; otherwise none, after
    // "Missing or invalid Info.plist URL for key: <key>" is logged as an error.
    std::optional<URL> infoPlistURL(std::string_view key) const;

private:
    const Bundle bundle_;
    const DiagLog log_;

    OnceValue<std::optional<URL>> repositoryURL_;
    OnceValue<std::optional<URL>> issuesURL_;
    OnceValue<std::optional<URL>> releasesURL_;
    OnceValue<std::optional<URL>> donateURL_;
    OnceValue<std::optional<URL>> launchctlExecutableURL_;
    OnceValue<std::optional<URL>> menuBarItemSpacingExecutableURL_;
    OnceValue<std::optional<URL>> killallExecutableURL_;
    OnceValue<std::optional<URL>> tccutilExecutableURL_;
    OnceValue<std::optional<URL>> osascriptExecutableURL_;
};

}  // namespace vell
