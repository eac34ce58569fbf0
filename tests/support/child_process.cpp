#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "scratch.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

void close_fd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// On the child's side a failed step cannot fail the test: it is written to
// standard error, which the test reads, and the child ends with 126.
void require(bool ok, const char* what) {
    if (!ok) {
        const std::string text = std::string("harness: ") + what + ": " + std::strerror(errno);
        if (write(STDERR_FILENO, text.data(), text.size()) < 0) {
            _exit(125);
        }
        _exit(126);
    }
}

// Makes `fd` the standard stream `stream`.
void require_as(int stream, int fd, const char* what) {
    // A failed open must be caught before dup2, which would replace its errno with one for a bad
    // descriptor and hide the cause.
    require(fd >= 0 && dup2(fd, stream) == stream, what);
}

[[noreturn]] void become_program(const std::vector<std::string>& command,
                                 const ChildOptions& options, int input[2], int output[2],
                                 int errors[2]) {
    setsid();  // a new session: no controlling terminal
    signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (dup2(errors[1], STDERR_FILENO) != STDERR_FILENO) {
        _exit(126);
    }
    for (const std::string& setting : options.environment) {
        require(putenv(const_cast<char*>(setting.c_str())) == 0, "putenv");
    }
    if (options.close_input) {
        close(0);
    } else if (!options.input_path.empty()) {
        require_as(0, open(options.input_path.c_str(), O_RDONLY), "the input file");
    } else if (options.input_write_only) {
        require_as(0, open("/dev/null", O_WRONLY), "/dev/null as the input");
    } else if (options.input_socket) {
        require_as(0, socket(AF_INET, SOCK_STREAM, 0), "the socket as the input");
    } else {
        require_as(0, input[0], "the input pipe");
        if (options.input_nonblocking) {
            require(fcntl(0, F_SETFL, O_NONBLOCK) == 0, "the input pipe set not to block");
        }
    }
    if (options.close_output) {
        close(1);
    } else if (options.output_sealed) {
        const int sealed = memfd_create("zadania_output", MFD_ALLOW_SEALING);
        require(sealed >= 0 && fcntl(sealed, F_ADD_SEALS, F_SEAL_WRITE) == 0, "the sealed output");
        require_as(1, sealed, "the sealed output");
    } else if (options.output_read_only) {
        require_as(1, open("/dev/null", O_RDONLY), "/dev/null as the output");
    } else if (!options.output_path.empty()) {
        require_as(1, open(options.output_path.c_str(), O_WRONLY), "the output file");
    } else {
        require_as(1, output[1], "the output pipe");
    }
    for (int fd = 3; fd < 256; ++fd) {
        close(fd);
    }
    if (options.memory_limit > 0) {
        const rlimit memory{options.memory_limit, options.memory_limit};
        require(setrlimit(RLIMIT_AS, &memory) == 0, "the memory limit");
    }
    if (options.file_size_limit > 0) {
        const rlimit file_size{options.file_size_limit, options.file_size_limit};
        require(setrlimit(RLIMIT_FSIZE, &file_size) == 0, "the file size limit");
        signal(SIGXFSZ, SIG_IGN);  // a write beyond it fails with EFBIG instead
    }
    exec_command(command);
}

}  // namespace

void exec_command(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    // execvp returns only on failure. _exit then skips the exit handlers and stream buffers copied
    // from the parent, which exit would run and flush a second time.
    execvp(argv[0], argv.data());
    _exit(127);
}

PipedRun::PipedRun(const std::vector<std::string>& command, const ChildOptions& options)
    : options_(options), started_(Clock::now()) {
    signal(SIGPIPE, SIG_IGN);  // the program may stop reading before all is typed
    int input[2], output[2], errors[2];
    check(pipe2(input, O_CLOEXEC) == 0 && pipe2(output, O_CLOEXEC) == 0 &&
              pipe2(errors, O_CLOEXEC) == 0,
          "pipe");
    if (options.output_room > 0) {
        // The program's end of the pipe is the same open file as this one.
        check(fcntl(output[1], F_SETFL, O_NONBLOCK) == 0, "the output set not to block");
        const int capacity = fcntl(output[0], F_GETPIPE_SZ);
        check(capacity > 0 && static_cast<std::size_t>(capacity) > options.output_room,
              "the output pipe's size");
        filler_size_ = static_cast<std::size_t>(capacity) - options.output_room;
        const std::string filler(filler_size_, '#');
        check(write(output[1], filler.data(), filler.size()) == static_cast<ssize_t>(filler.size()),
              "the output pipe's filler");
        holding_output_ = true;
    }
    child_ = fork();
    check(child_ >= 0, "fork");
    if (child_ == 0) {
        become_program(command, options, input, output, errors);
    }
    close(input[0]);
    close(output[1]);
    close(errors[1]);
    input_ = input[1];
    fcntl(input_, F_SETFL, O_NONBLOCK);
    outputs_[0] = output[0];
    outputs_[1] = errors[0];
    if (options.output_unread) {
        close_fd(outputs_[0]);  // the program's writes meet a pipe nobody reads
    }
}

