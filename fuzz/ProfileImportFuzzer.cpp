// A file of profiles the person chose to import, read within the import's bounds (made small from the input's
// first two bytes, so that both are met), prepared and each profile written, as the import does off the main
// thread: every input ends in profiles within the bounds, each new, with its hooks off and a name of one clean line
// that is read back from its file as written, or in the import's own errors, never another.
#include "Platform/Coding/Utf8.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Profiles/ProfileName.h"
#include "Vell/Profiles/Records/ProfileDecodingError.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

#include <fstream>
#include <set>

using namespace vell;

namespace {

bool isCleanName(const std::string& name) {
    if (!isValidUtf8(name) || name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    std::size_t characters = 0;
    for (std::size_t position = 0; position < name.size(); ++characters) {
        const char32_t character = scalarOfUtf8At(name, position);
        if (character < 0x20 || (character >= 0x7f && character <= 0x9f)) return false;
        if ((character >= 0x202a && character <= 0x202e) || (character >= 0x2066 && character <= 0x2069)) return false;
    }
    return characters <= kProfileNameCharacterLimit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const ProfileImportBounds bounds{.maximumBytes = std::size_t{data[0]} * 64, .maximumProfiles = data[1] % 8u};
    const std::filesystem::path home = fuzz::fuzzPreferences().parent_path();
    const std::filesystem::path file = home / "chosen-profiles.json";
    const std::filesystem::path folder = home / "ImportedProfiles";
    std::filesystem::create_directories(home);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 2),
                                                                 static_cast<std::streamsize>(size - 2));
    try {
        const PreparedProfileImport prepared = prepareProfileImport(file, WallClock::now(), bounds);
        fuzz::require(size - 2 <= bounds.maximumBytes, "within the size");
        fuzz::require(prepared.entries.size() <= bounds.maximumProfiles, "within the number of profiles");
        std::set<UUID> ids;
        for (const ProfileExportEntry& entry : prepared.entries) {
            const Profile& profile = entry.profile;
            fuzz::require(ids.insert(profile.id).second, "a new identity each");
            fuzz::require(isCleanName(profile.name), "a name of one clean line");
            if (profile.automation) {
                for (const auto& hook : {profile.automation->preHook, profile.automation->postHook}) {
                    fuzz::require(!hook || !hook->isEnabled, "hooks off");
                }
            }
            ProfileManager::writeProfileFile(folder, profile);
            std::ifstream written(ProfileManager::profileFile(folder, profile.id), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(written), {}};
            fuzz::require(ProfileDecoder().decode(text).name == profile.name, "the name read back as written");
        }
    } catch (const ProfileImportError&) {
    } catch (const ProfileDecodingError&) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
