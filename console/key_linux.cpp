// The key read on a Linux terminal. Like the console keyboard of the home
// platform, the key comes from the controlling terminal, not from standard
// input: the terminal is switched to a non-canonical, non-echoing mode for
// one key and its settings are put back on every path, also when a signal
// that ends or stops the program arrives during the wait.
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "console/key.h"

namespace console {
namespace {

// Signals whose default action ends the program, and those by which job
// control stops it from outside (Ctrl-Z itself is a key during the wait).
// Both are held back during the wait and taken from a signalfd, so that the
// terminal is restored before they take effect.
constexpr std::array<int, 4> ending_signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 3> stopping_signals = {SIGTSTP, SIGTTIN, SIGTTOU};

sigset_t held_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal_number : ending_signals) {
        sigaddset(&signals, signal_number);
    }
    for (const int signal_number : stopping_signals) {
        sigaddset(&signals, signal_number);
    }
    return signals;
}

bool is_stopping(int signal_number) {
    return std::find(stopping_signals.begin(), stopping_signals.end(), signal_number) !=
           stopping_signals.end();
}

bool is_ignored(int signal_number) {
    struct sigaction action {};
    return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

termios one_key_settings(const termios& saved) {
    termios one_key = saved;
    // No line editing: a single byte completes the read, without Enter.
    one_key.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // The key is not shown.
    one_key.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Ctrl-C, Ctrl-\ and Ctrl-Z are keys like any other, not signals.
    one_key.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    // Ctrl-V and Ctrl-O are keys too, not line-editing commands.
    one_key.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    // Ctrl-S and Ctrl-Q are keys, not flow control that would stop the terminal.
    one_key.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // A break is read as a key instead of raising SIGINT.
    one_key.c_iflag &= ~static_cast<tcflag_t>(BRKINT);
    // Block until at least one byte, with no timeout.
    one_key.c_cc[VMIN] = 1;
    one_key.c_cc[VTIME] = 0;
    return one_key;
}

// The terminal's settings are changed with SIGTTOU let through, unless the
// program was started with it held back: a job in the background is then
// stopped by job control before anything changes, and the change is made
// once the job is continued in the foreground. TCSAFLUSH drops what was
// typed before the wait began: only a new key counts.
bool enter_one_key_mode(int tty, const termios& saved, bool stop_in_background) {
    sigset_t tty_output;
    sigemptyset(&tty_output);
    sigaddset(&tty_output, SIGTTOU);
    if (stop_in_background) {
        sigprocmask(SIG_UNBLOCK, &tty_output, nullptr);
    }
    const termios one_key = one_key_settings(saved);
    int result = 0;
    do {
        result = tcsetattr(tty, TCSAFLUSH, &one_key);
    } while (result != 0 && errno == EINTR);
    sigprocmask(SIG_BLOCK, &tty_output, nullptr);
    return result == 0;
}

void restore(int tty, const termios& saved) {
    // TCSAFLUSH also drops whatever is left unread of the key. SIGTTOU is
    // held back here, so the settings are put back even from the background.
    while (tcsetattr(tty, TCSAFLUSH, &saved) != 0 && errno == EINTR) {
    }
}

// Stops the program by the signal that was held back, as it would have
// stopped without the wait; returns when the program is continued.
void stop_by(int signal_number) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    raise(signal_number);                      // pending while it is held back
    sigprocmask(SIG_UNBLOCK, &only, nullptr);  // taken here: the program stops
    sigprocmask(SIG_BLOCK, &only, nullptr);
}

// An arrow or function key sends an escape sequence and a letter such as
// the Polish a-ogonek sends two bytes; they may come in more than one read.
// Reads whatever follows within a short quiet time, so that no part of the
// key is left for the shell.
void discard_rest_of_key(int tty) {
    constexpr int quiet_time_ms = 30;
    constexpr int most_reads = 8;  // a key held down or a flood cannot hold the program
    pollfd pending{tty, POLLIN, 0};
    for (int reads = 0; reads < most_reads && poll(&pending, 1, quiet_time_ms) > 0; ++reads) {
        std::array<unsigned char, 64> bytes{};
        if (read(tty, bytes.data(), bytes.size()) <= 0) {
            return;
        }
    }
}

