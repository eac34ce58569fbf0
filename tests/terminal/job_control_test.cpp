// The key wait and job control: stops during the wait, a background job,
// and runs that are not at the terminal's front and cannot be brought there.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using stopped_wait = OnATerminal<testing::Test>;
using background_job = OnATerminal<testing::Test>;
using key_wait = OnATerminal<testing::Test>;

// A stop from outside during the wait (kill -TSTP, or job control's SIGTTIN
// or SIGTTOU): the terminal is put back while the program is stopped; `fg`
// continues it, and one key, unechoed and without Enter, ends the wait.
class stop_signal : public OnATerminalWith<int> {};

TEST_P(stop_signal, restores_while_stopped_then_waits_on) {
    Start start = piped("1\n2\n3\n");
    start.job = Start::Job::foreground;
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    const std::string before_key = run.screen();
    EXPECT_EQ(before_key, task_1_on_screen);
    run.send_signal(GetParam());
    ASSERT_EQ(run.wait_for_stop(), GetParam());
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before())) << "while stopped";
    run.foreground();
    ASSERT_TRUE(run.wait_for_key_wait());
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end()));
    EXPECT_EQ(run.screen(), before_key);  // nothing echoed
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

INSTANTIATE_TEST_SUITE_P(, stop_signal, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU), signal_name);

// A second stop in the same wait is taken as the first: the terminal is put
// back again while the program is stopped.
TEST_F(stopped_wait, twice_in_one_wait) {
    Start start = piped("16\n");
    start.job = Start::Job::foreground;
    TerminalRun run(start);
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(run.wait_for_key_wait()) << "round " << round;
        run.send_signal(SIGTSTP);
        ASSERT_EQ(run.wait_for_stop(), SIGTSTP) << "round " << round;
        EXPECT_TRUE(same_settings(run.settings(), run.settings_before())) << "round " << round;
        run.foreground();
    }
    ASSERT_TRUE(run.wait_for_key_wait());
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end()));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// Settings changed while the program is stopped (`stty erase ^H`) are the
// terminal's own from then on: the wait goes on from them and puts them back.
TEST_F(stopped_wait, takes_the_settings_afresh_when_continued) {
    Start start = piped("16\n");
    start.job = Start::Job::foreground;
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGTSTP);
    ASSERT_EQ(run.wait_for_stop(), SIGTSTP);
    termios changed = run.settings();
    changed.c_cc[VERASE] = 0x08;
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    run.change_settings(changed);
    run.foreground();
    ASSERT_TRUE(run.wait_for_change_from(changed));
    const termios waiting = run.settings();
    EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO | ECHOCTL), 0u);
    EXPECT_EQ(waiting.c_cc[VERASE], 0x08);
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end()));
    EXPECT_TRUE(same_settings(run.settings(), changed));
}

// `echo 16 | zadania &` from a job-control shell: job control stops the job
// when it would change the terminal, before anything is changed; `fg`
// continues it, and it waits for one key like a foreground run.
TEST_F(background_job, stops_then_waits_for_a_key_in_the_foreground) {
    Start start = piped("16\n");
    start.job = Start::Job::background;
    TerminalRun run(start);
    ASSERT_EQ(run.wait_for_stop(), SIGTTOU);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before())) << "while stopped";
    const std::string before_key =
        run.wait_for_screen("Podaj numer zadania: \r\nWirmek ma 575, a Lirsa 744");
    EXPECT_EQ(before_key, "Podaj numer zadania: \r\nWirmek ma 575, a Lirsa 744");
    run.foreground();
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 100ms));
    EXPECT_EQ(run.screen(), before_key);
    EXPECT_EQ(run.left_for_the_shell(), "");
}

// A run that is not the dialogue at the terminal's front and cannot be
// brought there by job control leaves the terminal to the shell: it ends
// after its last write, without changing the settings or taking what was
// typed for the shell.
class not_in_front : public OnATerminalWith<Start::Job> {};

