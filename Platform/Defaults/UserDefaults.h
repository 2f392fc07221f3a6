#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Defaults/DefaultsChange.h"
#include "Platform/Defaults/DefaultsDomain.h"
#include "Platform/Defaults/DefaultsObservers.h"
#include "Platform/Defaults/DefaultsWriteFailure.h"
#include "Platform/Defaults/DomainFile.h"
#include "Platform/Defaults/PlistValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vell {

class DomainWatcher;

// The settings of one domain, stored in its plist file in the Preferences folder.
//
// Reads answer what the file holds now: each read checks the file's stamp and reloads it when another process
// (the `defaults` tool, another instance) replaced it; while it cannot be read, they answer what was read last.
// Typed reads follow the read-if-present rule (see PlistValueConversion.h): a missing key or a value of another
// kind is absent. Writes go to the file at once, atomically, merged with whatever the file held; a change the file
// cannot take holds in this instance until a later write stores it. Each instance keeps its own copy, so two
// instances of one domain learn of each other's writes as they learn of any other writer's. Making an instance
// removes the temporary files that interrupted writes left beside the domain's file.
//
// Observers hear of every change: of this instance's writes synchronously on the writing thread once the file is
// written or the change is held; of other writers' changes on the run loop of the thread that created the instance (instances created
// where no run loop exists do not hear of those). Safe from any thread, but create and destroy an instance on
// one thread.
class UserDefaults {
public:
    // The application's own domain, named by the main bundle's identifier.
    static UserDefaults& standard();

    // Problems with the domain's file (one set aside, one that cannot be read or written) go to `reportProblem`.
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
    // hold (text that is not UTF-8); nothing changes then. When the file cannot be read or written (no space, no
    // permission, a folder or FIFO in its place), the change still holds here: reads answer it, observers hear of
    // it, and every later write of this instance tries again to store it, until another writer stores a newer
    // value of the key. Such a failure is reported once for each key and cause, to the problem handler and to
    // `writeFailures`, until a write succeeds again. Answer whether the file now holds every change.
    bool set(std::string_view key, PlistValue value);
    bool remove(std::string_view key);
    // Removes every setting and the file itself.
    bool removeDomain();

    Subscription observe(DefaultsObserver observer);

    // Each failure of a write as it is reported, and none once a later write has stored every change; on the
    // writing thread, without any lock held.
    Publisher<std::optional<DefaultsWriteFailure>> writeFailures() const { return writeFailures_.publisher(); }
    // The last failed write, while the file lacks any change of this instance.
    std::optional<DefaultsWriteFailure> writeFailure() const;

    // The domains stored for any host, without the global domain (as `defaults domains` lists them).
    static std::vector<std::string> domains();

private:
    template <typename Conversion>
    auto valueAs(std::string_view key, Conversion convert) const -> decltype(convert(std::declval<PlistValue>()));

    using Change = std::function<void(PlistDictionary&)>;
    // With `removingFile`, the change empties the domain and the file goes.
    bool edit(const Change& change, bool removingFile = false);
    void fileMayHaveChanged();
    // Reloads the file when its stamp shows a new version.
    void refreshLocked() const;
    void reloadLocked() const;
    std::optional<DomainFile::Contents> loadForReading() const;
    void adoptLocked(DomainFile::Contents contents) const;
    PlistDictionary withUnsavedChanges(PlistDictionary stored) const;
    std::vector<DefaultsChange> replaceLocked(DomainFile::Contents contents);
    // Applies the change in memory alone; answers what changed and the failures to report.
    std::pair<std::vector<DefaultsChange>, std::vector<DefaultsWriteFailure>> keepUnsavedLocked(
        const Change& change, const std::system_error& error);
    void forgetAnnouncementsOf(const std::vector<DefaultsChange>& changes);

    const DefaultsDomain domain_;
    const DomainFile file_;
    const DefaultsProblemHandler reportProblem_;
    DefaultsObservers observers_;

    // Also held across reading and writing the file, so that two writes of one instance land in order.
    mutable std::mutex mutex_;
    mutable std::optional<FileStamp> stamp_;
    // What the file held when last read or written, and whether it has been.
    mutable PlistDictionary stored_;
    mutable bool storedIsRead_ = false;
    // This instance's changes that the file lacks: a value, or none for one removed.
    mutable std::map<std::string, std::optional<PlistValue>, std::less<>> unsaved_;
    // The stored settings with the unsaved changes applied: what reads answer.
    mutable PlistDictionary values_;
    // Other writers' changes found by a read or a write, announced when the watcher reports the file.
    mutable std::vector<DefaultsChange> unannounced_;
    // Why the file could not be read last time; reported when it first happens.
    mutable std::string lastProblem_;
    std::optional<DefaultsWriteFailure> writeFailure_;
    // The keys and causes of the failures reported since the last write that succeeded.
    std::set<std::pair<std::string, std::error_code>> reportedFailures_;
    PassthroughSubject<std::optional<DefaultsWriteFailure>> writeFailures_;

    std::unique_ptr<DomainWatcher> watcher_;
};

}  // namespace vell
