// The application's settings file as bytes, as a launch reads its own "AppleLanguages" and the Tools pane shows
// it: whatever the file holds, the choice is "system" or one of the bundle's localizations, the language taken at
// launch is that choice (the environment's for "system"), and nothing is written: the value reads the same after,
// and a file the defaults kept (they move an unreadable one aside) holds the bytes it held.
#include "Platform/Bundle/PreferredLanguage.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/UI/Settings/AppLanguageOverride.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace vell;

namespace {

constexpr char kDomain[] = "com.example.fuzz.language";

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    std::filesystem::create_directories(fuzz::fuzzPreferences());
    const std::filesystem::path file = fuzz::fuzzPreferences() / (std::string(kDomain) + ".plist");
    const std::string_view stored = fuzz::textOf(data, size);
    std::ofstream(file, std::ios::binary).write(stored.data(), static_cast<std::streamsize>(stored.size()));
    UserDefaults defaults(kDomain);
    const AppLanguageOverride languages(defaults, {"en", "de", "fr", "pt-BR", "pt-PT", "Base"});

    const std::optional<PlistValue> before = defaults.value("AppleLanguages");
    const std::string selection = languages.selection();
    const bool followsSystem = selection == AppLanguageOverride::kSystem;
    fuzz::require(followsSystem || std::ranges::find(languages.availableLocalizations(), selection) !=
                                       languages.availableLocalizations().end(),
                  "the choice is the system's or a localization");
    const std::string environment = preferredLanguage();
    languages.applyAtLaunch();
    fuzz::require(preferredLanguage() == (followsSystem ? environment : selection), "the launch takes the choice");
    setApplicationLanguage(std::nullopt);
    fuzz::require(defaults.value("AppleLanguages") == before, "the stored value reads the same");
    fuzz::require(!std::filesystem::exists(file) || contentsOf(file) == stored, "the file is never rewritten");
    return 0;
}
