/*
 * Builds the starts that terminal tests use and turns a finished run's wait status into a test
 * result with a readable message. The checks of single statuses share end_described for their
 * failures, while the two checks of whole runs drive a TerminalRun to its end and also compare the
 * terminal's settings with those from before the run.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "child_process.h"
#include "terminal_child.h"
#include "terminal_run.h"

// The starts, the checks of a run's end and the names of signals that the
// terminal tests share (terminal_run.h).

using namespace std::chrono_literals;

// The start is taken by value, so the caller's own stays without the fault; the settings are added
// after those it already has.
Start with_fault(Start start, const std::string& fault) {
    for (const std::string& setting : fault_environment(fault)) {
        start.environment.push_back(setting);
    }
    return start;
}

// Tries to create a ruleset without applying it, so the test process itself stays unrestricted. An
// empty string means that Landlock is available, otherwise the text is the reason why not.
std::string no_sandbox() {
    const int ruleset = no_writing_ruleset();
    if (ruleset < 0) {
        return std::string("Landlock: ") + std::strerror(errno);
    }
    close(ruleset);
    return "";
}

std::string no_fault_injection() {
    return runs_under_a_launcher() ? "the program runs under a launcher (qemu, valgrind)" : "";
}

Start piped(const std::string& typed) {
    Start start;
    start.typed = typed;
    return start;
}

Start with_input_closed() {
    Start start;
    start.input = Start::Input::closed;
    return start;
}

// Takes a raw status from waitpid, not an exit code: 256 reads as an exit with status 1, and 15 as
// an end by SIGTERM.
std::string end_described(int status) {
    if (WIFEXITED(status)) {
        return "it exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "it was ended by SIG" + name_of(WTERMSIG(status)) +
               (WCOREDUMP(status) ? ", with a core dump" : "");
    }
    return "its status was " + std::to_string(status);
}

testing::AssertionResult exited_with(int exit_status, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == exit_status) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "expected an exit with status " << exit_status << "; " << end_described(status);
}

testing::AssertionResult exited_cleanly(int status) {
    return exited_with(0, status);
}

testing::AssertionResult ended_by(int signal_number, int status) {
    if (WIFSIGNALED(status) && WTERMSIG(status) == signal_number) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "expected an end by SIG" << name_of(signal_number) << "; " << end_described(status);
}

// The run must outlast the pause, then end with status 0 after one key, with the settings
// restored. The order matters: only a run seen alive before the key shows that it was the key that
// ended the wait.
testing::AssertionResult waits_until_a_key(TerminalRun& run, std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
    if (!run.still_running()) {
        return testing::AssertionFailure()
               << "the wait ended without a key after less than " << pause.count()
               << " ms: " << end_described(run.wait_for_end());
    }
    run.type("k");
    const int status = run.wait_for_end();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return testing::AssertionFailure() << "after the key " << end_described(status);
    }
    if (!same_settings(run.settings(), run.settings_before())) {
        return testing::AssertionFailure() << "the terminal's settings were not put back";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ends_without_a_wait(TerminalRun& run) {
    // Comparing the settings only after the end would miss a change that had been put back by
    // then, so they are watched during the run first.
    if (run.settings_change_before_the_end(2s)) {
        // The run is brought to its end even though the check has already failed.
        run.wait_for_end();
        return testing::AssertionFailure() << "the terminal's settings changed during the run";
    }
    const int status = run.wait_for_end(100ms);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return testing::AssertionFailure()
               << "expected a clean end at once; " << end_described(status);
    }
    if (!same_settings(run.settings(), run.settings_before())) {
        return testing::AssertionFailure() << "the terminal's settings are not as before";
    }
    return testing::AssertionSuccess();
}

// sigabbrev_np gives the name without its SIG, such as "TERM" for 15, and null for numbers it has
// no name for, such as the real-time signals; 34 then becomes "RT34".
std::string name_of(int signal_number) {
    const char* name = sigabbrev_np(signal_number);
    return name != nullptr ? name : "RT" + std::to_string(signal_number);
}

std::string signal_name(const testing::TestParamInfo<int>& param_info) {
    return name_of(param_info.param);
}
