// "vell" URLs as other applications send them, one after another, each from no sender, a whitelisted one, or one of
// two applications nobody allowed, through the URL scheme's entry: the actions, the authorization prompt (the real
// alert, answered Allow or Deny or left open, as the input says) and the routes with their callbacks. Whatever
// comes, one prompt at most is open at a time and a sender is asked about at most once; the whitelist only ever
// gains the senders the person allowed; an action runs only for a sender that passed; and every line logged is
// one line of bounded length, naming no query of a URL whose sender was not authorized.
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Log/LogText.h"
#include "Platform/Log/SystemLog.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/URL.h"
#include "Vell/URLScheme/SettingsURIAuthorization.h"
#include "Vell/URLScheme/SettingsURIEntry.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMac.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

using namespace vell;

namespace {

constexpr char kTrusted[] = "com.example.trusted";
constexpr const char* kStrangers[] = {"com.example.stranger", "com.example.signed"};

QApplication& application() {
    static int argc = 1;
    static char name[] = "SettingsURIEntryFuzzer";
    static char* argv[] = {name, nullptr};
    static QApplication* const made = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *made;
}

std::mutex gLinesMutex;
std::vector<SystemLogRecord> gLines;

// The alerts shown now.
std::vector<QWidget*> shownAlerts() {
    std::vector<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "alert" && widget->isVisible()) shown.push_back(widget);
    }
    return shown;
}

void answer(QWidget& alert, bool allow) {
    alert.findChild<QPushButton*>(allow ? "alertButton1" : "alertButton2")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void checkLines(const std::set<std::string>& queries) {
    std::lock_guard lock(gLinesMutex);
    for (const SystemLogRecord& line : gLines) {
        const std::string& message = line.message;
        fuzz::require(message.size() <= kMaxLogMessageBytes, "a line of bounded length");
        fuzz::require(std::none_of(message.begin(), message.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
                      "no control byte");
        const bool beforeAuthorization = message.find("ignoring: ") != std::string::npos ||
                                         message.find("unrecognized vell:// URL") != std::string::npos ||
                                         message.find("missing required parameters in ") != std::string::npos;
        if (!beforeAuthorization) continue;
        for (const std::string& query : queries) {
            fuzz::require(message.find(query) == std::string::npos, "no query of an unauthorized URL is logged");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    application();
    fuzz::clearPreferences();
    fuzz::FuzzMac mac;
    std::map<std::string, SettingsURISender> senders;
    senders[kTrusted] = {kTrusted, mac.world.launch({.bundleIdentifier = kTrusted, .name = "Trusted",
                                                     .urlSchemes = {"trusted"}})};
    senders[kStrangers[0]] = {kStrangers[0], mac.world.launch({.bundleIdentifier = kStrangers[0], .name = "Stranger"})};
    senders[kStrangers[1]] = {kStrangers[1], mac.world.launch({.bundleIdentifier = kStrangers[1], .name = "Signed",
                                                               .teamIdentifier = "TEAM42"})};
    UserDefaults defaults("com.dravik.Vell.fuzz.entry");
    defaults.set("SettingsURIEnabled", PlistValue(true));
    defaults.set("SettingsURIWhitelist", PlistValue(PlistArray{PlistValue(std::string(kTrusted))}));
    NotificationCenter center(fuzz::mainLoop());
    SettingsURIConsent consent;
    std::map<std::string, int> prompts;
    int actions = 0;
    std::optional<std::string> current;  // the sender of the URL being handled
    bool actionFromUnallowed = false;
    std::set<std::string> allowed = {kTrusted};
    SettingsURIEntry entry({
        .routes = {defaults, center, mac.platform.screens(), mac.bridging, mac.platform.workspace(),
                   mac.platform.distributedNotifications()},
        .consent = consent,
        .prompt =
            [&](const SettingsURISender& sender, SettingsURIConsent::Answered answered) {
                ++prompts[sender.bundleIdentifier];
                SettingsURIHandler::requestAuthorization(sender, mac.platform.workspace(), center, defaults,
                                                         [&, sender, answered](bool allow) {
                                                             if (allow) allowed.insert(sender.bundleIdentifier);
                                                             answered(allow);
                                                         });
            },
        .performAction =
            [&](SettingsURIAction) {
                ++actions;
                if (current && !allowed.contains(*current)) actionFromUnallowed = true;
            },
    });
    {
        std::lock_guard lock(gLinesMutex);
        gLines.clear();
    }
    const SystemLogSink previous = setSystemLogSink([](const SystemLogRecord& record) {
        std::lock_guard lock(gLinesMutex);
        gLines.push_back(record);
    });

    std::set<std::string> unauthorizedQueries;
    for (const std::string& word : fuzz::wordsOf(fuzz::textOf(data, size), 8)) {
        if (word.empty()) continue;
        const auto control = static_cast<std::uint8_t>(word[0]);
        const auto url = URL::parse(word.substr(1));
        if (!url) continue;
        const std::optional<std::string> from =
            control % 4 == 0 ? std::nullopt
                             : std::optional(std::string(control % 4 == 1 ? kTrusted : kStrangers[control % 4 - 2]));
        const std::size_t query = url->absoluteString().find('?');
        if ((!from || !allowed.contains(*from)) && query != std::string::npos && url->absoluteString().size() > query + 1) {
            unauthorizedQueries.insert(url->absoluteString().substr(query));
        }
        current = from;
        entry.handle(*url, from ? std::optional(senders.at(*from)) : std::nullopt);
        fuzz::mainLoop().runUntilIdle();
        fuzz::require(shownAlerts().size() <= 1, "one prompt at a time");
        // The person answers now (Allow or Deny) or leaves the prompt open for later URLs.
        const std::uint8_t reply = (control >> 2) % 3;
        if (const auto shown = shownAlerts(); !shown.empty() && reply != 2) {
            current = std::nullopt;
            answer(*shown.front(), reply == 0);
            fuzz::mainLoop().runUntilIdle();
        }
    }
    for (auto shown = shownAlerts(); !shown.empty(); shown = shownAlerts()) answer(*shown.front(), false);
    fuzz::mainLoop().runUntilIdle();
    setSystemLogSink(previous);

    for (const auto& [sender, count] : prompts) fuzz::require(count <= 1, "a sender is asked about at most once");
    fuzz::require(!actionFromUnallowed, "an action runs only for a sender that passed");
    for (const std::string& listed : SettingsURIHandler::loadWhitelist(defaults)) {
        fuzz::require(allowed.contains(listed), "only allowed senders are whitelisted");
    }
    checkLines(unauthorizedQueries);
    return 0;
}
