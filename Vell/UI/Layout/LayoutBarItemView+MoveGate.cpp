/*
 * Decides at the start of a drag whether the item may be moved, and explains a refusal in the log
 * and then in a modal alert. An item already enabled only needs a responding owner process. A
 * disabled, unidentified Control Center slot first gets a lookup through accessibility, which
 * matches its window frame with the items the host applications expose. A match naming a running
 * application gives a re-tagged alias and enables the view; otherwise the identity found, if there
 * is one, is passed on to word the refusal.
 */
#include "Vell/UI/Layout/LayoutBarItemView.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/ItemHostApplications.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/NonHostBundleIdentifier.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"

#include <array>

namespace vell {

namespace {

std::string orNil(const std::optional<std::string>& text) { return text.value_or("nil"); }

std::string orNil(const std::optional<ProcessID>& pid) { return pid ? std::to_string(*pid) : "nil"; }

// The order matters: the refusal's name is the first of these that is present, so an identifier
// wins over a title and a title over a help text.
std::array<std::optional<std::string>, 3> textsOf(const AXIdentityCatalog::AXItemIdentity& identity) {
    return {identity.identifier, identity.title, identity.help};
}

Alert notMovableAlert(std::string informative) {
    Alert alert;
    alert.alertStyle = AlertStyle::informational;
    alert.messageText = localized("Menu bar item is not movable.");
    alert.informativeText = std::move(informative);
    alert.addButton(localized("OK"));
    return alert;
}

}  // namespace

bool LayoutBarItemView::runMoveGate() {
    std::optional<AXIdentityCatalog::AXItemIdentity> identity;
    // The accessibility lookup is made only for a disabled slot. Once an alias has set isEnabled,
    // later drags skip it.
    if (!isEnabled && isUnidentifiedControlCenterSlot(item_)) {
        AXAlias found = resolveAXAlias();
        // Kept even when no alias comes of it, since the refusal below uses it to name the item.
        identity = std::move(found.identity);
        if (found.alias) {
            log_.info("Move enabled for " + item_.logDescription() + " via AX-correlated identity: re-tagged as " +
                      found.alias->tag.tagIdentifier() + " (sourcePID=" + orNil(found.alias->sourcePID) +
                      "); windowID=" + std::to_string(item_.windowID));
            aliasedItem_ = std::move(found.alias);
            isEnabled = true;
            update();
        }
    }
    if (isEnabled) {
        // Asked on each attempt and for an aliased item too. It is the process owning the window
        // that must respond, not the application the alias names.
        if (source_.ownerResponds(item_.ownerPID)) return true;
        log_.warning("Move refused for " + item_.logDescription() + ": owner process " + std::to_string(item_.ownerPID) +
                     " is unresponsive; uniqueIdentifier=" + item_.tag.tagIdentifier());
        makeUnresponsiveAlert().runModal();
        return false;
    }
    // The refusal is logged while the alert is being made, so the log lines are written before the
    // modal alert blocks.
    makeNotMovableAlert(logMoveRefusal(identity)).runModal();
    return false;
}

// Has three outcomes: nothing when there is no move host, host application or confident match; an
// identity alone when it leads to no running application; or an alias together with the identity.
// item_ itself is left unchanged.
LayoutBarItemView::AXAlias LayoutBarItemView::resolveAXAlias() const {
    // The lock is held to the end of the function, so the host stays alive while the reader
    // reached through it is in use.
    const std::shared_ptr<LayoutEditorMoveHost> host = source_.moveHost().lock();
    if (!host) return {};
    MenuBarItemReader& reader = host->layoutEditorItemManager().reader();
    const std::vector<RunningApplication> hosts = runningItemHostApplications(reader.workspace());
    if (hosts.empty()) return {};
    const std::vector<AXIdentityCatalog::AXItemIdentity> identities = AXIdentityCatalog::identities(hosts);
    // The window's present frame is preferred because the bounds in item_ date from when the item
    // was read; they serve only when the window can't be asked.
    const Rect frame = reader.bridging().cgsGetScreenRectForWindow(item_.windowID).value_or(item_.bounds);
    const std::string window = " (windowID=" + std::to_string(item_.windowID) + ")";
    const std::optional<AXIdentityCatalog::AXItemIdentity> identity =
        AXIdentityCatalog::bestIdentity(frame, identities);
    if (!identity) {
        log_.warning("Move alias: AX correlation found no confident identity for " + item_.logDescription() + window);
        return {};
    }
    const auto texts = textsOf(*identity);
    // The applications that host other programs' items are ruled out, as their identifiers say
    // nothing about which application the slot belongs to.
    const std::optional<std::string> owner = nonHostBundleIdentifier(texts, kItemHostBundleIdentifiers);
    if (!owner) {
        log_.warning("Move alias: AX names " + item_.logDescription() + window + " as identifier=" +
                     orNil(identity->identifier) + ", title=" + orNil(identity->title) + ", help=" +
                     orNil(identity->help) + "; none is a non-host bundle identifier");
        return {.identity = identity};
    }
    const std::vector<RunningApplication> running = reader.workspace().runningApplications();
    const auto application = std::ranges::find(running, owner, &RunningApplication::bundleIdentifier);
    // The first process with the bundle identifier is taken. A process identifier of 0 counts as
    // no match, so an alias always carries a usable source PID.
    if (application == running.end() || application->processIdentifier == 0) {
        log_.warning("Move alias: AX named " + item_.logDescription() + window + " as " + *owner +
                     ", but no running application matches that bundle ID");
        return {.identity = identity};
    }
    // Only the namespace and the source PID take new values; the window ID stays, so the alias
    // still refers to the same window as the slot.
    MenuBarItem alias = item_;
    alias.tag.namespace_ = MenuBarItemTag::Namespace::string(*owner);
    alias.tag.windowID = item_.windowID;
    alias.sourcePID = application->processIdentifier;
    return {.alias = std::move(alias), .identity = identity};
}

// Returns the name accessibility gives a slot, for the alert to show. With no identifier but the
// title "Clock", the result is "Clock"; anything but a slot gives none.
std::optional<std::string> LayoutBarItemView::logMoveRefusal(
    const std::optional<AXIdentityCatalog::AXItemIdentity>& axIdentity) const {
    const bool isSlot = isUnidentifiedControlCenterSlot(item_);
    // The first two reasons can't both hold, since a slot's tag is movable by definition. The last
    // is left for an item whose tag is movable but which was still found immovable.
    const std::string reason = !item_.tag.isMovable() ? "static immovable system item"
                               : isSlot ? "Control Center generic slot with unresolved source PID; owning app unknown "
                                          "this cycle"
                                        : "isMovable false with no named gate";
    log_.warning("Move refused for " + item_.logDescription() + ": " + reason + "; uniqueIdentifier=" +
                 item_.tag.tagIdentifier() + ", windowID=" + std::to_string(item_.windowID) +
                 ", sourcePID=" + orNil(item_.sourcePID) + ", ownerPID=" + std::to_string(item_.ownerPID));
    if (!isSlot) return std::nullopt;
    if (!axIdentity) {
        log_.warning("Move refusal: AX correlation found no confident identity for windowID " +
                     std::to_string(item_.windowID));
        return std::nullopt;
    }
    log_.warning("Move refusal: AX names windowID " + std::to_string(item_.windowID) + " as identifier=" +
                 orNil(axIdentity->identifier) + ", title=" + orNil(axIdentity->title) + ", help=" +
                 orNil(axIdentity->help));
    for (const std::optional<std::string>& text : textsOf(*axIdentity)) {
        if (text) return text;
    }
    return std::nullopt;
}

// The accessibility name is used for a slot alone, with the item's own display name standing in
// when there is none.
Alert LayoutBarItemView::makeNotMovableAlert(const std::optional<std::string>& axName) const {
    if (isUnidentifiedControlCenterSlot(item_)) {
        return notMovableAlert(formatLocalized(
            localized("%@ can't currently tell which app owns \"%@\", so moving it is disabled. This usually resolves "
                      "on its own; relaunching the app that owns the item can help."),
            {displayName(), axName.value_or(item_.displayName(source_.workspace()))}));
    }
    return notMovableAlert(
        formatLocalized(localized("macOS prohibits \"%@\" from being moved."), item_.displayName(source_.workspace())));
}

// Shares the title and button of the other refusal; only the explanation differs.
Alert LayoutBarItemView::makeUnresponsiveAlert() const {
    return notMovableAlert(formatLocalized(localized("%@ is unresponsive. Until it is restarted, it cannot be moved. "
                                                     "Movement of other menu bar items may also be affected until "
                                                     "this is resolved."),
                                           item_.displayName(source_.workspace())));
}

}  // namespace vell
