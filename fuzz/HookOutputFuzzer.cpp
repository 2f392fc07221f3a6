// What a hook program writes, any bytes on either output, as a hook run reads and logs it: the run ends without
// failing and logs its success once; each line it logs is one line of text of bounded length, with no control
// byte and no ill-formed UTF-8, and the output it kept of each stream is at most one line.
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Log/LogText.h"
#include "Platform/Log/SystemLog.h"
#include "Vell/Automation/HookRunner.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <sys/stat.h>

#include <fstream>
#include <mutex>

using namespace vell;

namespace {

// A hook that writes what the input says: the bytes before the first NUL on its output, the rest on its errors.
const std::filesystem::path& hookScript() {
    static const std::filesystem::path script = [] {
        const std::filesystem::path file = fuzz::fuzzPreferences().parent_path() / "hook.sh";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\ncat \"$0.out\"\ncat \"$0.err\" >&2\n";
        ::chmod(file.c_str(), 0700);
        return file;
    }();
    return script;
}

void write(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t width = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (width == 0 || at + width > text.size()) return false;
        for (std::size_t next = 1; next < width; ++next) {
            if ((static_cast<unsigned char>(text[at + next]) & 0xc0) != 0x80) return false;
        }
        at += width;
    }
    return true;
}

std::mutex gLinesMutex;
std::vector<std::string> gLines;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    const std::size_t split = std::min(text.find('\0'), text.size());
    write(hookScript().string() + ".out", text.substr(0, split));
    write(hookScript().string() + ".err", split < text.size() ? text.substr(split + 1) : std::string_view());
    {
        std::lock_guard lock(gLinesMutex);
        gLines.clear();
    }
    const SystemLogSink previous = setSystemLogSink([](const SystemLogRecord& record) {
        if (record.category != "HookRunner") return;
        std::lock_guard lock(gLinesMutex);
        gLines.push_back(record.message);
    });
    const HookRunner::Context context{.profileID = UUID::random(), .profileName = "Fuzz"};
    auto running = startTask(fuzz::mainLoop(), HookRunner::run(HookScript{hookScript().string(), 30, true}, context,
                                                               "/usr/bin/osascript"));
    while (!running.isFinished()) fuzz::mainLoop().runOnce(true);
    setSystemLogSink(previous);

    std::lock_guard lock(gLinesMutex);
    int successes = 0;
    int outputs = 0;
    int errors = 0;
    for (const std::string& line : gLines) {
        fuzz::require(line.size() <= kMaxLogMessageBytes, "a line of bounded length");
        fuzz::require(std::none_of(line.begin(), line.end(), [](char c) {
                          return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                      }),
                      "no control byte");
        fuzz::require(isWellFormedUtf8(line), "well-formed text");
        successes += line.starts_with("global pre-hook ok (exit=0): ");
        outputs += line.starts_with("global pre-hook stdout: ");
        errors += line.starts_with("global pre-hook stderr: ");
    }
    fuzz::require(successes == 1, "the run succeeds once");
    fuzz::require(outputs <= 1 && errors <= 1, "each output at most once");
    return 0;
}
