// Starts the program and a minimal C program in turn for the dialogue of
// task 8 (input "8 3 4", output to /dev/null, no terminal), and compares
// their median wall time, median peak resident memory and the instructions
// valgrind's callgrind counts. The targets are those of a static program
// against the least static process, or of a dynamic one against the least
// dynamic process (the same C program linked against libc and libm). Ends
// with 1 when a ratio misses its target, unless asked only to report.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds;
    long peak_kib;
};

struct Targets {
    double time;
    double memory;
    double instructions;
};

const char typed[] = "8 3 4\n";

// Starts `argv` in a new session with the typed line on standard input and
// standard output on /dev/null; standard error goes to `errors_fd`.
Run run_once(const std::vector<const char*>& argv, int errors_fd) {
    int input[2];
    if (pipe(input) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    if (write(input[1], typed, sizeof typed - 1) != static_cast<ssize_t>(sizeof typed - 1)) {
        std::perror("write");
        std::exit(2);
    }
    close(input[1]);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        dup2(input[0], 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(errors_fd, 2);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(input[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end with 0\n", argv[0]);
        std::exit(2);
    }
    return {took.count(), usage.ru_maxrss};
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The instructions callgrind counts for one run of the program.
long long instructions(const char* valgrind, const char* program) {
    char log_path[] = "/tmp/zadania-bench-XXXXXX";
    const int log = mkstemp(log_path);
    run_once({valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", program, nullptr},
             log);
    std::FILE* file = fdopen(log, "r");
    std::rewind(file);
    long long count = -1;
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const char* collected = std::strstr(line, "Collected : ");
        if (collected != nullptr) {
            count = std::atoll(collected + 12);
        }
    }
    std::fclose(file);
    unlink(log_path);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: startup_bench PROGRAM MINIMAL VALGRIND [RUNS [static|dynamic [report]]]\n");
        return 2;
    }
    const char* program = argv[1];
    const char* minimal = argv[2];
    const char* valgrind = argv[3];
    const int runs = argc > 4 ? std::atoi(argv[4]) : 300;
    const bool dynamic = argc > 5 && std::strcmp(argv[5], "dynamic") == 0;
    const Targets targets = dynamic ? Targets{1.15, 1.5, 1.5} : Targets{1.15, 3.0, 2.5};
    // "report" measures without holding the program to the targets.
    const bool report_only = argc > 6 && std::strcmp(argv[6], "report") == 0;
    const int null = open("/dev/null", O_WRONLY);

    for (int i = 0; i < 30; ++i) {  // warm-up: page cache, CPU frequency
        run_once({program, nullptr}, null);
        run_once({minimal, nullptr}, null);
    }
    std::vector<double> program_seconds, minimal_seconds;
    std::vector<long> program_kib, minimal_kib;
    for (int i = 0; i < runs; ++i) {  // in turn, so that drift hits both alike
        const Run p = run_once({program, nullptr}, null);
        const Run m = run_once({minimal, nullptr}, null);
        program_seconds.push_back(p.seconds);
        program_kib.push_back(p.peak_kib);
        minimal_seconds.push_back(m.seconds);
        minimal_kib.push_back(m.peak_kib);
    }
    const double time_p = median(program_seconds), time_m = median(minimal_seconds);
    const long kib_p = median(program_kib), kib_m = median(minimal_kib);
    const long long ir_p = instructions(valgrind, program), ir_m = instructions(valgrind, minimal);

    const double time_ratio = time_p / time_m;
    const double memory_ratio = static_cast<double>(kib_p) / static_cast<double>(kib_m);
    const double instruction_ratio = static_cast<double>(ir_p) / static_cast<double>(ir_m);
    std::printf("%d runs each after 30 warm-up runs; dialogue of task 8 (8 3 4)\n", runs);
    std::printf("%-22s %14s %14s %8s %8s\n", "", "zadania", "minimal C", "ratio", "target");
    std::printf("%-22s %11.0f us %11.0f us %8.2f %8.2f\n", "wall time (median)", time_p * 1e6,
                time_m * 1e6, time_ratio, targets.time);
    std::printf("%-22s %10ld KiB %10ld KiB %8.2f %8.2f\n", "peak memory (median)", kib_p, kib_m,
                memory_ratio, targets.memory);
    std::printf("%-22s %14lld %14lld %8.2f %8.2f\n", "instructions", ir_p, ir_m, instruction_ratio,
                targets.instructions);
    const bool within = time_ratio <= targets.time && memory_ratio <= targets.memory &&
                        instruction_ratio <= targets.instructions;
    if (report_only) {
        std::printf("%s (reported, not held to the targets)\n",
                    within ? "all within target" : "outside target");
        return 0;
    }
    std::printf("%s\n", within ? "all within target" : "OUTSIDE TARGET");
    return within ? 0 : 1;
}
