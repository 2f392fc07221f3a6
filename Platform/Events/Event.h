#pragma once

#include "Platform/Events/EventConstants.h"
#include "Platform/Geometry/Geometry.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace vell {

// Stands for an event object's address: unique per created event within a process, kept by every copy, so
// that an event recognises its own echo coming back through a tap.
using EventIdentity = std::uint64_t;

// A synthetic or observed input event: type, location in the window server's global (top-left) space,
// modifier flags, integer and double fields and, for a keyboard event, the characters it types. A field is read
// as the kind it was set as; fields never set read as 0.
class Event {
public:
    explicit Event(EventType type = EventType::null, Point location = {}, EventFlags flags = {})
        : identity_(nextIdentity()), type_(type), location_(location), flags_(flags) {}

    static Event mouse(EventType type, Point location, MouseButton button) {
        Event event(type, location);
        event.setIntegerField(EventField::mouseEventButtonNumber, static_cast<std::int64_t>(button));
        return event;
    }

    // An event carried across a process boundary keeps the identity its creator gave it.
    static Event restored(EventIdentity identity, EventType type, Point location, EventFlags flags,
                          std::map<EventField, std::int64_t> fields, std::map<EventField, double> doubleFields) {
        Event event(type, location, flags);
        event.identity_ = identity;
        event.fields_ = std::move(fields);
        event.doubleFields_ = std::move(doubleFields);
        return event;
    }

    EventIdentity identity() const { return identity_; }
    EventType type() const { return type_; }
    Point location() const { return location_; }
    EventFlags flags() const { return flags_; }
    void setType(EventType type) { type_ = type; }
    void setLocation(Point location) { location_ = location; }
    void setFlags(EventFlags flags) { flags_ = flags; }

    std::int64_t integerField(EventField field) const {
        const auto found = fields_.find(field);
        return found == fields_.end() ? 0 : found->second;
    }
    void setIntegerField(EventField field, std::int64_t value) { fields_[field] = value; }
    const std::map<EventField, std::int64_t>& integerFields() const { return fields_; }

    double doubleField(EventField field) const {
        const auto found = doubleFields_.find(field);
        return found == doubleFields_.end() ? 0 : found->second;
    }
    void setDoubleField(EventField field, double value) { doubleFields_[field] = value; }
    const std::map<EventField, double>& doubleFields() const { return doubleFields_; }

    // What a keyboard event types, in UTF-8 (CGEventKeyboardGetUnicodeString); empty when it types nothing.
    const std::string& unicodeString() const { return unicodeString_; }
    void setUnicodeString(std::string text) { unicodeString_ = std::move(text); }

    bool operator==(const Event&) const = default;

private:
    static EventIdentity nextIdentity() {
        static std::atomic<EventIdentity> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    EventIdentity identity_;
    EventType type_;
    Point location_;
    EventFlags flags_;
    std::map<EventField, std::int64_t> fields_;
    std::map<EventField, double> doubleFields_;
    std::string unicodeString_;
};

}  // namespace vell
