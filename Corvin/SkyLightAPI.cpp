/*
 * Opens the framework and finds its image function on demand, keeping both results for later
 * calls. Asking for the function opens the framework first if needed, and a failure at either step
 * leaves a null pointer that callers must check.
 */
#include "Corvin/SkyLightAPI.h"

#include <dlfcn.h>

#include <string>

namespace vell::Corvin {

namespace {

std::string loaderError() {
    // Reading the error also clears it, so it is read once and kept; building a string from null
    // would be undefined.
    const char* error = ::dlerror();
    return error ? error : "unknown dynamic loader error";
}

}  // namespace

SkyLightAPI::SkyLightAPI(const Bundle& bundle, DiagLog diagLog) : bundle_(bundle), diagLog_(std::move(diagLog)) {}

void* SkyLightAPI::frameworkHandle() {
    std::call_once(frameworkOnce_, [this] { openFramework(); });
    return frameworkHandle_;
}

WindowListImageFunction SkyLightAPI::imageFunction() {
    // Needs a flag of its own: the search calls `frameworkHandle()`, and entering the same once
    // flag again from inside would deadlock.
    std::call_once(functionOnce_, [this] { findImageFunction(); });
    return imageFunction_;
}

// A missing or mistyped path is logged and treated as a framework that cannot be opened, so that every capture
// of the process simply gives nothing.
void SkyLightAPI::openFramework() {
    const auto path = bundle_.infoString(kFrameworkPathKey);
    if (!path) {
        diagLog_.error(std::string("Missing or invalid Info.plist string for key: ") + kFrameworkPathKey);
        return;
    }
    frameworkHandle_ = ::dlopen(path->c_str(), RTLD_NOW);
    if (!frameworkHandle_) {
        diagLog_.error("Failed to open SkyLight framework: " + loaderError());
        return;
    }
    diagLog_.debug("Successfully opened SkyLight framework");
}

void SkyLightAPI::findImageFunction() {
    void* const handle = frameworkHandle();
    if (!handle) {
        diagLog_.error(std::string("Cannot load ") + kWindowListImageSymbol + ": SkyLight framework handle is nil");
        return;
    }
    ::dlerror();
    // The loader's error was cleared just before, so a message read after a failure belongs to
    // this lookup.
    void* const symbol = ::dlsym(handle, kWindowListImageSymbol);
    if (!symbol) {
        diagLog_.error(std::string("Failed to load ") + kWindowListImageSymbol + " symbol: " + loaderError());
        return;
    }
    // The cast checks nothing: the declared function type must match the framework's real
    // signature.
    imageFunction_ = reinterpret_cast<WindowListImageFunction>(symbol);
    diagLog_.debug(std::string("Successfully loaded ") + kWindowListImageSymbol + " symbol");
}

}  // namespace vell::Corvin
