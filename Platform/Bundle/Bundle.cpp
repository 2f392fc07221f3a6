#include "Platform/Bundle/Bundle.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace vell {

namespace {

namespace fs = std::filesystem;

using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// The string values of a plist's top-level dictionary; Info.plist files hold nothing else that we read.
std::optional<std::map<std::string, std::string>> readInfoStrings(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw, &plist_free);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;

    std::map<std::string, std::string> strings;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root.get(), &iterator);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iterator, &key, &value);
        if (!key) break;
        if (plist_get_node_type(value) == PLIST_STRING) {
            char* text = nullptr;
            plist_get_string_val(value, &text);
            strings.emplace(key, text);
            free(text);
        }
        free(key);
    }
    free(iterator);
    return strings;
}

bool isBundleDirectory(const fs::path& path) {
    const auto extension = path.extension();
    return extension == ".app" || extension == ".xpc";
}

}  // namespace

Bundle::Bundle(fs::path path, std::map<std::string, std::string> info) : path_(std::move(path)), info_(std::move(info)) {}

std::optional<Bundle> Bundle::at(const fs::path& bundlePath) {
    auto info = readInfoStrings(bundlePath / "Contents" / "Info.plist");
    if (!info) return std::nullopt;
    return Bundle(bundlePath, std::move(*info));
}

std::optional<Bundle> Bundle::containing(const fs::path& executable) {
    // …/Name.app/Contents/MacOS/Name
    const auto macOS = executable.parent_path();
    const auto contents = macOS.parent_path();
    const auto bundle = contents.parent_path();
    if (macOS.filename() != "MacOS" || contents.filename() != "Contents" || !isBundleDirectory(bundle)) {
        return std::nullopt;
    }
    return at(bundle);
}

const Bundle& Bundle::main() {
    static const Bundle mainBundle = [] {
        std::error_code error;
        const auto executable = fs::read_symlink("/proc/self/exe", error);
        auto found = error ? std::nullopt : containing(executable);
        return found ? std::move(*found) : Bundle();
    }();
    return mainBundle;
}

std::optional<std::string> Bundle::infoString(const std::string& key) const {
    const auto found = info_.find(key);
    if (found == info_.end()) return std::nullopt;
    return found->second;
}

std::optional<fs::path> Bundle::resource(const std::string& name) const {
    // Names are plain file names; anything with a separator could reach outside Resources/.
    if (isEmpty() || name.empty() || name.find('/') != std::string::npos || name == "..") return std::nullopt;
    auto candidate = resourcesPath() / name;
    std::error_code error;
    if (!fs::exists(candidate, error)) return std::nullopt;
    return candidate;
}

}  // namespace vell