TEST_P(not_in_front, ends_and_leaves_the_terminal_alone) {
    Start start = piped("16\n");
    start.job = GetParam();
    start.typed_ahead = "ls";
    TerminalRun run(start);
    EXPECT_TRUE(ends_without_a_wait(run));
    // The terminal itself echoes what was typed for the shell.
    EXPECT_EQ(run.screen(), "lsPodaj numer zadania: \r\nWirmek ma 575, a Lirsa 744");
    EXPECT_EQ(run.left_for_the_shell(), "ls");
}

INSTANTIATE_TEST_SUITE_P(, not_in_front,
                         testing::Values(Start::Job::background_ignoring_tty_signals,
                                         Start::Job::asynchronous_without_job_control,
                                         Start::Job::orphaned_background),
                         [](const testing::TestParamInfo<Start::Job>& param_info) {
                             switch (param_info.param) {
                                 case Start::Job::background_ignoring_tty_signals:
                                     return "background_ignoring_tty_signals";
                                 case Start::Job::asynchronous_without_job_control:
                                     return "asynchronous_without_job_control";
                                 default:
                                     return "orphaned_background";
                             }
                         });

// A background job that reads its numbers from the terminal with SIGTTIN
// ignored (`(trap '' TTIN; zadania) &`) cannot read them: the read fails
// with EIO. That is no end of input: the run fails with 1 and says why,
// after the task prompt alone, and leaves the terminal as it was.
TEST_F(background_job, reading_the_terminal_with_sigttin_ignored_fails) {
    Start start;
    start.input = Start::Input::terminal;
    start.job = Start::Job::background_ignoring_tty_signals;
    TerminalRun run(start);
    const int status = run.wait_for_end();
    EXPECT_TRUE(exited_with(1, status));
    EXPECT_EQ(run.screen(), "Podaj numer zadania: \r\nzadania: read error: Input/output error\r\n");
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// The shell takes the terminal back from the waiting program without
// stopping it (as when it puts another job in front): the program, now in
// the background, cannot read its key (the read fails with EIO). The wait
// ends, and the terminal's settings are put back.
TEST_F(key_wait, ends_when_the_terminal_is_taken_back) {
    Start start = piped("16\n");
    start.job = Start::Job::foreground;
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.take_terminal_back();
    const auto deadline = Clock::now() + 2s;
    while (run.foreground_group() == run.program() && Clock::now() < deadline) {
    }
    ASSERT_NE(run.foreground_group(), run.program()) << "the shell did not take the terminal";
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end(1s)));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// In the foreground, a run with SIGTTIN and SIGTTOU ignored (a script's
// `trap '' TTIN TTOU`) waits for its key like any other.
TEST_F(key_wait, in_the_foreground_with_tty_signals_ignored) {
    Start start = piped("16\n");
    start.ignored = {SIGTTIN, SIGTTOU};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 100ms));
}

// Why the program cannot be started in a PID namespace of its own here
// (no unshare, or user namespaces refused), or "".
std::string no_pid_namespace() {
    if (runs_under_a_launcher()) {
        return "a launcher (qemu, valgrind) starts the program";
    }
    const ChildOutcome probe = run_child({"unshare", "-U", "-r", "-p", "-f", "true"}, {});
    return probe.exit_status == 0 ? "" : "unshare -U -r -p -f true: " + how_it_ended(probe);
}

// In a PID namespace of its own (a container's, `unshare -p`), the
// terminal's foreground group is outside it and reads as 0: the terminal is
// still the program's own, in front, and the key is waited for.
TEST_F(key_wait, in_a_pid_namespace_of_its_own) {
    const std::string reason = no_pid_namespace();
    if (!reason.empty()) {
        GTEST_SKIP() << "no PID namespace: " << reason;
    }
    Start start = piped("16\n");
    start.launched_by = {"unshare", "-U", "-r", "-p", "-f"};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 100ms));
}

}  // namespace
