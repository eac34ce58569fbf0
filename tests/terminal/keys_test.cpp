// The key wait on a terminal: which keys end it, unechoed and whole; that
// it waits whatever standard input is, ignores what was typed ahead, uses no
// processor time and ends soon in a flood.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using key_wait = OnATerminal<testing::Test>;

struct KeyCase {
    const char* name;
    std::vector<std::string> sent_in_parts;
    std::chrono::milliseconds apart = 5ms;  // as a slow line may send them
};

void PrintTo(const KeyCase& key, std::ostream* report) {
    *report << key.name;
}

class key : public OnATerminalWith<KeyCase> {};

TEST_P(key, ends_wait_unechoed) {
    TerminalRun run(piped("1\n2\n3\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    const std::string before_key = run.screen();
    // The whole dialogue is visible when the wait begins, the unterminated last line too.
    EXPECT_EQ(before_key, task_1_on_screen);
    for (const std::string& part : GetParam().sent_in_parts) {
        run.type(part);
        std::this_thread::sleep_for(GetParam().apart);
    }
    EXPECT_TRUE(exited_cleanly(run.wait_for_end()));
    EXPECT_EQ(run.screen(), before_key);  // nothing echoed
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

INSTANTIATE_TEST_SUITE_P(
    , key,
    testing::Values(KeyCase{"letter", {"k"}}, KeyCase{"space", {" "}}, KeyCase{"enter", {"\r"}},
                    KeyCase{"ctrl_c", {"\x03"}}, KeyCase{"ctrl_d", {"\x04"}},
                    KeyCase{"ctrl_z", {"\x1a"}}, KeyCase{"ctrl_backslash", {"\x1c"}},
                    KeyCase{"ctrl_s", {"\x13"}}, KeyCase{"ctrl_q", {"\x11"}},
                    KeyCase{"ctrl_v", {"\x16"}}, KeyCase{"escape", {"\x1b"}},
                    KeyCase{"arrow_up", {"\x1b[A"}}, KeyCase{"arrow_up_split", {"\x1b", "[A"}},
                    KeyCase{"f5_split", {"\x1b[", "15~"}},
                    KeyCase{"f5_slow_link", {"\x1b", "[", "1", "5", "~"}, 15ms},
                    // Over ssh on a poor link the parts of one key come far apart.
                    KeyCase{"f5_over_ssh", {"\x1b", "[1", "5~"}, 50ms},
                    KeyCase{"f5_over_a_slower_link", {"\x1b", "[1", "5~"}, 200ms},
                    KeyCase{"f1_over_ssh", {"\x1b", "O", "P"}, 100ms},
                    KeyCase{"f1_linux_console_over_ssh", {"\x1b[", "[", "A"}, 100ms},
                    KeyCase{"alt_x", {"\x1bx"}}, KeyCase{"a_ogonek_split", {"\xc4", "\x85"}},
                    KeyCase{"a_ogonek_over_ssh", {"\xc4", "\x85"}, 100ms},
                    KeyCase{"euro_sign_over_ssh", {"\xe2", "\x82", "\xac"}, 100ms}),
    [](const testing::TestParamInfo<KeyCase>& param_info) {
        return std::string(param_info.param.name);
    });

// An Esc alone may be the start of a sequence whose rest is slow to come;
// when none comes, it ends the wait soon all the same.
TEST_F(key_wait, ends_soon_at_an_escape_alone) {
    TerminalRun run(piped("1\n2\n3\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    const auto pressed = Clock::now();
    run.type("\x1b");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end(2s)));
    EXPECT_LT(Clock::now() - pressed, 500ms);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// A sequence that never ends (a line that sends noise) holds the wait no
// longer than its limit.
TEST_F(key_wait, ends_at_a_sequence_that_never_ends) {
    TerminalRun run(piped("1\n2\n3\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    const auto pressed = Clock::now();
    run.type("\x1b[");
    for (int digit = 0; digit < 12 && run.still_running(); ++digit) {
        std::this_thread::sleep_for(100ms);
        run.type("1");
    }
    EXPECT_TRUE(exited_cleanly(run.wait_for_end(3s)));
    EXPECT_LT(Clock::now() - pressed, 1500ms);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// Standard input is the terminal; the last line is typed before the wait.
TEST_F(key_wait, ignores_a_line_typed_ahead) {
    Start start;
    start.input = Start::Input::terminal;
    start.typed = "1\n2\n3\nX\n";
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 300ms));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

// A terminal left set not to block by another program that shares it (its
// open file, and so the setting, is the shell's too): the numbers are
// waited for as on any terminal, and after the answer the key is too.
TEST_F(key_wait, follows_numbers_read_from_a_terminal_set_not_to_block) {
    Start start;
    start.input = Start::Input::terminal;
    start.input_nonblocking = true;
    TerminalRun run(start);
    EXPECT_EQ(run.wait_for_screen("Podaj numer zadania: \r\n"), "Podaj numer zadania: \r\n");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(run.screen(), "Podaj numer zadania: \r\n") << "it did not wait for the number";
    run.type("16\n");
    const std::string answered = "Podaj numer zadania: \r\n16\r\nWirmek ma 575, a Lirsa 744";
    EXPECT_EQ(run.wait_for_screen(answered), answered);
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 100ms));
}

// The key comes from the terminal whatever standard input is.
class input : public OnATerminalWith<Start> {};

TEST_P(input, still_waits_for_the_key) {
    TerminalRun run(GetParam());
    ASSERT_TRUE(run.wait_for_key_wait());
    EXPECT_TRUE(waits_until_a_key(run, 300ms));
}

INSTANTIATE_TEST_SUITE_P(, input,
                         testing::Values(piped("11\nmore typed text\n"), with_input_closed()),
                         [](const testing::TestParamInfo<Start>& param_info) {
                             return param_info.param.input == Start::Input::closed
                                        ? "closed"
                                        : "a_pipe_that_has_ended";
                         });

TEST_F(key_wait, uses_no_processor_time) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    const long before = run.processor_ticks();
    std::this_thread::sleep_for(2s);
    const long after = run.processor_ticks();
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 2) << "clock ticks of processor time in two seconds of waiting";
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end()));
}

// Saved settings whose VMIN is 3 would make a read wait for three bytes.
TEST_F(key_wait, ends_at_one_key_whatever_the_saved_vmin) {
    Start start = piped("1\n2\n3\n");
    start.saved_vmin = 3;
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.type("k");
    EXPECT_TRUE(exited_cleanly(run.wait_for_end(2s)));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// A key held down or a paste: the wait ends soon after the first byte.
TEST_F(key_wait, ends_soon_in_a_flood_of_bytes) {
    TerminalRun run(piped("1\n2\n3\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    std::atomic<bool> flooding{true};
    std::thread flood([&run, &flooding] {
        const auto flood_ends = Clock::now() + 3s;
        while (flooding && Clock::now() < flood_ends) {
            run.type("kkkkkkkkkkkkkkkk");
            std::this_thread::sleep_for(1ms);
        }
    });
    const auto started = Clock::now();
    const int status = run.wait_for_end(2s);
    const auto took = Clock::now() - started;
    flooding = false;
    flood.join();
    EXPECT_TRUE(exited_cleanly(status));
    EXPECT_LT(took, 1s);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

}  // namespace
