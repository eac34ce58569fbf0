/*
 * Runs the program on a fresh pseudo-terminal and lets a test type at it, read its screen and
 * watch the terminal's settings. The constructor makes the pipes and forks: the child arranges its
 * streams, signals and command, then blocks on the `go` pipe, while the parent records the
 * settings in before_ and releases it with one byte. From then on typing and screen text pass
 * through the master side, settings through the slave side, and stops and commands through two
 * more pipes when a shell stands in between. Waiting reaps the child into status_, and ended_
 * keeps the destructor from signalling a process id that is no longer the child's.
 */
#include "terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "scratch.h"
#include "terminal_child.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Why no pseudo-terminal can be had here (no devpts mounted, all in use),
// or "" when one can.
std::string no_pseudo_terminal() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        return std::string("posix_openpt: ") + std::strerror(errno);
    }
    // A failed grantpt or unlockpt skips the open, so errno still tells which step went wrong.
    const int slave = grantpt(master) == 0 && unlockpt(master) == 0
                          ? open(ptsname(master), O_RDWR | O_NOCTTY)
                          : -1;
    // Kept before close(), which may overwrite errno.
    const int error = errno;
    close(master);
    if (slave < 0) {
        return std::string("its slave side: ") + std::strerror(error);
    }
    close(slave);
    return "";
}

// Compares field by field: padding and the separate speed fields of termios play no part.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The pipes between the test and the child on the terminal.
struct TerminalRun::Pipes {
    // In each pair [0] is the reading end and [1] the writing end; a pair that the start does not
    // need stays at -1, which close_fd skips.
    int input[2] = {-1, -1};     // the typed bytes, when standard input is a pipe
    int output[2] = {-1, -1};    // standard output, when it is a pipe
    int reports[2] = {-1, -1};   // from the shell, when there is one
    int commands[2] = {-1, -1};  // to the shell
    int go[2] = {-1, -1};        // the child starts the program on the first byte
    int problems[2] = {-1, -1};  // what went wrong on the child's side
};

