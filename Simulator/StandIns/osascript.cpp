#include <cstdio>

// The AppleScript runner as the hook and trigger-script runners call it, with a script file's path as its one
// argument: it prints the path instead of running the script, which this machine cannot.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("osascript: usage: osascript FILE (exactly one argument)\n", stderr);
        return 1;
    }
    std::puts(argv[1]);
    return 0;
}
