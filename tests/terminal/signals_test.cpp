// Signals and hang-ups: Ctrl-C during a read, every signal that ends a
// program during the wait (after every task), a hang-up, the signals that
// end nothing, and signals ignored or blocked at start.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "frontend/catalogue.h"
#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using key_wait = OnATerminal<testing::Test>;
using number_read = OnATerminal<testing::Test>;

TEST_F(key_wait, hang_up_ends_it_by_sighup) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.hang_up();
    const int status = run.wait_for_end(1s);
    EXPECT_TRUE(ended_by(SIGHUP, status));
}

// Under nohup the hang-up brings no signal: the terminal's end ends the wait.
TEST_F(key_wait, hang_up_under_nohup_ends_it) {
    Start start = piped("16\n");
    start.ignored = {SIGHUP};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.hang_up();
    EXPECT_TRUE(exited_cleanly(run.wait_for_end(1s)));
}

// Ctrl-C while the program waits for a number interrupts it, as in any program.
TEST_F(number_read, ctrl_c_interrupts_it) {
    Start start;
    start.input = Start::Input::terminal;
    TerminalRun run(start);
    EXPECT_EQ(run.wait_for_screen("Podaj numer zadania: \r\n"), "Podaj numer zadania: \r\n");
    run.type("\x03");
    const int status = run.wait_for_end();
    EXPECT_TRUE(ended_by(SIGINT, status));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

class ending_signal : public OnATerminalWith<int> {};

TEST_P(ending_signal, restores_then_ends_by_it) {
    const int sent = GetParam();
    const bool emulator_takes_it =
        sent == SIGSEGV || sent == SIGBUS || sent == SIGFPE || sent == SIGILL || sent >= SIGRTMIN;
    if (runs_under_a_launcher() && emulator_takes_it) {
        GTEST_SKIP() << "the program runs under a launcher (qemu-user), which takes "
                     << name_of(sent) << " for itself";
    }
#ifdef __SANITIZE_ADDRESS__
    if (sent == SIGSEGV || sent == SIGBUS || sent == SIGFPE) {
        GTEST_SKIP() << "in this sanitized build AddressSanitizer takes " << name_of(sent)
                     << " for itself and ends the program with its report";
    }
#endif
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(GetParam());
    const int status = run.wait_for_end();
    EXPECT_TRUE(ended_by(GetParam(), status));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

INSTANTIATE_TEST_SUITE_P(, ending_signal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGABRT, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ,
                                         SIGPIPE, SIGIO, SIGPWR, SIGSYS, SIGTRAP, SIGSTKFLT,
                                         SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGRTMIN, SIGRTMAX),
                         signal_name);

// Bytes that wait on the terminal when a signal ends the run are dropped, as
// they are after a key: the shell does not get them.
TEST_F(key_wait, drops_what_is_pending_at_a_signal) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGSTOP);
    std::this_thread::sleep_for(50ms);
    run.type("xyz");
    run.send_signal(SIGTERM);
    run.send_signal(SIGCONT);
    const int status = run.wait_for_end();
    EXPECT_TRUE(ended_by(SIGTERM, status));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

// A signal ignored when the program started (nohup, a script's trap '' INT)
// stays ignored during the wait: the program goes on waiting for its key.
class ignored_signal : public OnATerminalWith<int> {};

TEST_P(ignored_signal, stays_ignored) {
    Start start = piped("16\n");
    start.ignored = {GetParam()};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(GetParam());
    EXPECT_TRUE(waits_until_a_key(run, 300ms));
}

INSTANTIATE_TEST_SUITE_P(, ignored_signal, testing::Values(SIGINT, SIGHUP), signal_name);

// A signal blocked when the program started stays blocked during the wait:
// it stays pending, and the program goes on waiting for its key.
TEST_F(key_wait, a_signal_blocked_at_start_stays_pending) {
    Start start = piped("16\n");
    start.blocked = {SIGUSR1};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGUSR1);
    EXPECT_TRUE(waits_until_a_key(run, 300ms));
}

// The signals whose default is to do nothing (a child that ends, urgent
// socket data, a continue without a stop, a new window size) do nothing to
// the wait either.
class not_ending_signal : public OnATerminalWith<int> {};

TEST_P(not_ending_signal, leaves_the_wait_going) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(GetParam());
    EXPECT_TRUE(waits_until_a_key(run, 300ms));
}

INSTANTIATE_TEST_SUITE_P(, not_ending_signal, testing::Values(SIGCHLD, SIGURG, SIGCONT, SIGWINCH),
                         signal_name);

// The window resized during the wait: the terminal sends SIGWINCH itself.
TEST_F(key_wait, goes_on_when_the_window_is_resized) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.resize(24, 40);
    run.resize(50, 132);
    EXPECT_TRUE(waits_until_a_key(run, 300ms));
}

// Started by a shell that leaves it a child (`sh -c 'sleep 0.2 & exec
// zadania'`): the child's end brings SIGCHLD during the wait.
TEST_F(key_wait, goes_on_when_an_inherited_child_ends) {
    Start start = piped("16\n");
    start.sh_first = "sleep 0.2 &";
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 600ms));
}

// The wait after every task of the catalogue and after each way of ending
// without one: an ending signal puts the terminal back before it ends the
// program, and a key ends it cleanly.
struct RunCase {
    std::string name;
    std::string typed;
};

void PrintTo(const RunCase& run_case, std::ostream* report) {
    *report << run_case.name;
}

std::vector<RunCase> every_way_to_the_wait() {
    std::vector<RunCase> cases;
    for (const frontend::Task& task : frontend::catalogue) {
        std::string typed = std::to_string(task.number) + "\n";
        for (int value = 1; value <= task.values_asked; ++value) {
            typed += std::to_string(value) + "\n";
        }
        cases.push_back({"task_" + std::to_string(task.number), typed});
    }
    cases.push_back({"no_such_task", "15\n"});
    cases.push_back({"empty_input", ""});
    cases.push_back({"a_word", "abc\n"});
    return cases;
}

class after_every_task : public OnATerminalWith<RunCase> {};

TEST_P(after_every_task, a_key_ends_the_wait) {
    TerminalRun run(piped(GetParam().typed));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end()));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

TEST_P(after_every_task, sigterm_restores_then_ends_it) {
    TerminalRun run(piped(GetParam().typed));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGTERM);
    const int status = run.wait_for_end();
    EXPECT_TRUE(ended_by(SIGTERM, status));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

INSTANTIATE_TEST_SUITE_P(, after_every_task, testing::ValuesIn(every_way_to_the_wait()),
                         [](const testing::TestParamInfo<RunCase>& param_info) {
                             return param_info.param.name;
                         });

}  // namespace
