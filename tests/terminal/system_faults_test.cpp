// The key wait where the system gives what it gives only now and then: a
// poll or a read interrupted, a terminal reported readable too soon, a
// signal that comes and goes between poll and read, no descriptor left for
// the signals. The rare ones are made by syscall_faults, preloaded.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "child_process.h"
#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;

template <typename Base>
class WithFaults : public OnATerminal<Base> {
  protected:
    void SetUp() override {
        OnATerminal<Base>::SetUp();
        const std::string reason = no_fault_injection();
        if (!reason.empty()) {
            GTEST_SKIP() << "no fault injection: " << reason;
        }
    }
};

struct FaultCase {
    const char* fault;
    const char* made;  // as the log shows it
};

void PrintTo(const FaultCase& fault_case, std::ostream* report) {
    *report << fault_case.fault;
}

// Each of them is taken as nothing at all: the wait goes on, and a key ends it.
class fault : public WithFaults<testing::TestWithParam<FaultCase>> {};

TEST_P(fault, leaves_the_wait_going) {
    TerminalRun run(with_fault(piped("16\n"), GetParam().fault));
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 300ms));
    EXPECT_EQ(faults_made(), GetParam().made);
}

INSTANTIATE_TEST_SUITE_P(
    , fault,
    testing::Values(FaultCase{"poll_interrupted", "poll_interrupted\n"},
                    FaultCase{"terminal_ready_too_soon", "terminal_ready_too_soon\n"},
                    FaultCase{"read_interrupted", "terminal_ready_too_soon\nread_interrupted\n"}),
    [](const testing::TestParamInfo<FaultCase>& param_info) {
        return std::string(param_info.param.fault);
    });

using between_poll_and_read = WithFaults<testing::Test>;

// `kill -TSTP` and at once `kill -CONT` (as a shell may send them): poll
// sees the stop, but the continue discards it before the program reads it.
// Nothing is left to read, and the wait goes on. (The continue comes while
// the program is held after its poll has returned.)
TEST_F(between_poll_and_read, a_stop_undone_leaves_the_wait_going) {
    TerminalRun run(with_fault(piped("16\n"), "pause_after_poll=400"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGTSTP);
    std::this_thread::sleep_for(150ms);
    run.send_signal(SIGCONT);
    EXPECT_TRUE(waits_until_a_key(run, 600ms));
    EXPECT_NE(faults_made().find("pause_after_poll"), std::string::npos);
}

// A signal that ends the program, arriving while the key is read: it ends
// the program after the terminal is put back.
TEST_F(between_poll_and_read, an_ending_signal_after_the_key_still_restores) {
    TerminalRun run(with_fault(piped("16\n"), "pause_after_poll=300"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.type("k");
    std::this_thread::sleep_for(100ms);
    run.send_signal(SIGTERM);
    const int status = run.wait_for_end();
    EXPECT_TRUE(ended_by(SIGTERM, status));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_NE(faults_made().find("pause_after_poll"), std::string::npos);
}

// A key typed while the window is being resized: the resize's SIGWINCH
// and the key reach the program together (it is held after the poll that
// the resize might have woken). The key still ends the wait: a resize
// changes nothing on the terminal that would drop what was typed.
TEST_F(between_poll_and_read, a_key_typed_during_a_resize_ends_the_wait) {
    TerminalRun run(with_fault(piped("16\n"), "pause_after_poll=400"));
    ASSERT_TRUE(run.wait_for_key_wait());
    run.resize(30, 100);
    std::this_thread::sleep_for(100ms);
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end(3s)));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_NE(faults_made().find("pause_after_poll"), std::string::npos);
}

// A stop and a key reaching one poll: a signal that ends nothing (SIGINT,
// ignored at start) wakes the wait and holds it; meanwhile a key is typed
// and SIGTSTP is sent, so the next poll sees both. The program stops (its
// restore drops the key) and, continued in the foreground, waits again:
// looking at the terminal with that poll's stale answer would leave it
// blocked in a read, deaf to a SIGTERM, which must end it at once.
TEST_F(between_poll_and_read, a_stop_with_a_key_waits_afresh_when_continued) {
    Start start = with_fault(piped("16\n"), "pause_after_poll=500");
    start.job = Start::Job::foreground;
    start.ignored = {SIGINT};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGINT);
    std::this_thread::sleep_for(100ms);
    run.type("x");
    run.send_signal(SIGTSTP);
    ASSERT_EQ(run.wait_for_stop(), SIGTSTP);
    run.foreground();
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(SIGTERM);
    const int status = run.wait_for_end(3s);
    EXPECT_TRUE(ended_by(SIGTERM, status));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

using key_wait = OnATerminal<testing::Test>;

// With no descriptor left for the signals (an open-file limit of 4: the
// standard streams and the terminal), the program cannot hold them back to
// put the terminal back first. It does not wait then, and leaves the
// terminal and what was typed for the shell as they were.
TEST_F(key_wait, without_a_descriptor_for_signals_leaves_the_terminal_alone) {
    if (runs_under_a_launcher()) {
        GTEST_SKIP() << "a launcher (qemu, valgrind) needs descriptors of its own";
    }
    Start start = piped("16\n");
    start.open_file_limit = 4;
    start.typed_ahead = "ls";
    TerminalRun run(start);
    EXPECT_TRUE(ends_without_a_wait(run));
    EXPECT_EQ(run.screen(), "lsPodaj numer zadania: \r\nWirmek ma 575, a Lirsa 744");
    EXPECT_EQ(run.left_for_the_shell(), "ls");
}

// In a sandbox that lets the program open no file for writing (Landlock, as
// sandboxing tools use it), the terminal can still be opened for reading,
// which is all the wait needs: it waits for its key as anywhere else.
TEST_F(key_wait, in_a_sandbox_that_forbids_writing_files) {
    const std::string reason = no_sandbox();
    if (!reason.empty()) {
        GTEST_SKIP() << "no sandbox: " << reason;
    }
    if (runs_under_a_launcher()) {
        GTEST_SKIP() << "a launcher (qemu, valgrind) may write files of its own";
    }
    Start start = piped("16\n");
    start.no_file_writable = true;
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 100ms));
}

}  // namespace
