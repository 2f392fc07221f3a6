#include "Platform/Defaults/UserDefaults.h"

#include "Platform/Defaults/DomainLock.h"

#include <algorithm>
#include <system_error>
#include <tuple>

namespace vell {

namespace {

bool mentions(const std::vector<DefaultsChange>& changes, const std::string& key) {
    return std::any_of(changes.begin(), changes.end(), [&](const DefaultsChange& change) { return change.key == key; });
}

std::string unsavedNotice(const std::string& key, const std::filesystem::path& file, const std::system_error& error) {
    const std::string what = key.empty() ? "change " : "store \"" + key + "\" in ";
    return "Could not " + what + file.string() + " (" + error.what() + ")";
}

}  // namespace

bool UserDefaults::set(std::string_view key, PlistValue value) {
    return edit([&](PlistDictionary& values) { values.insert_or_assign(std::string(key), value); });
}

bool UserDefaults::remove(std::string_view key) {
    return edit([&](PlistDictionary& values) {
        if (const auto found = values.find(key); found != values.end()) {
            values.erase(found);
        }
    });
}

bool UserDefaults::removeDomain() {
    return edit([](PlistDictionary& values) { values.clear(); }, true);
}

std::optional<DefaultsWriteFailure> UserDefaults::writeFailure() const {
    std::lock_guard lock(mutex_);
    return writeFailure_;
}

// Under the domain's lock, so that no other writer, in this process or another, comes between reading the file
// and replacing it: the change applies to what the file holds, and every other writer's settings are kept. The
// changes this instance could not store before go with it.
bool UserDefaults::edit(const Change& change, bool removingFile) {
    std::vector<DefaultsChange> changes;
    std::vector<DefaultsWriteFailure> failures;
    bool stored = true;
    bool recovered = false;
    {
        std::lock_guard lock(mutex_);
        try {
            const DomainLock writers(file_.path());
            adoptLocked(file_.load());
            PlistDictionary edited = values_;
            change(edited);
            if (edited == values_ && !writeFailure_ && !removingFile) {
                return true;
            }
            recovered = writeFailure_.has_value();
            if (removingFile) {
                file_.remove();
                changes = replaceLocked({});
            } else {
                changes = replaceLocked(file_.save(edited));
            }
        } catch (const std::system_error& error) {
            stored = false;
            recovered = false;
            std::tie(changes, failures) = keepUnsavedLocked(change, error);
        }
    }
    if (!changes.empty()) {
        observers_.notify(changes);
    }
    for (const DefaultsWriteFailure& failure : failures) {
        reportProblem_(failure.message);
        writeFailures_.send(failure);
    }
    if (recovered) writeFailures_.send(std::nullopt);
    return stored;
}

std::pair<std::vector<DefaultsChange>, std::vector<DefaultsWriteFailure>> UserDefaults::keepUnsavedLocked(
    const Change& change, const std::system_error& error) {
    PlistDictionary edited = values_;
    change(edited);
    std::vector<DefaultsChange> changes = changesBetween(values_, edited);
    forgetAnnouncementsOf(changes);
    std::vector<DefaultsWriteFailure> failures;
    const auto fail = [&](const std::string& key) {
        writeFailure_ = DefaultsWriteFailure{key, file_.path(), error.code(), unsavedNotice(key, file_.path(), error)};
        if (reportedFailures_.emplace(key, error.code()).second) failures.push_back(*writeFailure_);
    };
    for (const DefaultsChange& changed : changes) {
        unsaved_.insert_or_assign(changed.key, changed.newValue);
        fail(changed.key);
    }
    // A retry of changes held before is the failure told already; the removal of a domain that held nothing is new.
    if (changes.empty() && !writeFailure_) fail({});
    values_ = std::move(edited);
    return {std::move(changes), std::move(failures)};
}

// The file now holds every change of this instance.
std::vector<DefaultsChange> UserDefaults::replaceLocked(DomainFile::Contents contents) {
    std::vector<DefaultsChange> changes = changesBetween(values_, contents.values);
    forgetAnnouncementsOf(changes);
    stamp_ = contents.stamp;
    stored_ = std::move(contents.values);
    storedIsRead_ = true;
    values_ = stored_;
    unsaved_.clear();
    writeFailure_.reset();
    reportedFailures_.clear();
    return changes;
}

// This instance's own changes are announced now; older news of the same keys from other writers would
// announce values that are no longer there.
void UserDefaults::forgetAnnouncementsOf(const std::vector<DefaultsChange>& changes) {
    std::erase_if(unannounced_, [&](const DefaultsChange& pending) { return mentions(changes, pending.key); });
}

}  // namespace vell