TerminalRun::TerminalRun(const Start& start) {
    signal(SIGPIPE, SIG_IGN);  // a failed write to the program is reported, not fatal
    Pipes pipes;
    // Close-on-exec keeps the pipe ends out of the program. The copies that dup2 later puts on 0
    // and 1 do not carry the flag and survive the exec.
    EXPECT_EQ(pipe2(pipes.go, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(pipes.problems, O_CLOEXEC), 0);
    if (start.input == Start::Input::pipe) {
        EXPECT_EQ(pipe2(pipes.input, O_CLOEXEC), 0);
    }
    if (start.output == Start::Output::pipe) {
        EXPECT_EQ(pipe2(pipes.output, O_CLOEXEC), 0);
    }
    if (start.job != Start::Job::none) {
        EXPECT_EQ(pipe2(pipes.reports, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(pipes.commands, O_CLOEXEC), 0);
    }
    output_path_ = scratch_path("output");
    if (start.output == Start::Output::other_terminal) {
        other_master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(other_master_, 0);
        EXPECT_EQ(grantpt(other_master_), 0);
        EXPECT_EQ(unlockpt(other_master_), 0);
        // ptsname returns a buffer that the next call reuses, so the name is copied. It is set
        // before the fork because the child opens the terminal by it.
        other_path_ = ptsname(other_master_);
    }
    // The child gets a session of its own with the new terminal as controlling terminal and as its
    // three standard streams. become_child never returns, so only the parent goes on below.
    child_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
        become_child(start, pipes);
    }
    EXPECT_GT(child_, 0);
    start_as_parent(start, pipes);
}

// On the terminal: the standard streams and signals as the start asks, then,
// once the test says go, the program itself or a shell that starts it.
void TerminalRun::become_child(const Start& start, Pipes& pipes) {
    // Comes first, so that every require() below has a pipe to report to.
    report_problems_to(pipes.problems[1]);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave a core file
    // The test's own SIG_IGN is inherited through fork and exec and is undone here, before the
    // start's list, which may ask for it again.
    signal(SIGPIPE, SIG_DFL);
    for (const int ignored : start.ignored) {
        signal(ignored, SIG_IGN);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : start.blocked) {
        sigaddset(&blocked, signal_number);
    }
    // SIG_SETMASK replaces the inherited mask, so an empty list leaves no signal blocked.
    require(sigprocmask(SIG_SETMASK, &blocked, nullptr) == 0, "sigprocmask");
    for (const std::string& setting : start.environment) {
        // putenv keeps the pointer, not a copy; `start` stays alive because this function ends
        // only in an exec or an exit.
        require(putenv(const_cast<char*>(setting.c_str())) == 0, "putenv");
    }
    if (start.input == Start::Input::pipe) {
        require(dup2(pipes.input[0], 0) == 0, "standard input from the pipe");
    } else if (start.input == Start::Input::closed) {
        close(0);
    }
    if (start.input_nonblocking) {
        require(fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK) == 0,
                "the input set not to block");
    }
    if (start.output == Start::Output::pipe) {
        require(dup2(pipes.output[1], 1) == 1, "standard output to the pipe");
    } else if (start.output == Start::Output::file) {
        // With standard input closed, this open returns 0, which the closing loop below does not
        // touch. O_CLOEXEC closes it at the exec, and the copy on 1 stays.
        const int file = open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        require(file >= 0 && dup2(file, 1) == 1, "standard output to the file");
    } else if (start.output == Start::Output::other_terminal) {
        const int other = open(other_path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        require(other >= 0 && dup2(other, 1) == 1, "standard output to the other terminal");
    }
    std::vector<std::string> command = program_command();
    command.insert(command.begin(), start.launched_by.begin(), start.launched_by.end());
    if (!start.sh_first.empty()) {
        // The second "sh" becomes $0, so "$@" is the whole command after it. With sh_first `sleep
        // 1 &` and launched_by {unshare, -p, -f} the list is sh, -c, `sleep 1 & exec "$@"`, sh,
        // unshare, -p, -f, and then the program.
        command.insert(command.begin(), {"sh", "-c", start.sh_first + " exec \"$@\"", "sh"});
    }
    char go = 0;
    if (read(pipes.go[0], &go, 1) != 1) {
        _exit(127);
    }
    // Nothing the test process inherited (from ctest, say) reaches the program.
    for (int fd = 3; fd < 1024; ++fd) {
        // The shell still needs its two pipe ends, and later failed steps need `problems`. Without
        // a shell the first two are -1 and match no descriptor.
        if (fd != pipes.reports[1] && fd != pipes.commands[0] && fd != pipes.problems[1]) {
            close(fd);
        }
    }
    // Set after the opens above, which a low limit could make fail.
    if (start.open_file_limit > 0) {
        const rlimit files{static_cast<rlim_t>(start.open_file_limit),
                           static_cast<rlim_t>(start.open_file_limit)};
        require(setrlimit(RLIMIT_NOFILE, &files) == 0, "the open-file limit");
    }
    // The output file is already open for writing by now; the rule would refuse that open if it
    // came earlier.
    if (start.no_file_writable) {
        forbid_opening_files_for_writing();
    }
    if (start.job != Start::Job::none) {
        act_as_shell(command, start.job, pipes.reports[1], pipes.commands[0]);
    }
    exec_command(command);
}

// The test's side: records the terminal's settings, and only then lets the
// program start, so that it cannot have reached the wait (with its input
// closed it needs none) before they were recorded; then types or pipes the
// input.
void TerminalRun::start_as_parent(const Start& start, Pipes& pipes) {
    close_fd(pipes.go[0]);
    close_fd(pipes.problems[1]);
    problems_ = pipes.problems[0];
    // The child may hold the other end for the whole run, so a blocking read in
    // report_child_problems would hang.
    fcntl(problems_, F_SETFL, O_NONBLOCK);
    program_ = child_;
    output_ = pipes.output[0];
    // output() reads to the end of the pipe, which never comes while the test itself holds a
    // writing end.
    close_fd(pipes.output[1]);
    if (start.job != Start::Job::none) {
        close_fd(pipes.reports[1]);
        close_fd(pipes.commands[0]);
        reports_ = pipes.reports[0];
        commands_ = pipes.commands[1];
    }
    // Kept open for the whole run: settings are read and set through it, and the master stays
    // readable after the program has closed its side.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    termios saved = settings();
    saved.c_cc[VMIN] = start.saved_vmin;
    tcsetattr(slave_, TCSANOW, &saved);
    // Read back rather than copied from `saved`, so that later comparisons start from what the
    // terminal really holds.
    before_ = settings();
    // What is typed ahead is echoed by the terminal in its own time: the
    // program starts once the echo is on the screen, so that it comes first.
    if (!start.typed_ahead.empty()) {
        type(start.typed_ahead);
        // The comparison is exact, so the text must be echoed as it was typed; a newline echoed as
        // \r\n would not match.
        EXPECT_EQ(wait_for_screen(start.typed_ahead), start.typed_ahead);
    }
    EXPECT_EQ(write(pipes.go[1], "g", 1), 1);
    close_fd(pipes.go[1]);
    if (start.job != Start::Job::none) {
        // The shell's first report is the job's process id; wait_for_stop reads the later ones as
        // signal numbers.
        EXPECT_EQ(read(reports_, &program_, sizeof program_),
                  static_cast<ssize_t>(sizeof program_));
    }
    if (start.input == Start::Input::pipe) {
        close_fd(pipes.input[0]);
        EXPECT_EQ(write(pipes.input[1], start.typed.data(), start.typed.size()),
                  static_cast<ssize_t>(start.typed.size()));
        // The program sees the end of its input after the typed text, since the child has closed
        // its own copy of this end.
        close_fd(pipes.input[1]);
    } else {
        type(start.typed);
    }
}

TerminalRun::~TerminalRun() {
    report_child_problems();
    if (child_ > 0 && !ended_) {
        if (program_ != child_) {
            // The group kill reaches a job with a group of its own. An asynchronous job shares the
            // shell's group, so no group has its id and only the kill by process id finds it.
            kill(-program_, SIGKILL);
            kill(program_, SIGKILL);
        }
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    close(slave_);
    close_fd(master_);
    close_fd(other_master_);
    close_fd(output_);
    close_fd(reports_);
    close_fd(commands_);
    close_fd(problems_);
    unlink(output_path_.c_str());
}

void TerminalRun::report_child_problems() {
    std::string reported;
    char bytes[512];
    // Ends at the end of the pipe or when nothing is waiting. What is read is gone from the pipe,
    // so the call in wait_for_end and the one in the destructor do not report the same text twice.
    for (ssize_t count; (count = read(problems_, bytes, sizeof bytes)) > 0;) {
        reported.append(bytes, static_cast<std::size_t>(count));
    }
    if (!reported.empty()) {
        ADD_FAILURE() << "on the child's side: " << reported;
    }
}

pid_t TerminalRun::foreground_group() const {
    // Asked at the master because the test is outside the terminal's session, where the same
    // question at the slave side is refused.
    pid_t group = -1;
    return ioctl(master_, TIOCGPGRP, &group) == 0 ? group : -1;
}

void TerminalRun::resize(unsigned short rows, unsigned short columns) {
    const winsize size{rows, columns, 0, 0};
    EXPECT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
}

termios TerminalRun::settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

// Looks every 2 ms, so a change that is undone between two looks goes unnoticed.
bool TerminalRun::wait_for_change_from(const termios& from) {
    // Long enough for a program under valgrind or qemu on a busy machine.
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        if (!same_settings(settings(), from)) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

std::string TerminalRun::wait_for_screen(const std::string& expected) {
    const auto deadline = Clock::now() + 5s;
    // No sleep is needed, as screen() itself waits up to 50 ms for more. `expected` is the whole
    // screen since the start, not just its latest part.
    while (screen() != expected && Clock::now() < deadline) {
    }
    return shown_;
}

std::string TerminalRun::screen() {
    pollfd ready{master_, POLLIN, 0};
    // Reads until the terminal has been quiet for 50 ms; shown_ keeps the earlier text, since
    // bytes read from the master cannot be read again.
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

int TerminalRun::wait_for_stop() {
    pollfd report{reports_, POLLIN, 0};
    int stopped_by = 0;
    // A timeout leaves 0, and a report cut short is turned back into 0.
    if (poll(&report, 1, 5000) > 0 &&
        read(reports_, &stopped_by, sizeof stopped_by) != static_cast<ssize_t>(sizeof stopped_by)) {
        stopped_by = 0;
    }
    return stopped_by;
}

std::string TerminalRun::output() {
    std::string written;
    if (other_master_ >= 0) {
        pollfd ready{other_master_, POLLIN, 0};
        char bytes[4096];
        // A terminal gives no plain end of file, so 100 ms of silence counts as the end, as does a
        // failed read.
        for (ssize_t count;
             poll(&ready, 1, 100) > 0 && (count = read(other_master_, bytes, sizeof bytes)) > 0;) {
            written.append(bytes, static_cast<std::size_t>(count));
        }
        return written;
    }
    // Reading the pipe blocks until its last writer has closed it. The file is opened afresh, and
    // only that descriptor is closed below.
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

long TerminalRun::processor_ticks() const {
    std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The program's name, in parentheses, may itself hold spaces or parentheses, so fields are
    // counted from after the last ')'. values[0] is then field 3, the state, which makes
    // values[11] and values[12] fields 14 and 15, the user and system time.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
    return values.size() > 12 ? std::stol(values[11]) + std::stol(values[12]) : -1;
}

bool TerminalRun::settings_change_before_the_end(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    bool changed = false;
    // Looks without pausing, to catch even a short change.
    while (still_running() && Clock::now() < deadline) {
        changed = changed || !same_settings(settings(), before_);
    }
    return changed;
}

int TerminalRun::wait_for_end(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // If an earlier still_running() has already reaped the child, waitpid now returns -1, which
    // ends the loop at once with the status_ stored then.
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
    report_child_problems();
    return status_;
}

std::string TerminalRun::left_for_the_shell() {
    termios peek = settings();
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // incomplete lines count too
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 0;
    // TCSANOW keeps the unread input, which TCSAFLUSH would discard. With VMIN and VTIME at 0 the
    // read returns at once even when nothing is left.
    tcsetattr(slave_, TCSANOW, &peek);
    char bytes[256];
    const ssize_t count = read(slave_, bytes, sizeof bytes);
    tcsetattr(slave_, TCSANOW, &before_);
    return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : "";
}
