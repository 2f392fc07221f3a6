#include "tests/Support/ResourceBundle.h"

#include "tests/Support/TemporaryHome.h"

#include <fstream>
#include <stdexcept>

namespace vell::test {

namespace {

void writeFile(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream out(file, std::ios::binary);
    out << contents;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

ResourceBundle::ResourceBundle(const std::string& identifier)
    : folder_(makeTemporaryFolder("bundle")), path_(folder_ / "TestApp.app") {
    std::filesystem::create_directories(resourcesPath());
    writeFile(path_ / "Contents" / "Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>" + identifier + "</string></dict></plist>\n");
}

ResourceBundle::~ResourceBundle() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Bundle ResourceBundle::bundle() const {
    auto bundle = Bundle::at(path_);
    if (!bundle) throw std::runtime_error("the temporary bundle cannot be read");
    return *bundle;
}

void ResourceBundle::writeResource(const std::string& name, const std::string& contents) const {
    writeFile(resourcesPath() / name, contents);
}

}  // namespace vell::test
