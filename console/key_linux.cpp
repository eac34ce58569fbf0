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
#include <cstddef>
#include <ctime>

#include "console/key.h"

namespace console {
namespace {

// During the wait every signal that would end the program, and those by
// which job control stops it from outside (Ctrl-Z itself is a key during the
// wait), is held back and taken from a signalfd, so that the terminal is
// restored before it takes effect. The signals that do not end a program by
// default are left alone; SIGKILL and SIGSTOP cannot be held. The faults
// (SIGSEGV and the like) are held too: one sent by kill is taken as any
// other, and a real fault ends the program whatever the mask says.
enum class DuringTheWait {
    left_alone,  // cannot be held (SIGKILL, SIGSTOP), or ends nothing by default
    stops,       // job control's stops from outside: the program stops, then waits again
    ends,        // ends the program once the terminal is put back
};

DuringTheWait rule_for(int signal_number) {
    switch (signal_number) {
        case SIGKILL:
        case SIGSTOP:
        case SIGCHLD:
        case SIGCONT:
        case SIGURG:
        case SIGWINCH:
            return DuringTheWait::left_alone;
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
            return DuringTheWait::stops;
        default:
            return DuringTheWait::ends;
    }
}

// The signals to hold during the wait, leaving out those that were already
// blocked when it began (they stay as the program was started with them).
sigset_t held_signals(const sigset_t& blocked_before) {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
        if (rule_for(signal_number) != DuringTheWait::left_alone &&
            sigismember(&blocked_before, signal_number) != 1) {
            sigaddset(&signals, signal_number);  // fails harmlessly for the C library's own
        }
    }
    return signals;
}

bool is_ignored(int signal_number) {
    struct sigaction action {};
    return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

struct Wait {
    int tty;
    int signal_fd;
    bool can_be_stopped;
    termios saved;         // the settings to put back at the end
    bool changed = false;  // the terminal is in the one-key mode
};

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

// The terminal is changed only by the program in its foreground, as a
// well-behaved terminal program does: from the background the settings and
// the keys belong to the shell or the job in front. A job that job control
// can stop (SIGTTOU neither ignored nor held back when the program started)
// makes the change with SIGTTOU let through, so that from the background it
// is stopped before anything changes, and makes it once it is continued in
// the foreground. A job that cannot be stopped and is not in the foreground
// does not wait at all. TCSAFLUSH drops what was typed before the wait
// began: only a new key counts.
bool enter_one_key_mode(Wait& wait) {
    if (!wait.can_be_stopped && tcgetpgrp(wait.tty) != getpgrp()) {
        return false;
    }
    sigset_t tty_output;
    sigemptyset(&tty_output);
    sigaddset(&tty_output, SIGTTOU);
    if (wait.can_be_stopped) {
        sigprocmask(SIG_UNBLOCK, &tty_output, nullptr);
    }
    const termios one_key = one_key_settings(wait.saved);
    int result = 0;
    do {
        result = tcsetattr(wait.tty, TCSAFLUSH, &one_key);
    } while (result != 0 && errno == EINTR);
    sigprocmask(SIG_BLOCK, &tty_output, nullptr);
    // It fails with EIO in an orphaned background group, which no one can continue.
    wait.changed = result == 0;
    return wait.changed;
}

// Puts the settings back, if they were changed: a program that never
// changed them leaves the terminal and what was typed at it alone.
// TCSAFLUSH also drops whatever is left unread of the key. SIGTTOU is held
// back here, so the settings are put back even from the background.
void restore(Wait& wait) {
    if (!wait.changed) {
        return;
    }
    while (tcsetattr(wait.tty, TCSAFLUSH, &wait.saved) != 0 && errno == EINTR) {
    }
    wait.changed = false;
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

// Whether the bytes of an escape sequence read so far hold the whole of it:
// CSI (ESC [, parameter and intermediate bytes, a final byte), SS3 (ESC O
// and a letter), the Linux console's F1 to F5 (ESC [ [ and a letter), or
// Alt with a key (ESC and the key). An Esc alone is whole only once no more
// comes (see read_rest_of_key).
bool holds_whole_escape_sequence(const unsigned char* bytes, std::size_t count) {
    if (count < 2) {
        return false;
    }
    if (bytes[1] == 'O') {
        return count >= 3;
    }
    if (bytes[1] != '[') {
        return true;
    }
    if (count >= 3 && bytes[2] == '[') {
        return count >= 4;
    }
    for (std::size_t i = 2; i < count; ++i) {
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7e) {
            return true;
        }
    }
    return false;
}

// Whether the bytes read so far hold a whole key: an arrow or function
// key's escape sequence, a letter such as the Polish a-ogonek in its two or
// more bytes of UTF-8, or any other single byte.
bool holds_whole_key(const unsigned char* bytes, std::size_t count) {
    constexpr unsigned char escape = 0x1b;
    if (count == 0) {
        return false;
    }
    if (bytes[0] == escape) {
        return holds_whole_escape_sequence(bytes, count);
    }
    const unsigned char lead = bytes[0];
    const std::size_t utf8_length = lead >= 0xf0 && lead < 0xf8   ? 4
                                    : lead >= 0xe0 && lead < 0xf0 ? 3
                                    : lead >= 0xc0 && lead < 0xe0 ? 2
                                                                  : 1;
    return count >= utf8_length;
}

// The monotonic clock, in milliseconds.
long long milliseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Reads the rest of the key whose first bytes were read, so that no part of
// it is left for the shell. Over ssh on a slow link the bytes of one key
// may come apart, so each next byte is awaited up to a gap (longer than a
// terminal program's: vim's ttimeoutlen is 100 ms), and an Esc alone, which
// may be the start of a sequence, ends the wait once that gap has passed.
// A sequence is taken to a limit of bytes and of time. Whatever follows the
// key within a short quiet time (a key held down, a paste) is read too,
// to a limit, so that a flood cannot hold the program.
void read_rest_of_key(int tty, const unsigned char* first, std::size_t first_count) {
    constexpr int gap_within_key_ms = 250;
    constexpr long long key_time_limit_ms = 1000;
    constexpr std::size_t longest_key = 32;
    std::array<unsigned char, longest_key> key{};
    std::size_t key_count = std::min(first_count, key.size());
    std::copy(first, first + key_count, key.begin());
    const long long key_ends_by = milliseconds_now() + key_time_limit_ms;
    pollfd pending{tty, POLLIN, 0};
    while (!holds_whole_key(key.data(), key_count) && key_count < key.size()) {
        const long long left_ms = key_ends_by - milliseconds_now();
        if (left_ms <= 0 ||
            poll(&pending, 1, static_cast<int>(std::min<long long>(left_ms, gap_within_key_ms))) <=
                0) {
            break;
        }
        const ssize_t count = read(tty, key.data() + key_count, key.size() - key_count);
        if (count <= 0) {
            return;
        }
        key_count += static_cast<std::size_t>(count);
    }
    constexpr int quiet_time_ms = 30;
    constexpr int most_reads = 8;
    for (int reads = 0; reads < most_reads && poll(&pending, 1, quiet_time_ms) > 0; ++reads) {
        std::array<unsigned char, 64> bytes{};
        if (read(tty, bytes.data(), bytes.size()) <= 0) {
            return;
        }
    }
}

// A stop signal: the terminal is put back, the program stops, and once it
// is continued it takes the terminal's settings afresh (a shell or stty may
// have changed them meanwhile) and enters the one-key mode again. False when
// the terminal has gone in between.
bool stop_and_continue(Wait& wait, int signal_number) {
    restore(wait);
    stop_by(signal_number);
    return tcgetattr(wait.tty, &wait.saved) == 0 && enter_one_key_mode(wait);
}

// The next signal that is not ignored, or 0. The signalfd does not block:
// a stop that poll saw may be gone by the time it is read (SIGCONT discards
// a pending stop), and then there is nothing to take and the wait goes on.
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
bool act_on_signal(Wait& wait, int* ending_signal) {
    const int signal_number = take_signal(wait.signal_fd);
    if (signal_number == 0) {
        return true;
    }
    if (rule_for(signal_number) == DuringTheWait::stops) {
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
            if (!act_on_signal(wait, ending_signal)) {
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
            read_rest_of_key(wait.tty, bytes.data(), static_cast<std::size_t>(count));
            return bytes[0];
        }
    }
}

}  // namespace

int read_key() {
    // The wait holds the answer on the screen whose keys it takes, so the
    // output must be the controlling terminal itself: tcgetpgrp() answers
    // for that one alone (ENOTTY for another, as for a file or a pipe).
    // With the output in a file or a pipe there is nothing on the screen
    // to hold, and the terminal is left alone: a program reading the pipe
    // (a pager) could otherwise take the one-key mode for the terminal's
    // own settings and put it back when it quits, after this run has
    // ended. With it on another terminal (`zadania > /dev/pts/3`) the
    // answer is on a screen that this one does not show.
    if (tcgetpgrp(STDOUT_FILENO) < 0) {
        return -1;
    }
    // A shell without job control starts an asynchronous command (`cmd &`)
    // with SIGINT and SIGQUIT ignored. Such a run is not the dialogue at the
    // terminal's front, even while its process group is still the
    // foreground one for a moment, and its key wait would take keys or
    // settings from the shell that goes on at the terminal.
    if (is_ignored(SIGINT) && is_ignored(SIGQUIT)) {
        return -1;
    }
    // Reading is all the wait does with the terminal (its settings are
    // changed through any open descriptor), so it asks for no more: a
    // sandbox that lets nothing be opened for writing still has the wait.
    const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        return -1;  // no controlling terminal (a script, a service): nothing to wait on
    }
    Wait wait{tty, -1, false, {}};
    if (tcgetattr(tty, &wait.saved) != 0) {
        close(tty);
        return -1;
    }

    sigset_t previous_mask;
    sigprocmask(SIG_BLOCK, nullptr, &previous_mask);
    const sigset_t held = held_signals(previous_mask);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    wait.can_be_stopped = sigismember(&previous_mask, SIGTTOU) == 0 && !is_ignored(SIGTTOU);
    wait.signal_fd = signalfd(-1, &held, SFD_CLOEXEC | SFD_NONBLOCK);

    int key = -1;
    int ending_signal = 0;
    if (wait.signal_fd >= 0 && enter_one_key_mode(wait)) {
        key = wait_for_key(wait, &ending_signal);
    }
    restore(wait);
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
