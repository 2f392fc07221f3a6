#pragma once

#include "Platform/Defaults/DefaultsChange.h"
#include "Platform/Defaults/DefaultsDomain.h"
#include "Platform/Defaults/DefaultsObservers.h"
#include "Platform/Defaults/DomainFile.h"
#include "Platform/Defaults/PlistValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class DomainWatcher;

// The settings of one domain, stored in its plist file in the Preferences folder.
//
// Reads answer what the file holds now: each read checks the file's stamp and reloads it when another process
// (the `defaults` tool, another instance) replaced it; while it cannot be read, they answer what was read last. Typed reads follow the read-if-present rule (see
// PlistValueConversion.h): a missing key or a value of another kind is absent. Writes go to the file at once,
// atomically, merged with whatever the file held. Each instance keeps its own copy, so two instances of one
// domain learn of each other's writes as they learn of any other writer's.
//
// Observers hear of every change: of this instance's writes synchronously on the writing thread once the file is
// written; of other writers' changes on the run loop of the thread that created the instance (instances created
// where no run loop exists do not hear of those). Safe from any thread, but create and destroy an instance on
// one thread.
class UserDefaults {
public:
    // The application's own domain, named by the main bundle's identifier.
    static UserDefaults& standard();

    // Problems with the domain's file (one set aside, one that cannot be read) go to `reportProblem`.
    explicit UserDefaults(std::string domainName, PreferencesHost host = PreferencesHost::any,
                          DefaultsProblemHandler reportProblem = logDefaultsProblem);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const DefaultsDomain& domain() const { return domain_; }

    std::optional<PlistValue> value(std::string_view key) const;
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<std::int64_t> integerValue(std::string_view key) const;
    std::optional<double> realValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<PlistData> dataValue(std::string_view key) const;
    std::optional<PlistDate> dateValue(std::string_view key) const;
    std::optional<PlistArray> arrayValue(std::string_view key) const;
    std::optional<PlistDictionary> dictionaryValue(std::string_view key) const;

    PlistDictionary dictionaryRepresentation() const;
    std::vector<std::string> keys() const;

    // Whether the domain has a file.
    bool exists() const;

    // Each write takes the domain's lock, reads the file and replaces it with the change applied, so writers in
    // other processes lose nothing. Throw std::invalid_argument, naming the key, for a key or value the file cannot
    // hold (text that is not UTF-8), and std::system_error when the file cannot be read or written; nothing
    // changes then.
    void set(std::string_view key, PlistValue value);
    void remove(std::string_view key);
    // Removes every setting and the file itself.
    void removeDomain();

    Subscription observe(DefaultsObserver observer);

    // The domains stored for any host, without the global domain (as `defaults domains` lists them).
    static std::vector<std::string> domains();

private:
    template <typename Conversion>
    auto valueAs(std::string_view key, Conversion convert) const -> decltype(convert(std::declval<PlistValue>()));

    void edit(const std::function<void(PlistDictionary&)>& change);
    void fileMayHaveChanged();
    // Reloads the file when its stamp shows a new version.
    void refreshLocked() const;
    void reloadLocked() const;
    std::optional<DomainFile::Contents> loadForReading() const;
    void adoptLocked(DomainFile::Contents contents) const;
    std::vector<DefaultsChange> replaceLocked(DomainFile::Contents contents);

    const DefaultsDomain domain_;
    const DomainFile file_;
    const DefaultsProblemHandler reportProblem_;
    DefaultsObservers observers_;

    // Also held across reading and writing the file, so that two writes of one instance land in order.
    mutable std::mutex mutex_;
    mutable std::optional<FileStamp> stamp_;
    mutable PlistDictionary values_;
    // Other writers' changes found by a read or a write, announced when the watcher reports the file.
    mutable std::vector<DefaultsChange> unannounced_;
    // Why the file could not be read last time; reported when it first happens.
    mutable std::string lastProblem_;

    std::unique_ptr<DomainWatcher> watcher_;
};

}  // namespace vell
