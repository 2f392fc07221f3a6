#include "Platform/Defaults/UserDefaults.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Defaults/DefaultsLog.h"
#include "Platform/Defaults/DomainWatcher.h"
#include "Platform/Defaults/PlistValueConversion.h"
#include "Platform/Defaults/PreferencesLocation.h"

#include <system_error>

namespace vell {

namespace {

// The application's identifier where the executable runs outside its bundle (tests, tools).
constexpr std::string_view kDefaultApplicationDomain = "com.dravik.Vell";

// Without a watch the settings still read fresh; only observers miss other writers' changes.
std::unique_ptr<DomainWatcher> watchIfPossible(const DomainFile& file, std::function<void()> fileMayHaveChanged) {
    RunLoop* loop = RunLoop::current();
    if (loop == nullptr) {
        return nullptr;
    }
    try {
        return std::make_unique<DomainWatcher>(*loop, file.path(), std::move(fileMayHaveChanged));
    } catch (const std::system_error& error) {
        writeToDefaultsLog(LogLevel::warning,
                           "Not watching " + file.path().string() + " for changes by other processes: " + error.what());
        return nullptr;
    }
}

void removeLeftoverTemporaries(const DomainFile& file) {
    if (const std::size_t removed = removeInterruptedWrites(file.path())) {
        writeToDefaultsLog(LogLevel::notice, "Removed " + std::to_string(removed) +
                                                 " temporary file(s) that interrupted writes left beside " +
                                                 file.path().string());
    }
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    // Never destroyed: observers and the watch may be in use until the process ends.
    static auto* const standard =
        new UserDefaults(Bundle::main().identifier().value_or(std::string(kDefaultApplicationDomain)));
    return *standard;
}

// The watch starts before the first read so that no write by another process falls between the two.
UserDefaults::UserDefaults(std::string domainName, PreferencesHost host, DefaultsProblemHandler reportProblem)
    : domain_{std::move(domainName), host},
      file_(preferencesFilePath(domain_), reportProblem),
      reportProblem_(std::move(reportProblem)) {
    removeLeftoverTemporaries(file_);
    watcher_ = watchIfPossible(file_, [this] { fileMayHaveChanged(); });
    if (auto contents = loadForReading()) {
        stamp_ = contents->stamp;
        stored_ = std::move(contents->values);
        storedIsRead_ = true;
        values_ = stored_;
    }
}

UserDefaults::~UserDefaults() = default;

template <typename Conversion>
auto UserDefaults::valueAs(std::string_view key, Conversion convert) const
    -> decltype(convert(std::declval<PlistValue>())) {
    std::lock_guard lock(mutex_);
    refreshLocked();
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return convert(found->second);
}

std::optional<PlistValue> UserDefaults::value(std::string_view key) const {
    return valueAs(key, [](const PlistValue& stored) { return std::optional<PlistValue>(stored); });
}

std::optional<bool> UserDefaults::boolValue(std::string_view key) const { return valueAs(key, asBool); }
std::optional<std::int64_t> UserDefaults::integerValue(std::string_view key) const { return valueAs(key, asInteger); }
std::optional<double> UserDefaults::realValue(std::string_view key) const { return valueAs(key, asReal); }
std::optional<std::string> UserDefaults::stringValue(std::string_view key) const { return valueAs(key, asString); }
std::optional<PlistData> UserDefaults::dataValue(std::string_view key) const { return valueAs(key, asData); }
std::optional<PlistDate> UserDefaults::dateValue(std::string_view key) const { return valueAs(key, asDate); }
std::optional<PlistArray> UserDefaults::arrayValue(std::string_view key) const { return valueAs(key, asArray); }

std::optional<PlistDictionary> UserDefaults::dictionaryValue(std::string_view key) const {
    return valueAs(key, asDictionary);
}

PlistDictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    refreshLocked();
    return values_;
}

std::vector<std::string> UserDefaults::keys() const {
    std::lock_guard lock(mutex_);
    refreshLocked();
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& entry : values_) {
        keys.push_back(entry.first);
    }
    return keys;
}

bool UserDefaults::exists() const { return file_.currentStamp().has_value(); }

Subscription UserDefaults::observe(DefaultsObserver observer) { return observers_.add(std::move(observer)); }

std::vector<std::string> UserDefaults::domains() { return storedDomainNames(); }

// Reloads even when the stamp looks the same: a file rewritten in place within one tick of the file-system
// clock keeps its inode, size and time.
void UserDefaults::fileMayHaveChanged() {
    std::vector<DefaultsChange> changes;
    {
        std::lock_guard lock(mutex_);
        reloadLocked();
        changes = std::exchange(unannounced_, {});
    }
    if (!changes.empty()) {
        observers_.notify(changes);
    }
}

void UserDefaults::refreshLocked() const {
    if (file_.currentStamp() != stamp_) {
        reloadLocked();
    }
}

void UserDefaults::reloadLocked() const {
    if (auto contents = loadForReading()) {
        adoptLocked(std::move(*contents));
    }
}

// A reader goes on with the settings it read last when the file cannot be read now; the problem is reported once,
// not on every read, and the next read tries again.
std::optional<DomainFile::Contents> UserDefaults::loadForReading() const {
    try {
        auto contents = file_.load();
        lastProblem_.clear();
        return contents;
    } catch (const std::system_error& error) {
        if (lastProblem_ != error.what()) {
            lastProblem_ = error.what();
            reportProblem_(lastProblem_);
        }
        return std::nullopt;
    }
}

// Whatever another writer changed waits for the watcher to announce it. A key another writer changed since this
// instance last read the file holds their value, which is newer than any unsaved change of it here.
void UserDefaults::adoptLocked(DomainFile::Contents contents) const {
    if (storedIsRead_) {
        for (const DefaultsChange& theirs : changesBetween(stored_, contents.values)) unsaved_.erase(theirs.key);
    }
    PlistDictionary merged = withUnsavedChanges(contents.values);
    std::vector<DefaultsChange> changes = changesBetween(values_, merged);
    stamp_ = contents.stamp;
    stored_ = std::move(contents.values);
    storedIsRead_ = true;
    values_ = std::move(merged);
    if (watcher_) {
        unannounced_.insert(unannounced_.end(), std::make_move_iterator(changes.begin()),
                            std::make_move_iterator(changes.end()));
    }
}

PlistDictionary UserDefaults::withUnsavedChanges(PlistDictionary stored) const {
    for (const auto& [key, value] : unsaved_) {
        if (value) {
            stored.insert_or_assign(key, *value);
        } else if (const auto found = stored.find(key); found != stored.end()) {
            stored.erase(found);
        }
    }
    return stored;
}

}  // namespace vell
