// Times the main job: the program run headless on the example cell with the example I-V script,
// in the build's program directory, a given number of times (default 3). Prints the wall time of
// each run and its exit status.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::filesystem::path bin = VELDO_BENCH_BIN_DIR;
    std::string example;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(bin / "def", ec))
        if (e.path().extension() == ".def") example = e.path().filename().string();
    if (example.empty()) {
        std::fprintf(stderr, "main_job_bench: no example cell in %s/def\n", bin.c_str());
        return 1;
    }
    const std::string command =
        "cd '" + bin.string() + "' && ./veldo --headless '" + example + "' example-iv.script >/dev/null 2>&1";
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int raw = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("run %d: %.3f s, exit status %d\n", i + 1, seconds, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
    }
    return 0;
}
