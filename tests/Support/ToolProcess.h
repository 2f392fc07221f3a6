#pragma once

#include <sys/types.h>

#include <array>
#include <functional>
#include <string_view>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// What a tool wrote, and how it ended.
struct ToolResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// A command-line tool of the build running as a child process, in this process's environment with `environment`
// added, its standard output and error on pipes. Stopped with SIGTERM, if it still runs, when this goes away.
class ToolProcess {
public:
    ToolProcess(const std::string& tool, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {});
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // What it writes until it closes both outputs; or, given `until`, until that shows in its standard output or
    // `limitMs` pass without a word. This end of the pipes is closed then. The status is not known yet.
    ToolResult readOutputs(const std::string& until = {}, int limitMs = -1);

    // Waits for it to end; its exit status, or -1 when it did not exit normally or was already waited for.
    int wait();
    // Its exit status once it has ended (-1 as for `wait`), without waiting; none while it runs.
    std::optional<int> poll();
    // Sends it SIGTERM and waits for it.
    int stop();
    // Its process, which stays its own when it starts again in place; -1 once it has been waited for.
    pid_t pid() const { return pid_; }

private:
    void closeOutputs();
    // Hands `take` what it wrote on each open output (0 its output, 1 its errors), waiting up to `limitMs` for any;
    // an output it closed is closed here too. False when nothing came in time or no output is open.
    bool readWhatIsWritten(int limitMs, const std::function<void(std::size_t, std::string_view)>& take);

    pid_t pid_ = -1;
    std::array<int, 2> outputs_{-1, -1};
};

// Runs a tool of the build to its end.
ToolResult runTool(const std::string& tool, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {});

}  // namespace vell::test
