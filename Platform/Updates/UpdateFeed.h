#pragma once

#include "Platform/Updates/UpdateItem.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace vell {

// The update feed could not be had or read; what() says why, for the person.
class UpdateFeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The releases of an RSS update feed, in the feed's order. Each <item> of the <channel> gives one through the
// elements of the update framework's namespace (http://www.andymatuschak.org/xml-namespaces/sparkle):
// "version", "shortVersionString" (the display version), "channel", "minimumSystemVersion" and
// "releaseNotesLink"; the version and display version may instead be attributes of the item's <enclosure>. An
// item without a version is skipped. Throws UpdateFeedError for text that is no well-formed RSS document.
std::vector<UpdateItem> parseUpdateFeed(std::string_view document);

}  // namespace vell
