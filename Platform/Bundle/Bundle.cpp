/*
 * Finds a bundle on disk and keeps what its Info.plist says. A lookup by executable checks the
 * directory layout and then loads the enclosing directory, which parses the plist and copies its
 * strings and URL schemes out of the parsed tree. The resulting object therefore does not depend
 * on the tree, which is freed when reading ends. Resources are not cached: each request looks at
 * the file system again.
 */
#include "Platform/Bundle/Bundle.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace vell {

namespace {

namespace fs = std::filesystem;

using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// Copies the text into a std::string and frees the buffer, which libplist allocates for the
// caller. A null node or one of another type gives none, so callers can pass a lookup's result
// unchecked.
std::optional<std::string> stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string value(text ? text : "");
    free(text);
    return value;
}

// Every string of "CFBundleURLSchemes" in each dictionary of the "CFBundleURLTypes" array; other shapes add
// nothing.
std::vector<std::string> urlSchemesOf(plist_t root) {
    // The nodes reached from here on belong to the root's tree and must not be freed; only the
    // copied strings leave the function.
    std::vector<std::string> schemes;
    const plist_t types = plist_dict_get_item(root, "CFBundleURLTypes");
    if (!types || plist_get_node_type(types) != PLIST_ARRAY) return schemes;
    for (uint32_t index = 0; index < plist_array_get_size(types); ++index) {
        const plist_t type = plist_array_get_item(types, index);
        if (plist_get_node_type(type) != PLIST_DICT) continue;
        const plist_t list = plist_dict_get_item(type, "CFBundleURLSchemes");
        if (!list || plist_get_node_type(list) != PLIST_ARRAY) continue;
        for (uint32_t entry = 0; entry < plist_array_get_size(list); ++entry) {
            if (auto scheme = stringOf(plist_array_get_item(list, entry))) schemes.push_back(std::move(*scheme));
        }
    }
    return schemes;
}

// The comparison is case-sensitive, and a directory named just ".app" does not count, because
// std::filesystem treats a leading dot as part of the name and not as an extension.
bool isBundleDirectory(const fs::path& path) {
    const auto extension = path.extension();
    return extension == ".app" || extension == ".xpc";
}

}  // namespace

Bundle::Bundle(fs::path path, Info info)
    : path_(std::move(path)), info_(std::move(info.strings)), urlSchemes_(std::move(info.urlSchemes)) {}

// The string values of a plist's top-level dictionary, and the URL schemes it registers.
std::optional<Bundle::Info> Bundle::readInfo(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    // Owns the whole tree, so every return below frees it. Bytes that do not parse leave `raw`
    // null, which the next check turns into none.
    PlistPtr root(raw, &plist_free);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;

    Info info;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root.get(), &iterator);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iterator, &key, &value);
        // A null key marks the end of the dictionary. Each key is a copy to be freed here, while
        // the value stays part of the tree.
        if (!key) break;
        if (auto text = stringOf(value)) info.strings.emplace(key, std::move(*text));
        free(key);
    }
    free(iterator);
    // Must run while `root` is alive, as it walks the same tree.
    info.urlSchemes = urlSchemesOf(root.get());
    return info;
}

std::optional<Bundle> Bundle::at(const fs::path& bundlePath) {
    auto info = readInfo(bundlePath / "Contents" / "Info.plist");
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
    // Worked out once, on the first call, and shared from then on; the language makes this
    // initialisation safe between threads. A link that cannot be read, or an executable outside a
    // bundle, leaves an empty Bundle, so callers always get a valid reference.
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

std::optional<fs::path> Bundle::iconFile() const {
    const std::optional<std::string> name = infoString("CFBundleIconFile");
    if (!name) return std::nullopt;
    // "AppIcon" becomes "AppIcon.png", while "AppIcon.icns" is looked up as it stands. The name
    // comes from the plist, so it passes through the same checks as any other resource name.
    return resource(fs::path(*name).has_extension() ? *name : *name + ".png");
}

std::optional<fs::path> Bundle::resource(const std::string& name) const {
    // Names are plain file names; anything with a separator could reach outside Resources/.
    if (isEmpty() || name.empty() || name.find('/') != std::string::npos || name == "..") return std::nullopt;
    auto candidate = resourcesPath() / name;
    std::error_code error;
    // With the error code given, a failing query does not throw and counts as a missing file.
    if (!fs::exists(candidate, error)) return std::nullopt;
    return candidate;
}

}  // namespace vell
