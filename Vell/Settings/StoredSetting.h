#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/SettingInitialValues.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace vell {

// One observed option of a settings model, backed by one key of its settings domain, under the write rule every
// model follows: assigning a value equal to the current one stores it without telling observers and writes
// nothing; any other assignment tells the observers and then runs the after-change step with the previous
// value. The step writes the key in the value's stored form unless the model gives the option a step of its own.
// A real number that is not a number never equals anything, so assigning one always counts as a change.
template <class T>
class StoredSetting {
public:
    using Encode = PlistValue (*)(const T&);
    using AfterChange = std::function<void(const T& previous)>;

    StoredSetting(UserDefaults& defaults, Defaults::Key key, T initial, Encode encode = [](const T& value) {
        return PlistValue(value);
    })
        : defaults_(defaults), key_(key), value_(std::move(initial)), encode_(encode) {}
    // An option starting from its value in the shared table (SettingInitialValues.h), which must list the key.
    StoredSetting(UserDefaults& defaults, Defaults::Key key)
        requires(std::is_same_v<T, bool> || std::is_same_v<T, double>)
        : StoredSetting(defaults, key, Defaults::plistAs<T>(Defaults::initialValue(key).value()).value()) {}
    StoredSetting(const StoredSetting&) = delete;
    StoredSetting& operator=(const StoredSetting&) = delete;

    T get() const { return value_.get(); }
    const Observable<T>& observable() const { return value_; }

    void set(T value) {
        T previous = value_.get();
        const bool changed = !(previous == value);
        value_.set(std::move(value));
        if (!changed) return;
        if (afterChange_) {
            afterChange_(previous);
        } else {
            write();
        }
    }

    // Stores the current value under the key.
    void write() const { defaults_.set(Defaults::rawValue(key_), encode_(value_.get())); }

    // Takes the stored value through `set` when the key holds one that `convert` accepts; answers whether it did.
    template <class Convert>
    bool load(Convert&& convert) {
        T loaded = get();
        if (!Defaults::readIfPresent(key_, loaded, std::forward<Convert>(convert), defaults_)) return false;
        set(std::move(loaded));
        return true;
    }
    bool load() { return load(Defaults::plistAs<T>); }

    // Replaces the writing step; the model's own step writes through write().
    void setAfterChange(AfterChange step) { afterChange_ = std::move(step); }

private:
    UserDefaults& defaults_;
    const Defaults::Key key_;
    Observable<T> value_;
    const Encode encode_;
    AfterChange afterChange_;
};

}  // namespace vell
