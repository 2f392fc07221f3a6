#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/NotificationNames.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// A settings model's world in virtual time: the application's settings emptied, seeded and read back with the
// `defaults` tool as a person would, and the settings URL scheme's announcements posted on a notification centre
// of the test's loop. The model gets an instance of the domain of its own, made once seeding is done, so that
// every change that instance announces is a write of the model's.
class SettingsModelTest : public VirtualTimeFixture {
protected:
    // The model's instance of the domain; the first call ends the seeding.
    UserDefaults& modelDefaults() {
        if (!modelDefaults_) {
            modelDefaults_.emplace(domain());
            writes_ = modelDefaults_->observe([written = written_](const std::vector<DefaultsChange>& changes) {
                for (const DefaultsChange& change : changes) written->push_back(change.key);
            });
        }
        return *modelDefaults_;
    }

    // `defaults write <domain> key <type> value`, e.g. seed("IconRefreshInterval", "-float", "0.3").
    void seed(const std::string& key, const std::string& type, const std::string& value) {
        const ToolResult result = runTool("defaults", {"write", domain(), key, type, value});
        ASSERT_EQ(result.status, 0) << result.err;
    }
    // What `defaults read <domain> key` prints, without the line end; empty when the key is absent.
    std::string read(const std::string& key) {
        const ToolResult result = runTool("defaults", {"read", domain(), key});
        if (result.status != 0) return {};
        return result.out.substr(0, result.out.size() - 1);
    }
    std::optional<PlistKind> storedKind(const std::string& key) {
        const auto value = modelDefaults().value(key);
        return value ? std::optional(value->kind()) : std::nullopt;
    }

    // The keys the model wrote, in order, once per write.
    const std::vector<std::string>& writtenKeys() const { return *written_; }

    // What the settings URL scheme posts after it has set a key.
    void announce(PlistDictionary userInfo) {
        notifications.post(std::string(notificationNames::settingsDidChangeViaURI), std::move(userInfo));
        time.runUntilIdle();
    }

    std::string domain() const { return standardDefaults.defaults().domain().name; }

    // Emptied again by a test that goes through several cases.
    FreshStandardDefaults standardDefaults;
    NotificationCenter notifications{loop};

private:
    std::optional<UserDefaults> modelDefaults_;
    std::shared_ptr<std::vector<std::string>> written_ = std::make_shared<std::vector<std::string>>();
    Subscription writes_;
};

// Counts what an observed property tells its observers.
template <class T>
class ObservedValues {
public:
    template <class Property>
    explicit ObservedValues(const Property& property)
        : subscription_(property.observe([values = values_](const T& value) { values->push_back(value); })) {}
    const std::vector<T>& values() const { return *values_; }

private:
    std::shared_ptr<std::vector<T>> values_ = std::make_shared<std::vector<T>>();
    Subscription subscription_;
};

}  // namespace vell::test
