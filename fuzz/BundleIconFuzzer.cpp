#include "Platform/Graphics/CGImage.h"
#include "Platform/Graphics/Png.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

#include <fstream>
#include <stdexcept>

// The icon file a bundle on this computer names, read as the workspace reads it to show the bundle: any bytes end
// in a picture with sides or in the reader's error, never in a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vell;
    const std::filesystem::path file = fuzz::fuzzPreferences().parent_path() / "AppIcon.png";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    try {
        const ImageRef icon = readPng(file);
        fuzz::require(icon && icon->width() > 0 && icon->height() > 0, "a picture with sides");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
