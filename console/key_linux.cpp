// The key read on a Linux terminal. Like the console keyboard of the home
// platform, the key comes from the controlling terminal, not from standard
// input: the terminal is switched to a non-canonical, non-echoing mode for
// one key and its settings are put back on every path, also when a signal
// that ends the program arrives during the wait.
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "console/key.h"

namespace console {
namespace {

// Signals whose default action ends the program. They are held back while
// the terminal is changed, so that it is restored before they take effect.
sigset_t ending_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&signals, signal_number);
    }
    return signals;
}

bool is_ignored(int signal_number) {
    struct sigaction action {};
    return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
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

// Returns the first byte of the key, or -1 when the terminal goes away or a
// signal that ends the program arrives; that signal is stored in
// *ending_signal.
int wait_for_key(int tty, int signal_fd, int* ending_signal) {
    std::array<pollfd, 2> watched{{{tty, POLLIN, 0}, {signal_fd, POLLIN, 0}}};
    for (;;) {
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (watched[1].revents != 0) {
            signalfd_siginfo info{};
            if (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info) &&
                !is_ignored(static_cast<int>(info.ssi_signo))) {
                *ending_signal = static_cast<int>(info.ssi_signo);
                return -1;
            }
            continue;
        }
        if (watched[0].revents != 0) {
            std::array<unsigned char, 64> bytes{};
            const ssize_t count = read(tty, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return -1;  // the terminal hung up
            }
            discard_rest_of_key(tty);
            return bytes[0];
        }
    }
}

void restore(int tty, const termios& saved) {
    // TCSAFLUSH also drops whatever is left unread of the key.
    while (tcsetattr(tty, TCSAFLUSH, &saved) != 0 && errno == EINTR) {
    }
}

}  // namespace

int read_key() {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        return -1;  // no controlling terminal (a script, a service): nothing to wait on
    }
    termios saved{};
    if (tcgetattr(tty, &saved) != 0) {
        close(tty);
        return -1;
    }

    const sigset_t ending = ending_signals();
    sigset_t previous_mask;
    sigprocmask(SIG_BLOCK, &ending, &previous_mask);
    const int signal_fd = signalfd(-1, &ending, SFD_CLOEXEC);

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

    int key = -1;
    int ending_signal = 0;
    // TCSAFLUSH drops what was typed before the wait began: only a new key counts.
    if (signal_fd >= 0 && tcsetattr(tty, TCSAFLUSH, &one_key) == 0) {
        key = wait_for_key(tty, signal_fd, &ending_signal);
    }
    restore(tty, saved);
    if (signal_fd >= 0) {
        close(signal_fd);
    }
    close(tty);

    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    if (ending_signal != 0) {
        raise(ending_signal);  // the terminal is back as it was; now end as the signal would
    }
    return key;
}

}  // namespace console
