#pragma once

#include "Platform/Bundle/Bundle.h"
#include "tests/Support/TemporaryHome.h"

#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// An application bundle in a temporary folder whose Info.plist holds the given entries: a key and the XML of
// its value ("<string>Vell</string>", "<integer>3</integer>").
class TemporaryBundle {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    explicit TemporaryBundle(const Entries& entries);

    const Bundle& bundle() const { return bundle_; }

    // The XML of a string value.
    static std::string string(const std::string& text);

private:
    TemporaryHome home_{"bundle"};
    Bundle bundle_;
};

}  // namespace vell::test
