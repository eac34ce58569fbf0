// The program on a pseudo-terminal of the test's own, as its controlling
// terminal: started as a user's shell starts it (in the foreground, as a
// job, in the background), typed at, its screen and the terminal's settings
// read, signals sent to it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

// Why no pseudo-terminal can be had here (no devpts mounted, all in use),
// or "" when one can.
std::string no_pseudo_terminal();

// A test that runs the program on a pseudo-terminal; where none can be had,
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

bool same_settings(const termios& a, const termios& b);

// How the program is started on its terminal.
struct Start {
    enum class Input { terminal, pipe, closed };
    // The output on the terminal, in a pipe, in a file, or on another
    // terminal than the controlling one (`zadania > /dev/pts/3`).
    enum class Output { terminal, pipe, file, other_terminal };
    Input input = Input::pipe;
    Output output = Output::terminal;
    std::string typed;                     // into the pipe, or at the terminal
    bool input_nonblocking = false;        // the input set not to block (O_NONBLOCK) by another
    std::vector<int> ignored;              // signals ignored when the program starts
    std::vector<int> blocked;              // signals blocked when the program starts
    std::vector<std::string> environment;  // NAME=value, set for the program
    int open_file_limit = 0;               // RLIMIT_NOFILE for the program; 0 leaves it
    // The program may open no file for writing (a sandbox's rule, made with
    // Landlock); the streams it was given stay as they are.
    bool no_file_writable = false;
    // A sh command run first, which the program then replaces (`sh -c
    // 'sleep 1 & exec zadania'`): the shell's children become the program's.
    std::string sh_first;
    // A command the program is started under (`unshare -p -f`), or none.
    std::vector<std::string> launched_by;
    cc_t saved_vmin = 1;      // VMIN of the terminal's settings before the run
    std::string typed_ahead;  // at the terminal before the program starts, for the shell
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

class TerminalRun {
  public:
    explicit TerminalRun(const Start& start);

    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    termios settings() const;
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

    bool wait_for_change_from(const termios& from);

    // Waits until the terminal shows the text (or 5 s have passed).
    std::string wait_for_screen(const std::string& expected);

    // Everything the terminal has shown so far.
    std::string screen();

    // Sends the signal to the program itself (not to its shell).
    void send_signal(int signal_number) { kill(program_, signal_number); }

    // The signal that stopped the program, as its shell reports it; 0 when
    // no stop is reported within 5 s.
    int wait_for_stop();

    // Has the shell put the stopped program in the foreground and continue it.
    void foreground() { EXPECT_EQ(write(commands_, "f", 1), 1); }

    // Has the shell take the terminal back from its running job, without
    // stopping it: the job is in the background from then on.
    void take_terminal_back() { EXPECT_EQ(write(commands_, "t", 1), 1); }

    // The terminal's foreground process group, as the terminal itself knows it.
    pid_t foreground_group() const;

    // The program's own process id.
    pid_t program() const { return program_; }

    // Changes the terminal's size, as a window being resized does: the
    // program in front gets SIGWINCH.
    void resize(unsigned short rows, unsigned short columns);

    // Everything the program wrote to its output pipe, file or other
    // terminal; read once it has ended.
    std::string output();

    bool still_running() { return waitpid(child_, &status_, WNOHANG) == 0; }

    // Watches the terminal until the program ends (or the limit has
    // passed); true if its settings differed from those before the run at
    // any look.
    bool settings_change_before_the_end(std::chrono::milliseconds limit);

    // The processor time the program has used so far, in clock ticks.
    long processor_ticks() const;

    // The raw wait status, once the program has ended (or was killed at the limit).
    int wait_for_end(std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Whatever is left unread in the terminal, where the shell would read it.
    std::string left_for_the_shell();

  private:
    // Fails the test with whatever the child side reported going wrong.
    void report_child_problems();

    struct Pipes;
    [[noreturn]] void become_child(const Start& start, Pipes& pipes);
    void start_as_parent(const Start& start, Pipes& pipes);

    static void close_fd(int& fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int other_master_ = -1;  // the other terminal's, when the output is there
    std::string other_path_;
    int output_ = -1;    // the output pipe's end, when the output is a pipe
    int reports_ = -1;   // from the shell, when there is one
    int commands_ = -1;  // to the shell
    int problems_ = -1;  // what went wrong on the child's side, as text
    std::string output_path_;
    pid_t child_ = -1;    // the process on the terminal: the program, or its shell
    pid_t program_ = -1;  // the program itself
    int status_ = 0;
    bool ended_ = false;
    termios before_{};
    std::string shown_;
};

// How a run ended, as a report says it: "it exited with status 1", "it
// was ended by SIGTERM", "it was ended by SIGSEGV, with a core dump".
std::string end_described(int status);

// The checks of a run's end, for EXPECT_TRUE at the test's own line; a
// failure says how the run ended instead.
// It ended by exit(0).
testing::AssertionResult exited_cleanly(int status);
// It ended by exit() with this status.
testing::AssertionResult exited_with(int exit_status, int status);
// It was ended by this signal.
testing::AssertionResult ended_by(int signal_number, int status);
// The program, waiting for its key, is still waiting after `pause`; a key
// then ends it cleanly, with the terminal's settings as they were before.
testing::AssertionResult waits_until_a_key(TerminalRun& run, std::chrono::milliseconds pause);
// The program, which was not to wait, ends by itself at once, cleanly, and
// the terminal's settings never changed on the way.
testing::AssertionResult ends_without_a_wait(TerminalRun& run);

// The program with syscall_faults preloaded, making the named fault (see
// syscall_faults.cpp), which it logs to a file of the test's own.
// (faults_made() in child_process.h reads what it made.)
Start with_fault(Start start, const std::string& fault);
// Why this system cannot keep a program from opening files for writing (no
// Landlock), or "" when it can.
std::string no_sandbox();

// Why faults cannot be preloaded into the program under test (a launcher
// such as qemu or valgrind starts it), or "" when they can.
std::string no_fault_injection();

Start piped(const std::string& typed);
Start with_input_closed();

// Task 1 with 2 and 3, as the terminal shows it before the key.
inline const std::string task_1_on_screen =
    "Podaj numer zadania: \r\nPodaj liczbe: \r\nPodaj druga liczbe: \r\n2 + 3 = 5";

// A signal's short name (INT, TSTP; RT34 for a real-time one), for test names.
std::string name_of(int signal_number);
std::string signal_name(const testing::TestParamInfo<int>& param_info);
