// Start-up benchmark: runs programs in turn, many times, each quitting right
// after its window's first painted frame, and prints for each the median time
// from launch to exit, CPU time and peak memory, with the ratios of the
// others to the first.
//
//   dimvaro_startup RUNS WARMUP BASELINE PROGRAM...
//
// The programs alternate run by run, and their order turns every round, so
// that whatever else the machine is doing weighs on all of them alike.
#include "quitafterfirstpaint.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Declared here for posix_spawn, so that each child inherits this process's environment, including
// the variable main sets.
extern char **environ;

namespace {

struct Run
{
    double wallMs;
    double cpuMs;
    double maxRssMiB;
};

// Turns seconds and microseconds into milliseconds: 1 s and 500000 µs give 1500 ms.
double milliseconds(const timeval &t)
{
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// Starts the program with no arguments and waits for it. If it cannot start, or ends with any
// status but 0, the whole benchmark exits with status 1, so no failed run reaches the table.
// posix_spawn does not search PATH, so `program` must be a path.
Run runOnce(const std::string &program)
{
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ)) {
        std::fprintf(stderr, "cannot start %s: error %d\n", program.c_str(), error);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not exit cleanly (status %d)\n", program.c_str(), status);
        std::exit(1);
    }
    // The wall time runs from before the spawn until the child has been reaped, so it includes
    // starting the process and exiting.
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    // ru_maxrss is in KiB on Linux, so dividing by 1024 gives MiB.
    return {wall.count(), milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime),
            usage.ru_maxrss / 1024.0};
}

struct Summary
{
    double median, lowerQuartile, upperQuartile;
};

// Sorts the values and reads each fraction by interpolating between neighbours. With four values,
// the median falls at position 1.5, halfway between values[1] and values[2]. With five values, the
// lower quartile falls at position 1.
Summary summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double fraction) {
        const double position = fraction * double(values.size() - 1);
        const auto below = std::size_t(position);
        const std::size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (position - double(below)) * (values[above] - values[below]);
    };
    return {at(0.5), at(0.25), at(0.75)};
}

// `field` is a pointer to one of Run's members. The row gives each program's median and quartiles,
// then each later program's median divided by the first's.
template<typename Field>
void printRow(const char *what, const char *unit, const std::vector<std::vector<Run>> &runs,
              Field field)
{
    std::vector<Summary> summaries;
    for (const std::vector<Run> &runsOfOne : runs) {
        std::vector<double> values;
        for (const Run &run : runsOfOne)
            values.push_back(run.*field);
        summaries.push_back(summarise(std::move(values)));
    }
    std::printf("| %s |", what);
    for (const Summary &s : summaries)
        std::printf(" %.1f %s (%.1f–%.1f) |", s.median, unit, s.lowerQuartile, s.upperQuartile);
    for (std::size_t i = 1; i < summaries.size(); ++i)
        std::printf(" %.2f |", summaries[i].median / summaries[0].median);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    // At least two programs are needed: the baseline and one other.
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RUNS WARMUP BASELINE PROGRAM...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    const std::vector<std::string> programs(argv + 3, argv + argc);
    // The children inherit this variable through environ, which is what makes each one quit after
    // its first painted frame.
    setenv(dimvaro::quitAfterFirstPaintVariable, "1", 1);

    // Warm-up runs are measured but not kept.
    for (int round = 0; round < warmup; ++round) {
        for (const std::string &program : programs)
            runOnce(program);
    }
    std::vector<std::vector<Run>> runs(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            // The order turns each round. With three programs, round 0 runs 0, 1, 2 and round 1
            // runs 1, 2, 0.
            const std::size_t which = (round + k) % programs.size();
            runs[which].push_back(runOnce(programs[which]));
        }
    }

    // The part after the last slash. With no slash, npos + 1 wraps to 0 and the whole path is
    // kept.
    const auto name = [](const std::string &path) { return path.substr(path.rfind('/') + 1); };
    std::printf("| %d runs each, alternated; median (quartiles) |", rounds);
    for (const std::string &program : programs)
        std::printf(" %s |", name(program).c_str());
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf(" %s / %s |", name(programs[i]).c_str(), name(programs[0]).c_str());
    std::printf("\n| --- |");
    // After the left-aligned label come 2n − 1 right-aligned columns: n programs plus n − 1
    // ratios.
    for (std::size_t i = 1; i < 2 * programs.size(); ++i)
        std::printf(" ---: |");
    std::printf("\n");
    printRow("start-up to the first painted frame, until exit", "ms", runs, &Run::wallMs);
    printRow("CPU time, user + system", "ms", runs, &Run::cpuMs);
    printRow("peak memory (max RSS)", "MiB", runs, &Run::maxRssMiB);
    return 0;
}
