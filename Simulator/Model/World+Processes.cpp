/*
 * Keeps the table of simulated processes through launch, quit and relaunch, and decides which
 * application is frontmost. Quitting saves an application's description and status items under its
 * bundle path; reopening it passes a copy of these to launchWithItems, which launches a process
 * and recreates the items for it. launch deletes the saved entry for its bundle path, so callers
 * copy that entry first. Activation keeps frontmost_ and activationOrder_ in step, the most
 * recently activated process standing at the back.
 */
#include "Simulator/Model/World.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>

namespace vell::sim {

namespace {

std::string lowercased(std::string text) {
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes; hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

Pid World::launch(const ApplicationDescription& description) {
    Process launched;
    launched.pid = allocatePid(description);
    launched.bundleIdentifier = description.bundleIdentifier;
    launched.name = description.name;
    launched.processName = description.processName.empty() ? description.name : description.processName;
    // With an identifier, the name Foo and no paths, the bundle becomes /Applications/Foo.app and
    // the executable /Applications/Foo.app/Contents/MacOS/Foo. Without an identifier, an empty
    // bundle path stays empty, and quit then saves nothing to reopen.
    launched.bundlePath = description.bundlePath.empty() && !description.bundleIdentifier.empty()
                              ? "/Applications/" + description.name + ".app"
                              : description.bundlePath;
    launched.executablePath = description.executablePath.empty() && !launched.bundlePath.empty()
                                  ? launched.bundlePath + "/Contents/MacOS/" + description.name
                                  : description.executablePath;
    launched.bundleFiles = description.bundleFiles;
    launched.launchDate = WallClock::now();
    launched.activationPolicy = description.activationPolicy;
    launched.external = description.external;
    launched.teamIdentifier = description.teamIdentifier;
    launched.itemSpacing = defaults_.currentHostItemSpacing();
    // Stored in lower case because applicationRegisteringScheme lowers just the scheme it is asked
    // for: MyApp is kept as myapp.
    for (const std::string& scheme : description.urlSchemes) launched.urlSchemes.push_back(lowercased(scheme));
    quitApplications_.erase(launched.bundlePath);
    processes_.push_back(launched);
    if (description.bundleIdentifier == kDockBundleIdentifier) addWallpaperWindows(launched.pid);
    notify(notifications::didLaunchApplication, {{"pid", launched.pid}});
    return launched.pid;
}

namespace {

// Leaves out the process identifier, so allocatePid picks one for the relaunch, and the external
// mark, so callers use it for non-external processes only.
ApplicationDescription descriptionOf(const Process& running) {
    return {.bundleIdentifier = running.bundleIdentifier,
            .name = running.name,
            .processName = running.processName,
            .bundlePath = running.bundlePath,
            .executablePath = running.executablePath,
            .bundleFiles = running.bundleFiles,
            .activationPolicy = running.activationPolicy,
            .teamIdentifier = running.teamIdentifier,
            .urlSchemes = running.urlSchemes};
}

}  // namespace

Pid World::relaunch(Pid pid) {
    const Process* running = process(pid);
    if (!running || running->external || pid == windowServerPid_) {
        throw std::invalid_argument("no application to relaunch with process " + std::to_string(pid));
    }
    // Both copies must be taken before quit, which drops the items and removes the process that
    // running points to.
    const ApplicationDescription description = descriptionOf(*running);
    const std::vector<StatusItem> items = statusItemsOf(pid);
    quit(pid);
    return launchWithItems(description, items, pid);
}

// Looks for the bundle path among running processes, then quit applications, then installed ones,
// and throws if none has it. An application that quit returns with its status items; one merely
// installed starts without them.
Pid World::openApplication(const std::string& bundlePath, const OpenSwitches& switches) {
    lastOpenSwitches_ = switches;
    const auto running = std::find_if(processes_.begin(), processes_.end(),
                                      [&](const Process& candidate) { return candidate.bundlePath == bundlePath; });
    if (running != processes_.end()) return running->pid;
    const auto quitOne = quitApplications_.find(bundlePath);
    if (quitOne != quitApplications_.end()) {
        const QuitApplication reopened = quitOne->second;
        quitApplications_.erase(quitOne);
        return launchWithItems(reopened.description, reopened.items, reopened.pid);
    }
    const auto installed = std::find_if(installedApplications_.begin(), installedApplications_.end(),
                                        [&](const InstalledApplication& application) { return application.path == bundlePath; });
    if (installed == installedApplications_.end()) {
        throw std::invalid_argument("no application is installed at " + bundlePath);
    }
    return launch({.bundleIdentifier = installed->bundleIdentifier, .name = installed->name, .bundlePath = installed->path});
}

// pid is the identifier the items were saved under. Where it appears as owner or hostedFor it
// becomes the new one, while other processes keep theirs: if 501 comes back as 502, an item owned
// by 300 and hosted for 501 is recreated with owner 300, hosted for 502.
Pid World::launchWithItems(const ApplicationDescription& description, const std::vector<StatusItem>& items, Pid pid) {
    const Pid relaunched = launch(description);
    const auto renamed = [&](Pid old) { return old == pid ? relaunched : old; };
    for (const StatusItem& item : items) {
        const StatusItemID id = createStatusItem(renamed(item.owner), {.autosaveName = item.autosaveName,
                                                                        .length = item.length,
                                                                        .title = item.button.title,
                                                                        .glyph = std::string(),
                                                                        .movable = item.movable,
                                                                        .menu = item.menu,
                                                                        .hostedFor = item.hostedFor ? std::optional(renamed(*item.hostedFor)) : std::nullopt,
                                                                        .axOffset = item.axOffset,
                                                                        .axEnabled = item.axEnabled});
        // Creation takes just the title from the saved button; this restores the rest, such as
        // whether it is enabled.
        setButton(id, item.button);
    }
    return relaunched;
}

// Includes items another process owns on behalf of pid. Returns copies, so quit can drop the
// originals while looping over the result.
std::vector<StatusItem> World::statusItemsOf(Pid pid) const {
    std::vector<StatusItem> items;
    std::copy_if(statusItems_.begin(), statusItems_.end(), std::back_inserter(items),
                 [&](const StatusItem& item) { return item.owner == pid || item.hostedFor == pid; });
    return items;
}

// A requested identifier does not advance nextPid_, so the counter may run into one in use and
// must skip it: at 500, with 500 and 501 running, it returns 502 and moves on to 503.
Pid World::allocatePid(const ApplicationDescription& description) {
    if (description.pid) {
        if (process(*description.pid)) throw std::invalid_argument("process identifier already in use");
        return *description.pid;
    }
    while (process(nextPid_)) ++nextPid_;
    return nextPid_++;
}

// Does nothing for the window server or an unknown process. Description and items are saved while
// they still exist, and the entry in processes_ goes only after the last step that reads it.
void World::quit(Pid pid) {
    if (pid == windowServerPid_ || !process(pid)) return;
    const Process& quitting = *process(pid);
    if (!quitting.external && !quitting.bundlePath.empty()) {
        quitApplications_.insert_or_assign(quitting.bundlePath, QuitApplication{descriptionOf(quitting), statusItemsOf(pid), pid});
    }
    // A process that ends takes its items off the bar without removing them, so their places stay stored.
    for (const StatusItem& item : statusItemsOf(pid)) dropStatusItem(item.id);
    std::vector<WindowNumber> windows;
    for (const WindowNumber number : windows_.frontToBack()) {
        if (windows_.find(number)->owner == pid) windows.push_back(number);
    }
    // The loop below removes the menu's window, so the record is just cleared; calling closeMenu
    // here would have the window removed twice.
    if (openMenu_ && std::find(windows.begin(), windows.end(), openMenu_->window) != windows.end()) openMenu_.reset();
    for (const WindowNumber number : windows) removeWindow(number);
    events_.processGone(pid);
    hotKeys_.removeAll(pid);
    windowEventReceivers_.erase(pid);
    if (!process(pid)->external) endedOwnProcesses_.insert(pid);
    std::erase_if(processes_, [&](const Process& p) { return p.pid == pid; });
    // No other application is activated here: frontmost_ stays empty until the next activate.
    if (frontmost_ == pid) frontmost_.reset();
    std::erase(activationOrder_, pid);
    relayout();
    notify(notifications::didTerminateApplication, {{"pid", pid}});
}

const Process* World::process(Pid pid) const {
    const auto found = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.pid == pid; });
    return found == processes_.end() ? nullptr : &*found;
}

// reception passes eventDelay on without looking at the behaviour, so it is cleared for all but
// slow.
void World::setOwnerBehaviour(Pid pid, OwnerBehaviour behaviour, Duration eventDelay) {
    Process* target = mutableProcess(pid);
    if (!target) return;
    target->behaviour = behaviour;
    target->eventDelay = behaviour == OwnerBehaviour::slow ? eventDelay : Duration{};
}

// True for a running non-external process, false for one that ended, empty for an external or
// unknown one. Running processes are checked first, so an identifier taken again after a quit
// counts as alive.
std::optional<bool> World::isOwnProcessAlive(Pid pid) const {
    if (const Process* running = process(pid)) {
        if (running->external) return std::nullopt;
        return true;
    }
    if (endedOwnProcesses_.contains(pid)) return false;
    return std::nullopt;
}

Process* World::mutableProcess(Pid pid) { return const_cast<Process*>(std::as_const(*this).process(pid)); }

const Process* World::processWithBundleIdentifier(std::string_view bundleIdentifier) const {
    const auto found = std::find_if(processes_.begin(), processes_.end(),
                                    [&](const Process& p) { return p.bundleIdentifier == bundleIdentifier; });
    return found == processes_.end() ? nullptr : &*found;
}

const Process* World::applicationRegisteringScheme(std::string_view scheme) const {
    const std::string wanted = lowercased(std::string(scheme));
    const auto found = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) {
        return std::find(p.urlSchemes.begin(), p.urlSchemes.end(), wanted) != p.urlSchemes.end();
    });
    return found == processes_.end() ? nullptr : &*found;
}

