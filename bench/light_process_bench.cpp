// Dark and lit J(V) sweeps of the example cell (the three-layer thin film shipped in `def/`, 2.75 um)
// as whole program runs, the way a user runs them: `veldo --headless <cell>.def <script>` in the
// build's program directory, one process per sweep of 51 points from -0.2 to 0.8 V. The light is
// either the working point's spectrum through the program's optics, or a G(x) file of 900 positions
// (G = 2e21 exp(-depth / 1 um) cm^-3 s^-1 from the front contact); a run that loads the cell and
// quits gives the start-up; a QE sweep of 51 wavelengths (300 to 1100 nm) at 0 V under the AM1.5G
// bias light gives the cost of a QE point against a lit sweep point. Each case runs `runs` times
// (default 5), the cases taking turns; per case it prints the peak memory (maximum resident set)
// and the process time (user + system), fastest and median, and the points per second of the sweep
// beyond start-up (median times); last the light cases against the dark one.
//
// Run by hand: build-release/bench/light_process_bench [runs]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0.0;  // user + system
    long peakKB = 0;
    int status = -1;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

// One program run in `bin`, its output thrown away.
Run Program(const std::filesystem::path& bin, const std::string& cell, const std::string& script) {
    Run r;
    const pid_t child = fork();
    if (child < 0) return r;
    if (child == 0) {
        if (chdir(bin.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl("./veldo", "veldo", "--headless", cell.c_str(), script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return r;
    r.seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    r.peakKB = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Case {
    const char* name;
    std::string script;  // path of its script
    std::vector<Run> runs;
    double median() const {
        std::vector<double> t;
        for (const Run& r : runs) t.push_back(r.seconds);
        return Median(t);
    }
    double fastest() const {
        double f = 1e300;
        for (const Run& r : runs) f = std::min(f, r.seconds);
        return f;
    }
    double peakMB() const {
        std::vector<double> m;
        for (const Run& r : runs) m.push_back(static_cast<double>(r.peakKB) / 1024.0);
        return Median(m);
    }
    bool failed() const {
        for (const Run& r : runs)
            if (r.status != 0) return true;
        return false;
    }
};

constexpr int kPoints = 51;

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path bin = VELDO_BENCH_BIN_DIR;
    std::string cell;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(bin / "def", ec))
        if (e.path().extension() == ".def") cell = e.path().filename().string();
    if (cell.empty()) {
        std::fprintf(stderr, "light_process_bench: no example cell in %s/def\n", bin.c_str());
        return 1;
    }
    char pattern[] = "/tmp/light_process_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "light_process_bench: no scratch directory\n");
        return 1;
    }
    const std::filesystem::path dir = pattern;

    // The G(x) file: x in um, G in m^-3 s^-1, the front contact at the right (x = 2.75 um).
    const std::string gen = (dir / "front.gen").string();
    {
        std::ofstream f(gen);
        const double L = 2.75;
        const int n = 900;
        for (int j = 0; j < n; ++j) {
            const double x = L * j / (n - 1);
            f << x << ' ' << 2e27 * std::exp(-(L - x) / 1.0) << '\n';
        }
    }
    const std::string sweep =
        "action iv.startV -0.2\naction iv.stopV 0.8\naction iv.points " + std::to_string(kPoints) +
        "\naction iv.checkaction 1\naction cv.checkaction 0\naction cf.checkaction 0\naction qe.checkaction 0\n";
    const std::string quit = "set quitscript.quitveldo\n";
    auto script = [&](const char* name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    };
    const std::string qe = "action workingpoint.voltage 0\naction iv.checkaction 0\naction cv.checkaction 0\n"
                           "action cf.checkaction 0\naction qe.checkaction 1\naction qe.startlambda 300\n"
                           "action qe.stoplambda 1100\naction qe.points " +
                           std::to_string(kPoints) + "\n";
    std::vector<Case> cases = {
        {"load and quit", script("load.script", quit), {}},
        {"dark sweep", script("dark.script", sweep + "action dark\ncalculate\n" + quit), {}},
        {"lit sweep, spectrum", script("spectrum.script", sweep + "action light\ncalculate\n" + quit), {}},
        {"lit sweep, G(x) file",
         script("file.script", sweep + "action generationfile " + gen + "\naction light\ncalculate\n" + quit),
         {}},
        {"QE sweep, AM1.5G bias", script("qe.script", qe + "action light\ncalculate\n" + quit), {}},
    };
    for (int i = 0; i < runs; ++i)
        for (Case& c : cases) c.runs.push_back(Program(bin, cell, c.script));
    std::filesystem::remove_all(dir, ec);

    std::printf("%s, %d runs of each case taking turns; process time = user + system\n", cell.c_str(), runs);
    std::printf("%-22s %12s %14s %14s %12s\n", "case", "peak MB", "fastest s", "median s", "points/s");
    const double start = cases[0].median();
    for (const Case& c : cases) {
        const double beyond = c.median() - start;
        if (&c == &cases[0])
            std::printf("%-22s %12.1f %14.3f %14.3f %12s", c.name, c.peakMB(), c.fastest(), c.median(), "-");
        else
            std::printf("%-22s %12.1f %14.3f %14.3f %12.0f", c.name, c.peakMB(), c.fastest(), c.median(),
                        beyond > 0.0 ? kPoints / beyond : 0.0);
        std::printf("%s\n", c.failed() ? "  (a run failed)" : "");
    }
    const Case& dark = cases[1];
    for (std::size_t k = 2; k + 1 < cases.size(); ++k) {
        const Case& c = cases[k];
        const double speed = (dark.median() - start) / (c.median() - start);
        std::printf("%s against the dark sweep: peak memory x %.2f, points/s x %.2f\n", c.name,
                    c.peakMB() / dark.peakMB(), speed);
    }
    // A QE point (a wavelength) against a point of the lit sweep under the same spectrum; the QE
    // process also solves its working point, which counts here as part of its points.
    const Case& lit = cases[2];
    const Case& qePoints = cases.back();
    std::printf("QE point against a lit sweep point: time x %.2f (aim: at most 1.5)\n",
                (qePoints.median() - start) / (lit.median() - start));
    for (const Case& c : cases)
        if (c.failed()) return 1;
    return 0;
}
