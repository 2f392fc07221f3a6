// The application's settings file as bytes, as the failure ledger finds it at a launch: whatever it holds, the
// ledger starts, keeps its marks and forgets them.
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

#include <fstream>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    std::filesystem::create_directories(fuzz::fuzzPreferences());
    std::ofstream(fuzz::fuzzPreferences() / "com.example.fuzz.ledger.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    UserDefaults defaults("com.example.fuzz.ledger");
    MenuBarItemFailureLedger ledger(defaults);
    ledger.removeAll();
    return 0;
}
