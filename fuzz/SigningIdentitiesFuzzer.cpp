// The signing identities the whitelist keeps ("SettingsURISigningIdentities"), as any bytes under that key: they
// read as a map or as none without failing; a map read saves and reads back the same; and a whitelisted sender,
// signed by the team the input names or by none, is authorized exactly when its recorded team (as read) is its
// own, or when neither has one. Allowing it then records its team, which later authorizes it.
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/URLScheme/SettingsURIAuthorization.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMac.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <string>

using namespace vell;

namespace {

constexpr char kSender[] = "com.example.sender";

// The input's first byte chooses the sender's signing: none, a well-formed team, or the text the stored map may
// hold for it; the rest are the stored bytes.
std::optional<std::string> currentTeam(std::uint8_t choice, const SettingsURIHandler::SigningIdentities& stored) {
    switch (choice % 3) {
        case 0: return std::nullopt;
        case 1: return "TEAM42";
        default: {
            const auto recorded = stored.find(kSender);
            return recorded == stored.end() ? std::nullopt : std::optional(recorded->second);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::clearPreferences();
    UserDefaults defaults("com.example.fuzz.identities");
    const std::string_view stored = fuzz::textOf(data + 1, size - 1);
    defaults.set("SettingsURISigningIdentities", PlistValue(PlistData(stored.begin(), stored.end())));
    defaults.set("SettingsURIWhitelist", PlistValue(PlistArray{PlistValue(std::string(kSender))}));

    const SettingsURIHandler::SigningIdentities read = SettingsURIHandler::loadSigningIdentities(defaults);
    SettingsURIHandler::saveSigningIdentities(read, defaults);
    fuzz::require(SettingsURIHandler::loadSigningIdentities(defaults) == read, "a map read saves and reads back");

    fuzz::FuzzMac mac;
    const std::optional<std::string> team = currentTeam(data[0], read);
    const SettingsURISender sender{kSender, mac.world.launch({.bundleIdentifier = kSender, .name = "Sender",
                                                              .teamIdentifier = team})};
    const auto recorded = read.find(kSender);
    const std::optional<std::string> recordedTeam =
        recorded == read.end() ? std::nullopt : std::optional(recorded->second);
    const bool expected = recordedTeam ? team == recordedTeam : !team;
    fuzz::require(SettingsURIHandler::isAuthorized(sender, mac.platform.workspace(), defaults) == expected,
                  "authorized exactly when signed as recorded");

    NotificationCenter center(fuzz::mainLoop());
    SettingsURIHandler::addToWhitelist(kSender, team, center, defaults);
    fuzz::mainLoop().runUntilIdle();
    const bool signedAsRecorded = !team || SettingsURIHandler::loadSigningIdentities(defaults).at(kSender) == *team;
    fuzz::require(signedAsRecorded, "allowing records the team it is signed by");
    fuzz::require(!team || SettingsURIHandler::isAuthorized(sender, mac.platform.workspace(), defaults),
                  "a signed sender allowed passes");
    return 0;
}
