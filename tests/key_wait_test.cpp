// The key wait at a terminal. Each test gives the program a pseudo-terminal
// of its own as its controlling terminal, types at it as a user would, and
// compares the terminal's settings before the run and after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

using namespace std::chrono_literals;

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The program running on a pseudo-terminal. Standard input is either the
// terminal itself or a pipe holding the typed bytes.
class TerminalRun {
  public:
    enum class Input { terminal, pipe };

    TerminalRun(Input input, const std::string& typed) {
        int pipe_ends[2] = {-1, -1};
        if (input == Input::pipe) {
            EXPECT_EQ(pipe(pipe_ends), 0);
        }
        child_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave a core file
            signal(SIGPIPE, SIG_DFL);
            if (input == Input::pipe) {
                dup2(pipe_ends[0], 0);
                close(pipe_ends[0]);
                close(pipe_ends[1]);
            }
            std::vector<std::string> command = program_command();
            std::vector<char*> argv;
            for (std::string& word : command) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        EXPECT_GT(child_, 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave_, 0);
        before_ = settings();
        // Only now does the program get its input, so it cannot have reached
        // the wait before the settings were recorded.
        if (input == Input::pipe) {
            close(pipe_ends[0]);
            EXPECT_EQ(write(pipe_ends[1], typed.data(), typed.size()),
                      static_cast<ssize_t>(typed.size()));
            close(pipe_ends[1]);
        } else {
            type(typed);
        }
    }

    ~TerminalRun() {
        if (child_ > 0 && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(slave_);
        close(master_);
    }

    termios settings() const {
        termios now{};
        tcgetattr(slave_, &now);
        return now;
    }
    const termios& settings_before() const { return before_; }

    void type(const std::string& bytes) {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // True once the program has changed the terminal for the key wait.
    bool wait_for_key_wait() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!same_settings(settings(), before_)) {
                return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Everything the terminal has shown so far.
    std::string screen() {
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, 50) > 0) {
            char bytes[4096];
            const ssize_t count = read(master_, bytes, sizeof bytes);
            if (count <= 0) {
                break;
            }
            shown_.append(bytes, static_cast<std::size_t>(count));
        }
        return shown_;
    }

    void send_signal(int signal_number) { kill(child_, signal_number); }

    bool still_running() { return waitpid(child_, &status_, WNOHANG) == 0; }

    // The raw wait status, once the program has ended (or was killed after 5 s).
    int wait_for_end() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (still_running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program did not end";
                kill(child_, SIGKILL);
                waitpid(child_, &status_, 0);
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        ended_ = true;
        return status_;
    }

    // Whatever is left unread in the terminal, where the shell would read it.
    std::string left_for_the_shell() {
        termios peek = settings();
        peek.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // incomplete lines count too
        peek.c_cc[VMIN] = 0;
        peek.c_cc[VTIME] = 0;
        tcsetattr(slave_, TCSANOW, &peek);
        char bytes[256];
        const ssize_t count = read(slave_, bytes, sizeof bytes);
        tcsetattr(slave_, TCSANOW, &before_);
        return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : "";
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    int status_ = 0;
    bool ended_ = false;
    termios before_{};
    std::string shown_;
};

struct KeyCase {
    const char* name;
    std::vector<std::string> sent_in_parts;  // parts a moment apart, as a slow line may send them
};

void PrintTo(const KeyCase& key, std::ostream* report) {
    *report << key.name;
}

class KeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, OneKeyEndsTheWaitWithoutEchoAndLeavesTheTerminalAsItWas) {
    TerminalRun run(TerminalRun::Input::pipe, "1\n2\n3\n");
    ASSERT_TRUE(run.wait_for_key_wait());
    const std::string before_key = run.screen();
    // The whole dialogue is visible when the wait begins, the unterminated last line too.
    EXPECT_EQ(before_key,
              "Podaj numer zadania: \r\nPodaj liczbe: \r\nPodaj druga liczbe: \r\n2 + 3 = 5");
    for (const std::string& part : GetParam().sent_in_parts) {
        run.type(part);
        std::this_thread::sleep_for(5ms);
    }
    const int status = run.wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(run.screen(), before_key);  // nothing echoed
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         testing::Values(KeyCase{"letter", {"k"}}, KeyCase{"space", {" "}},
                                         KeyCase{"enter", {"\r"}}, KeyCase{"ctrl_c", {"\x03"}},
                                         KeyCase{"ctrl_d", {"\x04"}}, KeyCase{"ctrl_z", {"\x1a"}},
                                         KeyCase{"ctrl_backslash", {"\x1c"}},
                                         KeyCase{"ctrl_s", {"\x13"}}, KeyCase{"ctrl_q", {"\x11"}},
                                         KeyCase{"ctrl_v", {"\x16"}}, KeyCase{"escape", {"\x1b"}},
                                         KeyCase{"arrow_up", {"\x1b[A"}},
                                         KeyCase{"arrow_up_split", {"\x1b", "[A"}},
                                         KeyCase{"f5_split", {"\x1b[", "15~"}},
                                         KeyCase{"a_ogonek_split", {"\xc4", "\x85"}}),
                         [](const testing::TestParamInfo<KeyCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(KeyWaitTest, WaitsAtTheTerminalWhenStandardInputIsAPipeThatHasEnded) {
    TerminalRun run(TerminalRun::Input::pipe, "11\nmore typed text\n");
    ASSERT_TRUE(run.wait_for_key_wait());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(run.still_running());
    EXPECT_EQ(run.screen(), "Podaj numer zadania: \r\nKoszt przejazdu to 8.58zl");
    run.type("k");
    const int status = run.wait_for_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(KeyWaitTest, ALineTypedAheadDoesNotEndTheWait) {
    // Standard input is the terminal; the last line is typed before the wait.
    TerminalRun run(TerminalRun::Input::terminal, "1\n2\n3\nX\n");
    ASSERT_TRUE(run.wait_for_key_wait());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(run.still_running());
    run.type("k");
    const int status = run.wait_for_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

class SignalDuringWaitTest : public testing::TestWithParam<int> {};

TEST_P(SignalDuringWaitTest, RestoresTheTerminalThenEndsByTheSignal) {
    TerminalRun run(TerminalRun::Input::pipe, "16\n");
    ASSERT_TRUE(run.wait_for_key_wait());
    run.send_signal(GetParam());
    const int status = run.wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalDuringWaitTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& param_info) {
                             return std::string(sigabbrev_np(param_info.param));
                         });

}  // namespace
