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

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Why no pseudo-terminal can be had here (no devpts mounted, all in use),
// or "" when one can.
std::string no_pseudo_terminal() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        return std::string("posix_openpt: ") + std::strerror(errno);
    }
    const int slave = grantpt(master) == 0 && unlockpt(master) == 0
                          ? open(ptsname(master), O_RDWR | O_NOCTTY)
                          : -1;
    const int error = errno;
    close(master);
    if (slave < 0) {
        return std::string("its slave side: ") + std::strerror(error);
    }
    close(slave);
    return "";
}

// Every test runs the program on a pseudo-terminal; where none can be had,
// the test is skipped with the reason.
template <typename Base>
class OnATerminal : public Base {
  protected:
    void SetUp() override {
        const std::string reason = no_pseudo_terminal();
        if (!reason.empty()) {
            GTEST_SKIP() << "no pseudo-terminal: " << reason;
        }
    }
};
template <typename Param>
using OnATerminalWith = OnATerminal<testing::TestWithParam<Param>>;

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// How the program is started on its terminal.
struct Start {
    enum class Input { terminal, pipe, closed };
    enum class Output { terminal, pipe, file };
    Input input = Input::pipe;
    Output output = Output::terminal;
    std::string typed;         // into the pipe, or at the terminal
    std::vector<int> ignored;  // signals ignored when the program starts
    cc_t saved_vmin = 1;       // VMIN of the terminal's settings before the run
    std::string typed_ahead;   // at the terminal before the program starts, for the shell
    // Started by a shell (see act_as_shell): in the foreground; as a
    // background job that job control may stop; as a background job with
    // SIGTTIN and SIGTTOU ignored (`(trap '' TTIN TTOU; zadania) &`); as an
    // asynchronous command of a shell without job control (`sh -c 'zadania
    // &'`: the shell's own process group, SIGINT and SIGQUIT ignored); or in
    // a background group whose parent has ended, an orphaned group that job
    // control can no longer stop or continue (`(zadania &)`).
    enum class Job {
        none,
        foreground,
        background,
        background_ignoring_tty_signals,
        asynchronous_without_job_control,
        orphaned_background
    };
    Job job = Job::none;
};

// True when the process has ended and only waits to be reaped.
bool is_zombie(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t name_end = text.rfind(')');
    return name_end != std::string::npos && text.compare(name_end + 2, 1, "Z") == 0;
}

// Ends as a child with this wait status ended.
[[noreturn]] void end_as(int status) {
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// A job-control shell, as bash is at a prompt: the program runs as a job in
// a process group of its own. The shell reports the job's process id and
// every stop (the signal number) on `report`; after a stop it takes the
// terminal back and waits for one command byte: 'f' puts the job in the
// foreground and continues it, as `fg` does.
[[noreturn]] void act_as_shell(char** argv, Start::Job kind, int report, int commands) {
    signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal on from any group
    const int terminal = STDERR_FILENO;
    const bool own_group = kind != Start::Job::asynchronous_without_job_control;
    const bool foreground = kind == Start::Job::foreground;
    int orphan_report[2] = {-1, -1};
    if (kind == Start::Job::orphaned_background && pipe(orphan_report) != 0) {
        _exit(126);
    }
    const pid_t job = fork();
    if (job == 0) {
        if (kind == Start::Job::orphaned_background) {
            // The job's first process starts the program and ends at once.
            const pid_t program = fork();
            if (program != 0) {
                EXPECT_EQ(write(orphan_report[1], &program, sizeof program),
                          static_cast<ssize_t>(sizeof program));
                _exit(0);
            }
        }
        if (own_group) {
            setpgid(0, 0);
        }
        if (foreground) {
            tcsetpgrp(terminal, getpid());
        }
        const bool ignoring = kind == Start::Job::background_ignoring_tty_signals;
        signal(SIGTTIN, ignoring ? SIG_IGN : SIG_DFL);
        signal(SIGTTOU, ignoring ? SIG_IGN : SIG_DFL);
        if (!own_group) {
            signal(SIGINT, SIG_IGN);
            signal(SIGQUIT, SIG_IGN);
        }
        close(report);
        close(commands);
        execvp(argv[0], argv);
        _exit(127);
    }
    if (own_group) {
        setpgid(job, job);
    }
    if (foreground) {
        tcsetpgrp(terminal, job);
    }
    if (kind == Start::Job::orphaned_background) {
        // Nobody waits for the program: the shell reports it and then only
        // watches until it has gone.
        pid_t program = -1;
        EXPECT_EQ(read(orphan_report[0], &program, sizeof program),
                  static_cast<ssize_t>(sizeof program));
        EXPECT_EQ(write(report, &program, sizeof program), static_cast<ssize_t>(sizeof program));
        waitpid(job, nullptr, 0);
        while (kill(program, 0) == 0 && !is_zombie(program)) {
            usleep(2000);
        }
        _exit(0);
    }
    EXPECT_EQ(write(report, &job, sizeof job), static_cast<ssize_t>(sizeof job));
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) {
            _exit(126);
        }
        if (!WIFSTOPPED(status)) {
            end_as(status);
        }
        tcsetpgrp(terminal, getpgrp());
        const int stopped_by = WSTOPSIG(status);
        EXPECT_EQ(write(report, &stopped_by, sizeof stopped_by),
                  static_cast<ssize_t>(sizeof stopped_by));
        char command = 0;
        if (read(commands, &command, 1) != 1) {
            kill(-job, SIGKILL);
            _exit(126);
        }
        if (command == 'f') {
            tcsetpgrp(terminal, job);
        }
        kill(-job, SIGCONT);
    }
}

