/*
 * Resolves the application's links and tool locations from its Info.plist. Each getter hands a
 * loader to its own OnceValue, and most loaders go through infoPlistURL, which logs a missing or
 * malformed entry. The issues and releases pages are derived from the repository URL instead, so
 * they are absent whenever it is. toolPath then turns a tool's URL into a path to run.
 */
#include "Vell/Foundation/Constants.h"

#include "Platform/Files/FileURL.h"

#include "Vell/Foundation/BundleProperties.h"

#include <string>

namespace vell {

namespace {

constexpr std::string_view kTranslationPage = "https://hosted.weblate.org/engage/vell/";

// Passes absence on without logging, since infoPlistURL has already reported the missing base URL.
std::optional<URL> appending(const std::optional<URL>& url, std::string_view component) {
    if (!url) return std::nullopt;
    return url->appendingPathComponent(component);
}

}  // namespace

const Constants& Constants::main() {
    // A function-local static is built on the first call, and C++ makes that initialisation happen
    // once even when threads race for it.
    static const Constants constants(Bundle::main());
    return constants;
}

Constants::Constants(Bundle bundle, DiagLog log) : bundle_(std::move(bundle)), log_(std::move(log)) {}

std::optional<URL> Constants::infoPlistURL(std::string_view key) const {
    const auto text = bundle_.infoString(std::string(key));
    // Missing text and text that does not parse both end as an empty `url`, so one check reports
    // either case.
    auto url = text ? URL::parse(*text) : std::nullopt;
    if (!url) log_.error("Missing or invalid Info.plist URL for key: " + std::string(key));
    return url;
}

std::optional<std::string> Constants::appVersion() const { return versionString(bundle_); }

std::optional<std::string> Constants::buildNumber() const { return buildString(bundle_); }

const std::optional<URL>& Constants::repositoryURL() const {
    return repositoryURL_.get([this] { return infoPlistURL("VellRepositoryURL"); });
}

const std::optional<URL>& Constants::issuesURL() const {
    // Calls the getter rather than reading the field, so the repository URL is loaded first if
    // nobody has asked for it yet.
    return issuesURL_.get([this] { return appending(repositoryURL(), "issues"); });
}

const std::optional<URL>& Constants::releasesURL() const {
    return releasesURL_.get([this] { return appending(repositoryURL(), "releases"); });
}

const std::optional<URL>& Constants::donateURL() const {
    return donateURL_.get([this] { return infoPlistURL("VellDonateURL"); });
}

const URL& Constants::translationURL() {
    // Dereferenced without a check, so the constant must remain text that URL::parse accepts.
    static const URL url = *URL::parse(kTranslationPage);
    return url;
}

const std::optional<URL>& Constants::launchctlExecutableURL() const {
    return launchctlExecutableURL_.get([this] { return infoPlistURL("VellLaunchctlExecutableURI"); });
}

const std::optional<URL>& Constants::menuBarItemSpacingExecutableURL() const {
    return menuBarItemSpacingExecutableURL_.get([this] { return infoPlistURL("VellMenuBarItemSpacingExecutableURI"); });
}

const std::optional<URL>& Constants::killallExecutableURL() const {
    return killallExecutableURL_.get([this] { return infoPlistURL("VellKillallExecutableURI"); });
}

const std::optional<URL>& Constants::tccutilExecutableURL() const {
    return tccutilExecutableURL_.get([this] { return infoPlistURL("VellTccutilExecutableURI"); });
}

const std::optional<URL>& Constants::osascriptExecutableURL() const {
    return osascriptExecutableURL_.get([this] { return infoPlistURL("VellOsascriptExecutableURI"); });
}

std::filesystem::path Constants::toolPath(const std::optional<URL>& location) {
    if (!location) return {};
    // A URL that is present but names no file gives the same empty path as an absent one.
    return filePathOfURL(location->absoluteString()).value_or(std::filesystem::path());
}

}  // namespace vell
