// The program under test as the tests start it: its command (the built
// program, or ZADANIA_COMMAND with a launcher such as qemu or Wine), started
// again where the launcher failed to start it, and the faults preloaded
// into it (child_process.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "child_process.h"
#include "scratch.h"

// A launcher failure is recognised by exit status 1 with nothing on either output, so a program
// that wrote anything before failing is not started again. Without a launcher this is false, and
// the first start stands.
bool launcher_failed_to_start(const ChildOutcome& outcome) {
    return runs_under_a_launcher() && outcome.exit_status == 1 && outcome.written.empty() &&
           outcome.errors.empty();
}

namespace {

constexpr int most_starts = 3;

void report_a_failed_start(int attempt) {
    std::fprintf(stderr, "harness: the launcher failed to start the program (start %d); again\n",
                 attempt);
}

}  // namespace

ChildOutcome run_child(const std::vector<std::string>& command, const ChildOptions& options) {
    for (int attempt = 1;; ++attempt) {
        PipedRun run(command, options);
        run.type(options.typed);
        const ChildOutcome outcome = run.finish();
        // The third start's outcome is returned whatever it is, so a launcher that keeps failing
        // shows up in the test.
        if (attempt == most_starts || !launcher_failed_to_start(outcome)) {
            return outcome;
        }
        report_a_failed_start(attempt);
    }
}

std::unique_ptr<PipedRun> start_program(const ChildOptions& options) {
    for (int attempt = 1;; ++attempt) {
        auto run = std::make_unique<PipedRun>(program_command(), options);
        // One byte of output proves that the launcher worked, and the run is returned still going.
        // Only when nothing came by the deadline is the run finished and its outcome judged; the
        // third start is returned without either check.
        if (attempt == most_starts || !run->read_until_size(1, options.deadline).empty() ||
            !launcher_failed_to_start(run->finish())) {
            return run;
        }
        report_a_failed_start(attempt);
    }
}

namespace {

std::string fault_log_path() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    // Names of parameterized tests hold slashes, which would stand for folders in the path:
    // "Keys/Wait.Ends/0" becomes "Keys_Wait.Ends_0".
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    return scratch_path("faults_" + name);
}

}  // namespace

std::vector<std::string> fault_environment(const std::string& fault) {
    // The faults library appends to its log, so lines left by an earlier run would count as this
    // run's faults.
    unlink(fault_log_path().c_str());
    return {std::string("LD_PRELOAD=") + SYSCALL_FAULTS_LIBRARY, "ZADANIA_FAULT=" + fault,
            "ZADANIA_FAULT_LOG=" + fault_log_path(),
            // A sanitized program wants its runtime first among the libraries.
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

std::string faults_made() {
    // When no fault was made there is no log, and the result is empty.
    std::ifstream log(fault_log_path());
    std::string made((std::istreambuf_iterator<char>(log)), {});
    unlink(fault_log_path().c_str());
    return made;
}

std::vector<std::string> program_command() {
    const char* command = std::getenv("ZADANIA_COMMAND");
    // The command is split at white space with no quoting, so "qemu-arm ./program" gives two words
    // and a path with a space would be split.
    std::istringstream words(command != nullptr ? command : ZADANIA_BINARY);
    std::vector<std::string> argv;
    for (std::string word; words >> word;) {
        argv.push_back(word);
    }
    return argv;
}

ChildOutcome run_program(const ChildOptions& options) {
    return run_child(program_command(), options);
}

ChildOutcome run_program(const std::string& typed) {
    ChildOptions options;
    options.typed = typed;
    return run_program(options);
}

bool runs_under_a_launcher() {
    // A first word before the program is the launcher.
    return program_command().size() > 1;
}
