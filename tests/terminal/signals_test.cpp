// Signals and hang-ups: Ctrl-C during a read, every signal that ends a
// program during the wait, a hang-up, and signals ignored at start.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using wait = OnATerminal<testing::Test>;
using read = OnATerminal<testing::Test>;

TEST_F(wait, hang_up_ends_it_by_sighup) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.hang_up();
    const int status = run.wait_for_end(1s);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

// Under nohup the hang-up brings no signal: the terminal's end ends the wait.
TEST_F(wait, hang_up_under_nohup_ends_it) {
    Start start = piped("16\n");
    start.ignored = {SIGHUP};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.hang_up();
    expect_clean_exit(run.wait_for_end(1s));
}

// Ctrl-C while the program waits for a number interrupts it, as in any program.
TEST_F(read, ctrl_c_interrupts_it) {
    Start start;
    start.input = Start::Input::terminal;
    TerminalRun run(start);
    EXPECT_EQ(run.wait_for_screen("Podaj numer zadania: \r\n"), "Podaj numer zadania: \r\n");
    run.type("\x03");
    const int status = run.wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

class ending_signal : public OnATerminalWith<int> {};

TEST_P(ending_signal, restores_then_ends_by_it) {
    const int sent = GetParam();
    const bool emulator_takes_it =
        sent == SIGSEGV || sent == SIGBUS || sent == SIGFPE || sent == SIGILL || sent >= SIGRTMIN;
    if (program_command().size() > 1 && emulator_takes_it) {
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
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam());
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
TEST_F(wait, drops_what_is_pending_at_a_signal) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGSTOP);
    std::this_thread::sleep_for(50ms);
    run.type("xyz");
    run.send_signal(SIGTERM);
    run.send_signal(SIGCONT);
    const int status = run.wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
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
    expect_waiting_until_a_key(run, 300ms);
}

INSTANTIATE_TEST_SUITE_P(, ignored_signal, testing::Values(SIGINT, SIGHUP), signal_name);

}  // namespace
