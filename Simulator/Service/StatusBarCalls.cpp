/*
 * Gives a connected process its status bar: it creates, changes and removes its own items and
 * reads and writes its own stored defaults. Each handler that takes an item finds it through
 * ownItem, and those for defaults find their domain through ownDomain, so these two helpers keep
 * one process out of another's state. The changes themselves are made by the World.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

#include <stdexcept>

namespace vell::sim {

namespace statusBarCalls = callNames::statusBar;

namespace {

using nlohmann::json;

// The status bar's height on a display without a notch.
constexpr double kStatusBarThickness = 24;

// The caller's own item; others' items are not the caller's to change.
const StatusItem& ownItem(const CallContext& call) {
    const StatusItem* item = call.world.statusItem(requireExactInteger<StatusItemID>(call.args.at("item")));
    // An unknown item and one that belongs to another process give the same error, so the caller
    // cannot tell them apart.
    if (!item || item->owner != call.process()) throw std::invalid_argument("no such status item of this process");
    return *item;
}

json describeItem(const World& world, const StatusItem& item) {
    // Dereferenced unchecked: every status item must have its window in the world's list for as
    // long as it exists.
    const Window& window = *world.windows().find(item.window);
    // "visible" is the item's own setting, while "occlusionVisible" asks the world whether the
    // item is really drawn, so the two can differ.
    return {{"item", item.id},
            {"length", item.length},
            {"autosaveName", item.autosaveName},
            {"visible", item.visible},
            {"window", item.window},
            {"frame", codec::encode(window.bounds)},
            {"onScreen", window.onScreen},
            {"button", codec::encode(item.button)},
            {"widthConstraintActive", item.widthConstraintActive},
            {"occlusionVisible", world.isItemDrawn(item)}};
}

// The calling process's defaults domain; a process that has quit has none, and its call is refused.
const std::string& ownDomain(const CallContext& call) {
    // The pid can outlast its process, so it is looked up on each call. The returned reference
    // points into that process and is meant for immediate use.
    const Process* caller = call.world.process(call.process());
    if (!caller) throw std::invalid_argument("the calling process has quit");
    return caller->bundleIdentifier;
}

}  // namespace

void addStatusBarCalls(CallTable& table) {
    table[statusBarCalls::thickness] = [](CallContext&) { return Reply::success(kStatusBarThickness); };
    table[statusBarCalls::createItem] = [](CallContext& call) {
        StatusItemDescription description;
        // Without "length" the item gets the variable length.
        description.length = call.args.value("length", kVariableStatusItemLength);
        description.glyph = "";  // a new status item's button is empty
        const StatusItemID id = call.world.createStatusItem(call.process(), description);
        // Replies with the full description, so the caller has the item's identifier, window and
        // frame without a second call.
        return Reply::success(describeItem(call.world, *call.world.statusItem(id)));
    };
    table[statusBarCalls::removeItem] = [](CallContext& call) {
        // ownItem throws before anything is changed, here and in the setters below, so a refused
        // call leaves the world as it was.
        call.world.removeStatusItem(ownItem(call).id);
        return Reply::success();
    };
    table[statusBarCalls::item] = [](CallContext& call) { return Reply::success(describeItem(call.world, ownItem(call))); };
    table[statusBarCalls::setLength] = [](CallContext& call) {
        call.world.setLength(ownItem(call).id, call.args.at("length").get<double>());
        return Reply::success();
    };
    table[statusBarCalls::setVisible] = [](CallContext& call) {
        call.world.setVisible(ownItem(call).id, call.args.at("visible").get<bool>());
        return Reply::success();
    };
    table[statusBarCalls::setAutosaveName] = [](CallContext& call) {
        call.world.setAutosaveName(ownItem(call).id, call.args.at("name").get<std::string>());
        return Reply::success();
    };
    table[statusBarCalls::setWidthConstraint] = [](CallContext& call) {
        call.world.setWidthConstraintActive(ownItem(call).id, call.args.at("active").get<bool>());
        return Reply::success();
    };
    table[statusBarCalls::setContentWidth] = [](CallContext& call) {
        call.world.setContentWidth(ownItem(call).id, call.args.at("width").get<double>());
        return Reply::success();
    };
    table[statusBarCalls::setButton] = [](CallContext& call) {
        call.world.setButton(ownItem(call).id, codec::decodeButton(call.args.at("button")));
        return Reply::success();
    };
    table[statusBarCalls::readDefault] = [](CallContext& call) {
        // The domain comes from the calling process and never from the arguments; a caller chooses
        // just the key.
        return Reply::success(call.world.defaults().value(ownDomain(call), call.args.at("key").get<std::string>()));
    };
    table[statusBarCalls::writeDefault] = [](CallContext& call) {
        const auto key = call.args.at("key").get<std::string>();
        const json& value = call.args.at("value");
        // A JSON null removes the key instead of storing null. "value" itself is still required:
        // leaving it out throws and does not count as a removal.
        if (value.is_null()) {
            call.world.removeDefault(ownDomain(call), key);
        } else {
            call.world.setDefault(ownDomain(call), key, value);
        }
        return Reply::success();
    };
}

}  // namespace vell::sim