struct Wait {
    int tty;
    int signal_fd;
    bool stop_in_background;
    termios saved;  // the settings to put back at the end
};

// A stop signal: the terminal is put back, the program stops, and once it
// is continued it takes the terminal's settings afresh (a shell or stty may
// have changed them meanwhile) and enters the one-key mode again. False when
// the terminal has gone in between.
bool stop_and_continue(Wait& wait, int signal_number) {
    restore(wait.tty, wait.saved);
    stop_by(signal_number);
    return tcgetattr(wait.tty, &wait.saved) == 0 &&
           enter_one_key_mode(wait.tty, wait.saved, wait.stop_in_background);
}

// The next signal that is not ignored, or 0.
int take_signal(int signal_fd) {
    signalfd_siginfo info{};
    if (read(signal_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        return 0;
    }
    const int signal_number = static_cast<int>(info.ssi_signo);
    return is_ignored(signal_number) ? 0 : signal_number;
}

// Acts on a signal taken during the wait: a stop signal stops the program
// and the wait goes on; one that ends the program is stored in
// *ending_signal and ends the wait. False when the wait is over.
bool wait_on_after_signal(Wait& wait, int* ending_signal) {
    const int signal_number = take_signal(wait.signal_fd);
    if (signal_number == 0) {
        return true;
    }
    if (is_stopping(signal_number)) {
        return stop_and_continue(wait, signal_number);
    }
    *ending_signal = signal_number;
    return false;
}

// Returns the first byte of the key, or -1 when the terminal goes away or a
// signal that ends the program arrives; that signal is stored in
// *ending_signal.
int wait_for_key(Wait& wait, int* ending_signal) {
    std::array<pollfd, 2> watched{{{wait.tty, POLLIN, 0}, {wait.signal_fd, POLLIN, 0}}};
    for (;;) {
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (watched[1].revents != 0) {
            if (!wait_on_after_signal(wait, ending_signal)) {
                return -1;
            }
            continue;
        }
        if (watched[0].revents != 0) {
            std::array<unsigned char, 64> bytes{};
            const ssize_t count = read(wait.tty, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return -1;  // the terminal hung up
            }
            discard_rest_of_key(wait.tty);
            return bytes[0];
        }
    }
}

}  // namespace

int read_key() {
    // The wait holds the answer on the screen. With the output in a file or
    // a pipe there is nothing on the screen to hold, and the terminal is
    // left alone: a program reading the pipe (a pager) could otherwise take
    // the one-key mode for the terminal's own settings and put it back when
    // it quits, after this run has ended.
    if (isatty(STDOUT_FILENO) == 0) {
        return -1;
    }
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        return -1;  // no controlling terminal (a script, a service): nothing to wait on
    }
    Wait wait{tty, -1, false, {}};
    if (tcgetattr(tty, &wait.saved) != 0) {
        close(tty);
        return -1;
    }

    const sigset_t held = held_signals();
    sigset_t previous_mask;
    sigprocmask(SIG_BLOCK, &held, &previous_mask);
    wait.stop_in_background = sigismember(&previous_mask, SIGTTOU) == 0;
    wait.signal_fd = signalfd(-1, &held, SFD_CLOEXEC);

    int key = -1;
    int ending_signal = 0;
    if (wait.signal_fd >= 0 && enter_one_key_mode(tty, wait.saved, wait.stop_in_background)) {
        key = wait_for_key(wait, &ending_signal);
    }
    restore(tty, wait.saved);
    if (wait.signal_fd >= 0) {
        close(wait.signal_fd);
    }
    close(tty);

    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    if (ending_signal != 0) {
        raise(ending_signal);  // the terminal is back as it was; now end as the signal would
    }
    return key;
}

}  // namespace console
