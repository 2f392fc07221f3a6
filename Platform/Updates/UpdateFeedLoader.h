#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vell {

// The most of a feed that is read.
inline constexpr std::size_t kUpdateFeedSizeLimit = 4 * 1024 * 1024;

// The update feed's text, read from its address: a "file:" URL (file:///path), or an "http:" URL on this
// computer (localhost, 127.0.0.1 or [::1], any port) fetched with one GET that must answer 200. Nothing else is
// ever fetched: any other address (https, another host, another scheme) is refused. Blocks the calling thread.
// Throws UpdateFeedError (UpdateFeed.h) saying why it could not be had.
std::string loadUpdateFeed(std::string_view address);

}  // namespace vell
