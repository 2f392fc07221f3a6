/*
 * Launches real shells and checks the exit statuses, process groups, pipes and launch errors that
 * the hook process type reports. The usual order is to read the pipe to its end, wait until the
 * child has ended without reaping it, and then poll for the status. The poll does the reaping and
 * keeps the answer for later calls. Because the children are real, the waits run in real time.
 */
#include "Vell/Automation/HookProcess.h"
#include "tests/Vell/Automation/Support/ScriptFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <system_error>
#include <thread>

namespace vell::test {
namespace {

using Process = HookRunner::HookProcess;

// What the child wrote into the pipe: everything, once every holder of its writing end has closed it, or the first
// `atMost` bytes.
std::string readToEnd(OwnedFd& readEnd, std::size_t atMost = SIZE_MAX) {
    std::string text;
    char buffer[4096];
    // Asks for no more than is still wanted: with a limit of 8 and 4 bytes read, the next read
    // takes at most 4. Later bytes stay in the pipe for another call, and a child that lives on
    // does not block this one.
    for (ssize_t count; text.size() < atMost && (count = ::read(readEnd.get(), buffer, std::min(sizeof buffer, atMost - text.size()))) != 0;) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// Launches /bin/sh -c `command`, closes this process's copy of the writing end and reads the pipe to its end.
struct LaunchedShell {
    explicit LaunchedShell(const std::string& command)
        : process(Process::launch("/bin/sh", {"-c", command}, currentProcessEnvironment(), pipe)) {
        // A pipe reports its end only when no writing end is open, so a copy kept here would make
        // output() wait forever.
        pipe.writeEnd.reset();
    }
    std::string output(std::size_t atMost = SIZE_MAX) { return readToEnd(pipe.readEnd, atMost); }
    // Blocks until the child is a zombie, without reaping it.
    void awaitEnd() const { EXPECT_TRUE(waitInRealTime([&] { return childHasEnded(process->processIdentifier()); })); }

    // Must stay above the process: members are initialised in the order of their declaration, and
    // the launch already uses the pipe.
    Pipe pipe = Pipe::make();
    std::shared_ptr<Process> process;
};

TEST(HookProcessTest, ReportsTheExitCodeOrOneHundredTwentyEightPlusTheSignalOnceAndForAll) {
    const struct {
        const char* command;
        // Signal 9 gives 128 + 9 = 137 and SIGSEGV, number 11, gives 139.
        int status;
    } cases[] = {{"echo out; echo err >&2; exit 0", 0}, {"exit 255", 255}, {"kill -9 $$", 137}, {"kill -SEGV $$", 139}};
    for (const auto& testCase : cases) {
        LaunchedShell shell(testCase.command);
        shell.output();
        // The pipe can end a moment before the child does, and a poll in that gap would answer
        // that it is still running.
        shell.awaitEnd();
        EXPECT_EQ(shell.process->pollCompletedStatus(), testCase.status) << testCase.command;
        // Reaped already: a second wait would fail, so only the stored value can answer this.
        EXPECT_EQ(shell.process->pollCompletedStatus(), testCase.status) << testCase.command;
    }
}

TEST(HookProcessTest, SendsBothOutputsIntoThePipeAndLeadsAGroupOfItsOwn) {
    // With exec the sleep takes over the shell's process id and holds the pipe open until it is
    // killed.
    LaunchedShell shell("echo out; echo err >&2; exec sleep 1000");
    EXPECT_EQ(::getpgid(shell.process->processIdentifier()), shell.process->processIdentifier());
    EXPECT_NE(::getpgid(shell.process->processIdentifier()), ::getpgrp());
    // Exactly the 8 bytes of both lines. Reading to the end would block for as long as the sleep
    // lives.
    EXPECT_EQ(shell.output(8), "out\nerr\n");
    EXPECT_EQ(shell.process->pollCompletedStatus(), std::nullopt) << "still running";
    ::kill(-shell.process->processIdentifier(), SIGKILL);
    // The signal went to the negative id, that is to the whole group. Coming to the pipe's end
    // here shows that no writer is left.
    EXPECT_EQ(shell.output(), "");
    shell.awaitEnd();
    EXPECT_EQ(shell.process->pollCompletedStatus(), 137);
}

TEST(HookProcessTest, ThreadsAskingAtOnceAllSeeTheOneStatusOfTheOneReap) {
    LaunchedShell shell("exit 7");
    shell.output();
    // Sized before the threads start and not resized afterwards, so each thread writes an element
    // of its own without a lock.
    std::vector<std::optional<int>> answers(4);
    std::vector<std::thread> askers;
    for (auto& answer : answers) {
        askers.emplace_back([&] {
            while (!(answer = shell.process->pollCompletedStatus())) std::this_thread::yield();
        });
    }
    for (auto& asker : askers) asker.join();
    for (const auto& answer : answers) EXPECT_EQ(answer, 7);
}

TEST(HookProcessTest, AChildWhoseGroupIsGoneUnwaitedReportsMinusOne) {
    // A process that is not this one's child cannot be waited for.
    Process stranger(::getppid());
    EXPECT_EQ(stranger.pollCompletedStatus(), -1);
    EXPECT_EQ(stranger.pollCompletedStatus(), -1);
}

TEST(HookProcessTest, LaunchFailuresArePosixErrorsOfTheFailingCall) {
    ScriptFolder scripts;
    // Each failure must come out of launch() as an exception, not as a child that exits with an
    // error. A file without the executable bit gives EACCES, and a relative path gives EINVAL.
    const struct {
        std::filesystem::path program;
        int code;
    } cases[] = {
        {scripts.folder.path() / "missing", ENOENT},
        {scripts.script("plain", "exit 0", false), EACCES},
        {"bin/sh", EINVAL},
    };
    for (const auto& testCase : cases) {
        Pipe pipe = Pipe::make();
        try {
            Process::launch(testCase.program, {}, {}, pipe);
            ADD_FAILURE() << testCase.program << " launched";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::error_code(testCase.code, std::generic_category())) << testCase.program;
        }
    }
}

TEST(HookProcessTest, AWritingEndThatIsAlreadyStandardOutputStaysOpenInTheChild) {
    Pipe made = Pipe::make();
    // Kept so that the test's own output can be put back. Until then, whatever this process prints
    // goes into the pipe.
    const int savedOutput = ::dup(STDOUT_FILENO);
    ::dup2(made.writeEnd.get(), STDOUT_FILENO);
    // The writing end now has the very number that the child's output needs, so closing it after
    // redirecting would leave the child without output.
    Pipe pipe{std::move(made.readEnd), OwnedFd(STDOUT_FILENO)};
    const auto process = Process::launch("/bin/sh", {"-c", "echo out; echo err >&2"}, {}, pipe);
    ::dup2(savedOutput, STDOUT_FILENO);
    ::close(savedOutput);
    // Descriptor 1 is the test's own output again, so ownership is given up without closing it.
    pipe.writeEnd.release();
    // The last writing end in this process. While it is open, the read below cannot reach the end.
    made.writeEnd.reset();
    EXPECT_EQ(readToEnd(pipe.readEnd), "out\nerr\n");
    EXPECT_TRUE(waitInRealTime([&] { return childHasEnded(process->processIdentifier()); }));
    EXPECT_EQ(process->pollCompletedStatus(), 0);
}

}  // namespace
}  // namespace vell::test
