#pragma once

#include <optional>
#include <string>

namespace vell {

// Core WLAN's shared Wi-Fi client. Blocking: ask off the main thread.
class WiFi {
public:
    virtual ~WiFi() = default;

    // The SSID of the default interface's network (CWWiFiClient.sharedWiFiClient.interface.ssid); none without an
    // interface or when it reports none.
    virtual std::optional<std::string> ssidOfDefaultInterface() = 0;
};

}  // namespace vell
