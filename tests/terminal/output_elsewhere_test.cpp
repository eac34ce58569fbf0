// With the output in a file or a pipe nothing is on the screen to hold:
// the run ends after its last write and leaves the terminal alone, also for
// a pager that reads the pipe.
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

using pager = OnATerminal<testing::Test>;

// With the output in a file or a pipe nothing is on the screen to hold: the
// run ends after its last write and leaves the terminal alone.
class output_elsewhere : public OnATerminalWith<Start::Output> {};

// On another terminal than the one whose keys the wait would take (`sh -c
// 'exec zadania > /dev/pts/3'`), the answer is on a screen that this one
// does not show: this one is not put into the one-key mode either.
TEST_P(output_elsewhere, ends_at_once_and_leaves_the_terminal_alone) {
    Start start = piped("8 3 4\n");
    start.output = GetParam();
    TerminalRun run(start);
    EXPECT_TRUE(ends_without_a_wait(run));
    const std::string dialogue = "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14";
    EXPECT_EQ(run.output(), start.output == Start::Output::other_terminal
                                ? "Podaj numer zadania: \r\nPodaj a i b: \r\nPole: 12\r\nObwod: 14"
                                : dialogue);
    EXPECT_EQ(run.screen(), "");
}

INSTANTIATE_TEST_SUITE_P(, output_elsewhere,
                         testing::Values(Start::Output::pipe, Start::Output::file,
                                         Start::Output::other_terminal),
                         [](const testing::TestParamInfo<Start::Output>& param_info) {
                             switch (param_info.param) {
                                 case Start::Output::pipe:
                                     return "pipe";
                                 case Start::Output::file:
                                     return "file";
                                 default:
                                     return "other_terminal";
                             }
                         });

// `echo 8 3 4 | zadania | less`: the pager saves the terminal's settings
// after the program has started, sets its own mode, and puts what it saved
// back when it quits. What it saved must be the terminal's own settings.
TEST_F(pager, after_the_program_leaves_the_terminal_as_it_was) {
    Start start = piped("8 3 4\n");
    start.output = Start::Output::pipe;
    TerminalRun run(start);
    std::this_thread::sleep_for(200ms);  // the program has written all by now
    const termios pager_saved = run.settings();
    termios pager_mode = pager_saved;
    pager_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    run.change_settings(pager_mode);
    const auto deadline = Clock::now() + 1s;
    while (run.still_running() && Clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    const bool ended_by_itself = !run.still_running();
    if (!ended_by_itself) {
        run.type("q");  // nothing moves, so the user presses a key
    }
    EXPECT_TRUE(exited_cleanly(run.wait_for_end()));
    EXPECT_TRUE(ended_by_itself) << "the program waited for a key with its output in a pipe";
    EXPECT_EQ(run.output(), "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14");
    run.change_settings(pager_saved);  // the pager quits
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

}  // namespace
