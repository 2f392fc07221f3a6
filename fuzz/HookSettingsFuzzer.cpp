// The stored JSON of the hooks: a global hook under "GlobalPreProfileHook" or "GlobalPostProfileHook", and a
// profile's hooks under "automation". Bytes either read or fail with the JSON library's error, and what reads
// is written and read again as the same value.
#include "Platform/Coding/Json.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Settings/ProfileAutomation.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

namespace {

template <class Record>
void checkReadsBack(const nlohmann::json& json, const char* what) {
    Record read;
    try {
        read = json.get<Record>();
    } catch (const nlohmann::json::exception&) {
        return;
    }
    nlohmann::json written;
    try {
        written = read;
    } catch (const SettingsEncodingError&) {
        return;
    }
    fuzz::require(nlohmann::json::parse(written.dump()).get<Record>() == read, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    checkReadsBack<HookScript>(json, "hook reads back");
    checkReadsBack<ProfileAutomation>(json, "profile hooks read back");
    return 0;
}