void World::activate(Pid pid) {
    if (!process(pid) || frontmost_ == pid) return;
    const auto previous = frontmost_;
    frontmost_ = pid;
    // route prefers the key window to the frontmost application, so one left with another process
    // could go on receiving the keyboard events.
    if (const Window* key = keyWindow_ ? windows_.find(*keyWindow_) : nullptr; key && key->owner != pid) keyWindow_.reset();
    std::erase(activationOrder_, pid);
    activationOrder_.push_back(pid);
    bringWindowsToActiveSpace(pid);
    if (previous) notify(notifications::didDeactivateApplication, {{"pid", *previous}});
    notify(notifications::didActivateApplication, {{"pid", pid}});
}

void World::deactivate(Pid pid) {
    if (frontmost_ != pid) return;
    // The application goes to the back of the order, so the one active before it comes forward.
    std::erase(activationOrder_, pid);
    // With A, B and C in order and C frontmost, the order becomes C, A, B and B is activated. If
    // pid stands alone, the back is pid itself and no application comes forward.
    activationOrder_.insert(activationOrder_.begin(), pid);
    frontmost_.reset();
    notify(notifications::didDeactivateApplication, {{"pid", pid}});
    if (activationOrder_.back() != pid) activate(activationOrder_.back());
}

void World::setMainMenuHidden(Pid pid, bool hidden) {
    if (Process* target = mutableProcess(pid)) target->mainMenuHidden = hidden;
}

