// The item service's settings file as bytes, as the probe memory finds it when the service starts: whatever it
// holds, the memory loads (empty when damaged), and what is saved loads again unchanged.
#include "Pellis/ExtrasMenuBarProbeStore.h"
#include "Platform/Defaults/UserDefaults.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

#include <fstream>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    std::filesystem::create_directories(fuzz::fuzzPreferences());
    std::ofstream(fuzz::fuzzPreferences() / "com.example.fuzz.probes.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    UserDefaults defaults("com.example.fuzz.probes");
    const Pellis::ExtrasMenuBarProbeStore store(defaults);
    const Pellis::ProbeMemory loaded = store.load();
    store.save(loaded);
    fuzz::require(store.load() == loaded, "a saved probe memory loads again as it was");
    return 0;
}