// The program running on a pseudo-terminal.
class TerminalRun {
  public:
    explicit TerminalRun(const Start& start) {
        int input_ends[2] = {-1, -1};
        int output_ends[2] = {-1, -1};
        int report_ends[2] = {-1, -1};
        int command_ends[2] = {-1, -1};
        int go_ends[2] = {-1, -1};  // the child starts the program once the settings are recorded
        EXPECT_EQ(pipe2(go_ends, O_CLOEXEC), 0);
        if (start.input == Start::Input::pipe) {
            EXPECT_EQ(pipe2(input_ends, O_CLOEXEC), 0);
        }
        if (start.output == Start::Output::pipe) {
            EXPECT_EQ(pipe2(output_ends, O_CLOEXEC), 0);
        }
        if (start.job != Start::Job::none) {
            EXPECT_EQ(pipe2(report_ends, O_CLOEXEC), 0);
            EXPECT_EQ(pipe2(command_ends, O_CLOEXEC), 0);
        }
        output_path_ = testing::TempDir() + "zadania_output_" + std::to_string(getpid());
        child_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave a core file
            signal(SIGPIPE, SIG_DFL);
            for (const int ignored : start.ignored) {
                signal(ignored, SIG_IGN);
            }
            if (start.input == Start::Input::pipe) {
                dup2(input_ends[0], 0);
            } else if (start.input == Start::Input::closed) {
                close(0);
            }
            if (start.output == Start::Output::pipe) {
                dup2(output_ends[1], 1);
            } else if (start.output == Start::Output::file) {
                dup2(open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            }
            std::vector<std::string> command = program_command();
            std::vector<char*> argv;
            for (std::string& word : command) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            char go = 0;
            if (read(go_ends[0], &go, 1) != 1) {
                _exit(127);
            }
            if (start.job != Start::Job::none) {
                act_as_shell(argv.data(), start.job, report_ends[1], command_ends[0]);
            }
            execvp(argv[0], argv.data());
            _exit(127);
        }
        EXPECT_GT(child_, 0);
        close_fd(go_ends[0]);
        program_ = child_;
        output_ = output_ends[0];
        close_fd(output_ends[1]);
        if (start.job != Start::Job::none) {
            close_fd(report_ends[1]);
            close_fd(command_ends[0]);
            reports_ = report_ends[0];
            commands_ = command_ends[1];
        }
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave_, 0);
        termios saved = settings();
        saved.c_cc[VMIN] = start.saved_vmin;
        tcsetattr(slave_, TCSANOW, &saved);
        before_ = settings();
        // Only now does the program start, so it cannot have reached the
        // wait (with its input closed it needs none) before the settings
        // were recorded.
        type(start.typed_ahead);
        EXPECT_EQ(write(go_ends[1], "g", 1), 1);
        close_fd(go_ends[1]);
        if (start.job != Start::Job::none) {
            EXPECT_EQ(read(reports_, &program_, sizeof program_),
                      static_cast<ssize_t>(sizeof program_));
        }
        if (start.input == Start::Input::pipe) {
            close_fd(input_ends[0]);
            EXPECT_EQ(write(input_ends[1], start.typed.data(), start.typed.size()),
                      static_cast<ssize_t>(start.typed.size()));
            close_fd(input_ends[1]);
        } else {
            type(start.typed);
        }
    }

    ~TerminalRun() {
        if (child_ > 0 && !ended_) {
            if (program_ != child_) {
                kill(-program_, SIGKILL);
                kill(program_, SIGKILL);
            }
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(slave_);
        close_fd(master_);
        close_fd(output_);
        close_fd(reports_);
        close_fd(commands_);
        unlink(output_path_.c_str());
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    termios settings() const {
        termios now{};
        tcgetattr(slave_, &now);
        return now;
    }
    const termios& settings_before() const { return before_; }

    void type(const std::string& bytes) {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Closes the terminal's other side, as when the terminal window is closed.
    void hang_up() {
        close(master_);
        master_ = -1;
    }

    // Sets the terminal as another program (a pager, stty) would.
    void change_settings(const termios& changed) { tcsetattr(slave_, TCSANOW, &changed); }

    // True once the program has changed the terminal for the key wait.
    bool wait_for_key_wait() { return wait_for_change_from(before_); }

    bool wait_for_change_from(const termios& from) {
        const auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline) {
            if (!same_settings(settings(), from)) {
                return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Waits until the terminal shows the text (or 5 s have passed).
    std::string wait_for_screen(const std::string& expected) {
        const auto deadline = Clock::now() + 5s;
        while (screen() != expected && Clock::now() < deadline) {
        }
        return shown_;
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

    // Sends the signal to the program itself (not to its shell).
    void send_signal(int signal_number) { kill(program_, signal_number); }

    // The signal that stopped the program, as its shell reports it; 0 when
    // no stop is reported within 5 s.
    int wait_for_stop() {
        pollfd report{reports_, POLLIN, 0};
        int stopped_by = 0;
        if (poll(&report, 1, 5000) > 0 && read(reports_, &stopped_by, sizeof stopped_by) !=
                                              static_cast<ssize_t>(sizeof stopped_by)) {
            stopped_by = 0;
        }
        return stopped_by;
    }

    // Has the shell put the stopped program in the foreground and continue it.
    void foreground() { EXPECT_EQ(write(commands_, "f", 1), 1); }

    // Everything the program wrote to its output pipe or file; read once it has ended.
    std::string output() {
        std::string written;
        const int from = output_ >= 0 ? output_ : open(output_path_.c_str(), O_RDONLY);
        char bytes[4096];
        for (ssize_t count; (count = read(from, bytes, sizeof bytes)) > 0;) {
            written.append(bytes, static_cast<std::size_t>(count));
        }
        if (from != output_) {
            close(from);
        }
        return written;
    }

    bool still_running() { return waitpid(child_, &status_, WNOHANG) == 0; }

    // The processor time the program has used so far, in clock ticks.
    long processor_ticks() const {
        std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
        return values.size() > 12 ? std::stol(values[11]) + std::stol(values[12]) : -1;
    }

    // The raw wait status, once the program has ended (or was killed at the limit).
    int wait_for_end(std::chrono::milliseconds limit = 5s) {
        const auto deadline = Clock::now() + limit;
        while (still_running()) {
            if (Clock::now() > deadline) {
                ADD_FAILURE() << "the program did not end within " << limit.count() << " ms";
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
    static void close_fd(int& fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int output_ = -1;    // the output pipe's end, when the output is a pipe
    int reports_ = -1;   // from the shell, when there is one
    int commands_ = -1;  // to the shell
    std::string output_path_;
    pid_t child_ = -1;    // the process on the terminal: the program, or its shell
    pid_t program_ = -1;  // the program itself
    int status_ = 0;
    bool ended_ = false;
    termios before_{};
    std::string shown_;
};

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

void expect_clean_exit(int status) {
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

using background_job = OnATerminal<testing::Test>;
using pager = OnATerminal<testing::Test>;
using read = OnATerminal<testing::Test>;
using stop = OnATerminal<testing::Test>;
using wait = OnATerminal<testing::Test>;

const std::string task_1_on_screen =
    "Podaj numer zadania: \r\nPodaj liczbe: \r\nPodaj druga liczbe: \r\n2 + 3 = 5";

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
    expect_clean_exit(run.wait_for_end());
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
                    KeyCase{"a_ogonek_split", {"\xc4", "\x85"}}),
    [](const testing::TestParamInfo<KeyCase>& param_info) {
        return std::string(param_info.param.name);
    });

// Standard input is the terminal; the last line is typed before the wait.
TEST_F(wait, ignores_a_line_typed_ahead) {
    Start start;
    start.input = Start::Input::terminal;
    start.typed = "1\n2\n3\nX\n";
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(run.still_running());
    run.type("k");
    expect_clean_exit(run.wait_for_end());
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

// The key comes from the terminal whatever standard input is.
class input : public OnATerminalWith<Start> {};

TEST_P(input, still_waits_for_the_key) {
    TerminalRun run(GetParam());
    ASSERT_TRUE(run.wait_for_key_wait());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(run.still_running());
    run.type("k");
    expect_clean_exit(run.wait_for_end());
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

INSTANTIATE_TEST_SUITE_P(, input,
                         testing::Values(piped("11\nmore typed text\n"), with_input_closed()),
                         [](const testing::TestParamInfo<Start>& param_info) {
                             return param_info.param.input == Start::Input::closed
                                        ? "closed"
                                        : "a_pipe_that_has_ended";
                         });

// With the output in a file or a pipe nothing is on the screen to hold: the
// run ends after its last write and leaves the terminal alone.
class output_elsewhere : public OnATerminalWith<Start::Output> {};

TEST_P(output_elsewhere, ends_at_once_and_leaves_the_terminal_alone) {
    Start start = piped("8 3 4\n");
    start.output = GetParam();
    TerminalRun run(start);
    const auto deadline = Clock::now() + 2s;
    bool changed = false;
    while (run.still_running() && Clock::now() < deadline) {
        changed = changed || !same_settings(run.settings(), run.settings_before());
    }
    EXPECT_FALSE(changed) << "the terminal's settings changed during the run";
    expect_clean_exit(run.wait_for_end(100ms));
    EXPECT_EQ(run.output(), "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14");
    EXPECT_EQ(run.screen(), "");
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

INSTANTIATE_TEST_SUITE_P(, output_elsewhere,
                         testing::Values(Start::Output::pipe, Start::Output::file),
                         [](const testing::TestParamInfo<Start::Output>& param_info) {
                             return param_info.param == Start::Output::pipe ? "pipe" : "file";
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
    expect_clean_exit(run.wait_for_end());
    EXPECT_TRUE(ended_by_itself) << "the program waited for a key with its output in a pipe";
    EXPECT_EQ(run.output(), "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14");
    run.change_settings(pager_saved);  // the pager quits
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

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
    expect_clean_exit(run.wait_for_end());
    EXPECT_EQ(run.screen(), before_key);  // nothing echoed
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

std::string name_of(int signal_number) {
    const char* name = sigabbrev_np(signal_number);
    return name != nullptr ? name : "RT" + std::to_string(signal_number);
}

std::string signal_name(const testing::TestParamInfo<int>& param_info) {
    return name_of(param_info.param);
}

INSTANTIATE_TEST_SUITE_P(, stop_signal, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU), signal_name);

// A second stop in the same wait is taken as the first: the terminal is put
// back again while the program is stopped.
TEST_F(stop, twice_in_one_wait) {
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
    expect_clean_exit(run.wait_for_end());
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// Settings changed while the program is stopped (`stty erase ^H`) are the
// terminal's own from then on: the wait goes on from them and puts them back.
TEST_F(stop, takes_the_settings_afresh_when_continued) {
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
    expect_clean_exit(run.wait_for_end());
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
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(run.still_running());
    run.type("k");
    expect_clean_exit(run.wait_for_end());
    EXPECT_EQ(run.screen(), before_key);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
    EXPECT_EQ(run.left_for_the_shell(), "");
}

TEST_F(wait, uses_no_processor_time) {
    TerminalRun run(piped("16\n"));
    ASSERT_TRUE(run.wait_for_key_wait());
    const long before = run.processor_ticks();
    std::this_thread::sleep_for(2s);
    const long after = run.processor_ticks();
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 2) << "clock ticks of processor time in two seconds of waiting";
    run.type("k");
    expect_clean_exit(run.wait_for_end());
}

// Saved settings whose VMIN is 3 would make a read wait for three bytes.
TEST_F(wait, ends_at_one_key_whatever_the_saved_vmin) {
    Start start = piped("1\n2\n3\n");
    start.saved_vmin = 3;
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    run.type("k");
    expect_clean_exit(run.wait_for_end(2s));
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

// A key held down or a paste: the wait ends soon after the first byte.
TEST_F(wait, ends_soon_in_a_flood_of_bytes) {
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
    expect_clean_exit(status);
    EXPECT_LT(took, 1s);
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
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
    const auto deadline = Clock::now() + 2s;
    bool changed = false;
    while (run.still_running() && Clock::now() < deadline) {
        changed = changed || !same_settings(run.settings(), run.settings_before());
    }
    EXPECT_FALSE(changed) << "the terminal's settings changed during the run";
    expect_clean_exit(run.wait_for_end(100ms));
    // The terminal itself echoes what was typed for the shell.
    EXPECT_EQ(run.screen(), "lsPodaj numer zadania: \r\nWirmek ma 575, a Lirsa 744");
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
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

// In the foreground, a run with SIGTTIN and SIGTTOU ignored (a script's
// `trap '' TTIN TTOU`) waits for its key like any other.
TEST_F(wait, in_the_foreground_with_tty_signals_ignored) {
    Start start = piped("16\n");
    start.ignored = {SIGTTIN, SIGTTOU};
    TerminalRun run(start);
    ASSERT_TRUE(run.wait_for_key_wait());
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(run.still_running());
    run.type("k");
    expect_clean_exit(run.wait_for_end());
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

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
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(run.still_running());
    run.type("k");
    expect_clean_exit(run.wait_for_end());
    EXPECT_TRUE(same_settings(run.settings(), run.settings_before()));
}

INSTANTIATE_TEST_SUITE_P(, ignored_signal, testing::Values(SIGINT, SIGHUP), signal_name);

}  // namespace
