// A stand-in for a command-line tool in tests, run under the tool's name through a symbolic link. It appends its
// arguments, one line each followed by an empty line, to "<its path>.calls", then acts as "<its path>.behaviour"
// says, one instruction a line: "out TEXT" and "err TEXT" write TEXT and a newline, "out-bytes N" and
// "err-bytes N" write N bytes, "exit N" ends with status N, "signal N" raises signal N. Without a file it exits 0.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void writeBytes(std::FILE* stream, long count) {
    const std::string block(4096, 'x');
    while (count > 0) {
        const long chunk = std::min<long>(count, static_cast<long>(block.size()));
        std::fwrite(block.data(), 1, static_cast<std::size_t>(chunk), stream);
        count -= chunk;
    }
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = argv[0];
    {
        std::ofstream calls(self + ".calls", std::ios::app);
        for (int index = 1; index < argc; ++index) calls << argv[index] << '\n';
        calls << '\n';
    }
    std::ifstream behaviour(self + ".behaviour");
    for (std::string line; std::getline(behaviour, line);) {
        std::istringstream words(line);
        std::string instruction;
        words >> instruction;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (instruction == "out") std::printf("%s\n", rest.c_str());
        if (instruction == "err") std::fprintf(stderr, "%s\n", rest.c_str());
        if (instruction == "out-bytes") writeBytes(stdout, std::stol(rest));
        if (instruction == "err-bytes") writeBytes(stderr, std::stol(rest));
        if (instruction == "exit") return std::stoi(rest);
        if (instruction == "signal") {
            std::fflush(nullptr);
            std::signal(std::stoi(rest), SIG_DFL);
            std::raise(std::stoi(rest));
        }
    }
    return 0;
}