PipedRun::~PipedRun() {
    // Until finish has reaped the child, its pid cannot be reused; afterwards the number may
    // belong to another process and must not be signalled.
    if (!finished_) {
        kill(-child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    close_fd(input_);
    close_fd(outputs_[0]);
    close_fd(outputs_[1]);
}

bool PipedRun::exchange(Clock::time_point until, bool typing) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) {
        return false;
    }
    const bool has_pending = typing && input_ >= 0 && !pending_.empty();
    const bool holding = holding_output();
    pollfd watched[3] = {{holding ? -1 : outputs_[0], POLLIN, 0},
                         {outputs_[1], POLLIN, 0},
                         {has_pending ? input_ : -1, POLLOUT, 0}};
    const int most_ms = holding ? 2 : static_cast<int>(left.count());  // looks again soon
    if (poll(watched, 3, std::min(most_ms, static_cast<int>(left.count()))) < 0) {
        check(errno == EINTR, "poll");
        return true;
    }
    for (int i = 0; i < 2; ++i) {
        if (watched[i].revents != 0) {
            read_output(i);
        }
    }
    if (watched[2].revents != 0) {
        const ssize_t count = write(input_, pending_.data(), pending_.size());
        if (count > 0) {
            pending_.erase(0, static_cast<std::size_t>(count));
        } else if (count < 0 && errno != EAGAIN) {
            pending_.clear();  // the program has stopped reading
        }
    }
    return true;
}

void PipedRun::type(const std::string& bytes) {
    pending_ += bytes;
    const auto deadline = started_ + options_.deadline;
    while (!pending_.empty() && input_ >= 0 && exchange(deadline, true)) {
    }
}

void PipedRun::close_input() {
    close_fd(input_);
}

const std::string& PipedRun::read_until_size(std::size_t size, std::chrono::milliseconds wait) {
    const auto until = std::min(Clock::now() + wait, started_ + options_.deadline);
    while (outcome_.written.size() < size && outputs_[0] >= 0 && exchange(until, false)) {
    }
    return outcome_.written;
}

ChildOutcome PipedRun::finish() {
    if (finished_) {
        return outcome_;
    }
    if (!options_.keep_input_open) {
        close_input();
    }
    const auto deadline = started_ + options_.deadline;
    // The run is over when both outputs have ended, or when the program has
    // ended: what it wrote is in the pipes by then. (Processes it started
    // may hold the pipes open longer, as Wine's background services do.)
    int status = 0;
    bool ended = false;
    while (outputs_[0] >= 0 || outputs_[1] >= 0) {
        if (waitpid(child_, &status, WNOHANG) == child_) {
            ended = true;
            while (drain_outputs()) {
            }
            break;
        }
        // A slice of 10 ms at most, so that the program's end is seen soon;
        // a slice that is over (on a busy machine) is no deadline.
        exchange(std::min(Clock::now() + 10ms, deadline), false);
        if (Clock::now() >= deadline) {
            outcome_.timed_out = true;
            kill(-child_, SIGKILL);
            break;
        }
    }
    close_input();
    // Both outputs are closed; the program still has until the deadline to end.
    while (!ended && waitpid(child_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            outcome_.timed_out = true;
            kill(-child_, SIGKILL);
            waitpid(child_, &status, 0);
            break;
        }
        usleep(1000);
    }
    finished_ = true;
    outcome_.written.erase(0, filler_size_);
    if (WIFEXITED(status)) {
        outcome_.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome_.terminating_signal = WTERMSIG(status);
    }
    return outcome_;
}

bool PipedRun::holding_output() {
    // A pipe set not to block takes a short write whole or not at all, so
    // nothing shows when the program meets it full: it is given 300 ms.
    if (holding_output_ && Clock::now() - started_ > 300ms) {
        holding_output_ = false;
    }
    return holding_output_;
}

bool PipedRun::read_output(int which) {
    std::string* into[2] = {&outcome_.written, &outcome_.errors};
    char bytes[65536];
    const ssize_t count = read(outputs_[which], bytes, sizeof bytes);
    // End of file and errors are treated alike; the -1 left by close_fd ends the loops that wait
    // for this stream.
    if (count <= 0) {
        close_fd(outputs_[which]);
        return false;
    }
    into[which]->append(bytes, static_cast<std::size_t>(count));
    return true;
}

bool PipedRun::drain_outputs() {
    bool read_something = false;
    for (int i = 0; i < 2; ++i) {
        pollfd ready{outputs_[i], POLLIN, 0};
        if (outputs_[i] >= 0 && poll(&ready, 1, 0) > 0) {
            // read_output stands on the left so that it runs even when the other stream has
            // already given bytes.
            read_something = read_output(i) || read_something;
        }
    }
    return read_something;
}

std::string how_it_ended(const ChildOutcome& outcome) {
    std::ostringstream text;
    // Tested first, because a run killed at the deadline can carry SIGKILL as its terminating
    // signal too.
    if (outcome.timed_out) {
        text << "killed at the deadline";
    } else if (outcome.terminating_signal != 0) {
        text << "ended by signal " << outcome.terminating_signal;
    } else {
        text << "exit status " << outcome.exit_status;
    }
    text << "; standard error: \"" << outcome.errors << "\"";
    return text.str();
}
