// Preloaded into the program (LD_PRELOAD) by the key wait's tests, to give it
// on demand what a real system gives only now and then: a poll or a read
// interrupted by a signal (EINTR), a terminal reported readable before any
// key is there, a pause after poll returns in which a signal comes and goes.
// ZADANIA_FAULT names the one fault of a run:
//   poll_interrupted          the key wait's first poll fails with EINTR
//   terminal_ready_too_soon   the key wait's first poll reports the terminal
//                             readable at once, with nothing to read
//   read_interrupted          the same, and the read that follows fails with
//                             EINTR, as one woken by a signal's handler
//   pause_after_poll=MS       each poll of the key wait returns MS ms late
//   write_cut=N               the first write to standard output takes at
//                             most N bytes, as a pipe or a disk may take part
//   write_interrupted         the first write to standard output fails with
//                             EINTR, as one interrupted by a signal's handler
//   write_nothing             every write to standard output takes nothing
//                             and returns 0, with errno left as it was
//   input_poll_interrupted    the first poll of standard input fails with EINTR
//   input_poll_fails          every poll of standard input fails with ENOMEM
// The key wait's poll is the one that watches two descriptors, the terminal
// first; a poll of standard input watches it alone. Each fault made is
// written as a line to the file $ZADANIA_FAULT_LOG, so that a test knows it
// happened.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool fault_is(const char* name) {
    const char* fault = std::getenv("ZADANIA_FAULT");
    return fault != nullptr && std::strncmp(fault, name, std::strlen(name)) == 0;
}

void log_fault(const char* what) {
    const char* path = std::getenv("ZADANIA_FAULT_LOG");
    if (path == nullptr) {
        return;
    }
    const int log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log >= 0) {
        if (write(log, what, std::strlen(what)) < 0 || write(log, "\n", 1) < 0) {
            // the test finds the line missing
        }
        close(log);
    }
}

bool is_key_wait_poll(const pollfd* watched, nfds_t count) {
    return count == 2 && isatty(watched[0].fd) == 1;
}

bool is_input_poll(const pollfd* watched, nfds_t count) {
    return count == 1 && watched[0].fd == STDIN_FILENO;
}

// Each fault is made once in a run, except the pause.
bool first_time(bool& done) {
    const bool first = !done;
    done = true;
    return first;
}

bool poll_fault_made = false;
bool read_fault_made = false;
bool write_fault_made = false;
bool input_poll_fault_made = false;

}  // namespace

namespace {

using Poll = int (*)(pollfd*, nfds_t, int);

int poll_with_faults(Poll real_poll, pollfd* watched, nfds_t count, int timeout_ms) {
    if (is_input_poll(watched, count)) {
        if (fault_is("input_poll_interrupted") && first_time(input_poll_fault_made)) {
            log_fault("input_poll_interrupted");
            errno = EINTR;
            return -1;
        }
        if (fault_is("input_poll_fails")) {
            if (first_time(input_poll_fault_made)) {
                log_fault("input_poll_fails");
            }
            errno = ENOMEM;
            return -1;
        }
    }
    if (is_key_wait_poll(watched, count)) {
        if (fault_is("poll_interrupted") && first_time(poll_fault_made)) {
            log_fault("poll_interrupted");
            errno = EINTR;
            return -1;
        }
        if ((fault_is("terminal_ready_too_soon") || fault_is("read_interrupted")) &&
            first_time(poll_fault_made)) {
            log_fault("terminal_ready_too_soon");
            watched[0].revents = POLLIN;
            watched[1].revents = 0;
            return 1;
        }
    }
    const int result = real_poll(watched, count, timeout_ms);
    if (is_key_wait_poll(watched, count) && fault_is("pause_after_poll=")) {
        const long pause_ms = std::strtol(std::getenv("ZADANIA_FAULT") + 17, nullptr, 10);
        const timespec pause{pause_ms / 1000, (pause_ms % 1000) * 1000000};
        const int saved_errno = errno;
        log_fault("pause_after_poll");
        nanosleep(&pause, nullptr);
        errno = saved_errno;
    }
    return result;
}

bool read_is_interrupted(int fd) {
    if (fault_is("read_interrupted") && isatty(fd) == 1 && first_time(read_fault_made)) {
        log_fault("read_interrupted");
        errno = EINTR;
        return true;
    }
    return false;
}

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Write = ssize_t (*)(int, const void*, size_t);

ssize_t write_with_faults(Write real_write, int fd, const void* bytes, size_t size) {
    if (fd != STDOUT_FILENO) {
        return real_write(fd, bytes, size);
    }
    if (fault_is("write_cut=") && first_time(write_fault_made)) {
        const size_t most = std::strtoul(std::getenv("ZADANIA_FAULT") + 10, nullptr, 10);
        log_fault("write_cut");
        return real_write(fd, bytes, size < most ? size : most);
    }
    if (fault_is("write_interrupted") && first_time(write_fault_made)) {
        log_fault("write_interrupted");
        errno = EINTR;
        return -1;
    }
    if (fault_is("write_nothing")) {
        if (first_time(write_fault_made)) {
            log_fault("write_nothing");
        }
        return 0;
    }
    return real_write(fd, bytes, size);
}

}  // namespace

// Both the plain calls and those a build with _FORTIFY_SOURCE makes.
extern "C" int poll(pollfd* watched, nfds_t count, int timeout_ms) {
    static const auto real_poll = next_definition<Poll>("poll");
    return poll_with_faults(real_poll, watched, count, timeout_ms);
}

extern "C" int __poll_chk(pollfd* watched, nfds_t count, int timeout_ms, size_t size) {
    using PollChecked = int (*)(pollfd*, nfds_t, int, size_t);
    static const auto real_poll = next_definition<PollChecked>("__poll_chk");
    if (is_key_wait_poll(watched, count) || is_input_poll(watched, count)) {
        return poll_with_faults(next_definition<Poll>("poll"), watched, count, timeout_ms);
    }
    return real_poll(watched, count, timeout_ms, size);
}

extern "C" ssize_t read(int fd, void* bytes, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real_read = next_definition<Read>("read");
    return read_is_interrupted(fd) ? -1 : real_read(fd, bytes, size);
}

extern "C" ssize_t __read_chk(int fd, void* bytes, size_t size, size_t buffer_size) {
    using ReadChecked = ssize_t (*)(int, void*, size_t, size_t);
    static const auto real_read = next_definition<ReadChecked>("__read_chk");
    return read_is_interrupted(fd) ? -1 : real_read(fd, bytes, size, buffer_size);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    static const auto real_write = next_definition<Write>("write");
    return write_with_faults(real_write, fd, bytes, size);
}
