#include "Vell/UI/Settings/ZelIconImport.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

#include <fstream>
#include <variant>

// A file the person chose as the application's icon, read, bounded and decoded as the import does: every input
// ends in a custom set whose two pictures are the bytes unchanged and that convert to an image, or in the import's
// own error, never another.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vell;
    const std::filesystem::path file = fuzz::fuzzPreferences().parent_path() / "chosen-icon";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    try {
        const ControlItemImageSet set = readCustomZelIconSet(file);
        fuzz::require(set.name == ControlItemImageSet::Name::custom, "a custom set");
        fuzz::require(set.hidden == set.visible, "one picture for both states");
        const auto* stored = std::get_if<ControlItemImage::Data>(&set.hidden.value);
        fuzz::require(stored && stored->bytes == std::vector<std::uint8_t>(data, data + size), "the bytes unchanged");
        fuzz::require(size <= kMaximumCustomZelIconBytes, "within the bound");
        fuzz::require(set.hidden.nsImage(true) != nullptr, "a picture that converts");
    } catch (const ZelIconImportError&) {
    }
    return 0;
}