void World::setActivationPolicy(Pid pid, ActivationPolicy policy) {
    Process* target = mutableProcess(pid);
    if (!target || target->activationPolicy == policy) return;
    target->activationPolicy = policy;
    notify(notifications::runningApplicationDidChange, {{"pid", pid}});
}

// Only the change from unresponsive to responsive is passed to events_; repeating the current
// state does nothing.
void World::setUnresponsive(Pid pid, bool unresponsive) {
    Process* target = mutableProcess(pid);
    if (!target || target->unresponsive == unresponsive) return;
    target->unresponsive = unresponsive;
    if (!unresponsive) events_.processAnswersAgain(pid);
}

void World::setFinishedLaunching(Pid pid, bool finished) {
    Process* target = mutableProcess(pid);
    if (!target || target->finishedLaunching == finished) return;
    target->finishedLaunching = finished;
    notify(notifications::runningApplicationDidChange, {{"pid", pid}});
}

void World::setExtrasMenuBar(Pid pid, bool present) {
    if (Process* target = mutableProcess(pid)) target->hasExtrasMenuBar = present;
}

// Keeps the front-to-back order of the window list and does not filter by display.
std::vector<WindowNumber> World::menuBarWindows() const {
    std::vector<WindowNumber> result;
    for (const WindowNumber number : windows_.frontToBack()) {
        const WindowRole role = windows_.find(number)->role;
        if (role == WindowRole::statusItem || role == WindowRole::menuBar) result.push_back(number);
    }
    return result;
}

}  // namespace vell::sim
