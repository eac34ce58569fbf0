/*
 * Runs a command as a child process, feeds its standard input and collects both its outputs, all
 * under one deadline. The parent forks, the child rewires descriptors 0 to 2 and executes the
 * command, and the parent then serves the three pipes from a single poll loop before reaping the
 * child. The remaining functions choose the command and fill in the options for that one routine.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

// The message is built from errno, so call this directly after the system call it judges.
void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

[[noreturn]] void become_program(const std::vector<std::string>& command,
                                 const ChildOptions& options, int input[2], int output[2],
                                 int errors[2]) {
    // It also makes the child leader of a process group numbered by its pid, which is what lets
    // kill(-child) reach processes a launcher starts.
    setsid();  // a new session: no controlling terminal
    // An ignored signal stays ignored across exec, so the parent's SIG_IGN has to be undone here.
    signal(SIGPIPE, SIG_DFL);
    if (options.close_input) {
        close(0);
    } else if (!options.input_path.empty()) {
        const int file = open(options.input_path.c_str(), O_RDONLY);
        dup2(file, 0);
    } else {
        dup2(input[0], 0);
    }
    if (options.close_output) {
        close(1);
    } else if (!options.output_path.empty()) {
        const int file = open(options.output_path.c_str(), O_WRONLY);
        dup2(file, 1);
    } else {
        dup2(output[1], 1);
    }
    dup2(errors[1], 2);
    // The copies made by dup2 stay open across exec; this drops the originals and other inherited
    // descriptors below 256.
    for (int fd = 3; fd < 256; ++fd) {
        close(fd);
    }
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; 127 is the shell's status for a command not found. _exit
    // skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
}

}  // namespace

ChildOutcome run_child(const std::vector<std::string>& command, const ChildOptions& options) {
    signal(SIGPIPE, SIG_IGN);  // the program may stop reading before all is typed
    int input[2], output[2], errors[2];
    check(pipe2(input, O_CLOEXEC) == 0 && pipe2(output, O_CLOEXEC) == 0 &&
              pipe2(errors, O_CLOEXEC) == 0,
          "pipe");
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    check(child >= 0, "fork");
    if (child == 0) {
        become_program(command, options, input, output, errors);
    }
    // The parent must give up the child's ends: while it held a write end of an output pipe,
    // reading that pipe would never reach its end.
    close(input[0]);
    close(output[1]);
    close(errors[1]);
    // A blocking write of a long text could stall the parent while the child waits for its output
    // to be drained, and neither would move.
    fcntl(input[1], F_SETFL, O_NONBLOCK);

    ChildOutcome outcome;
    std::size_t typed_so_far = 0;
    int typing = input[1];
    if (options.typed.empty() && !options.keep_input_open) {
        close(typing);
        typing = -1;
    }
    int reading[2] = {output[0], errors[0]};
    std::string* into[2] = {&outcome.written, &outcome.errors};
    const auto deadline = started + options.deadline;
    // A descriptor of -1 marks a finished stream, and poll skips negative entries, so the loop
    // ends once both outputs are closed.
    while (reading[0] >= 0 || reading[1] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timed_out = true;
            kill(-child, SIGKILL);
            break;
        }
        pollfd watched[3] = {{reading[0], POLLIN, 0},
                             {reading[1], POLLIN, 0},
                             {typed_so_far < options.typed.size() ? typing : -1, POLLOUT, 0}};
        if (poll(watched, 3, static_cast<int>(left.count())) < 0) {
            // An interrupted poll is retried with the remaining time computed afresh.
            check(errno == EINTR, "poll");
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts too: read then returns what is left, and finally 0, which closes
            // the stream.
            if (watched[i].revents != 0) {
                char bytes[65536];
                const ssize_t count = read(reading[i], bytes, sizeof bytes);
                if (count > 0) {
                    into[i]->append(bytes, static_cast<std::size_t>(count));
                } else {
                    close(reading[i]);
                    reading[i] = -1;
                }
            }
        }
        if (watched[2].revents != 0) {
            const ssize_t count = write(typing, options.typed.data() + typed_so_far,
                                        options.typed.size() - typed_so_far);
            if (count > 0) {
                typed_so_far += static_cast<std::size_t>(count);
            }
            if (count < 0 && errno != EAGAIN) {
                typed_so_far = options.typed.size();  // the program has stopped reading
            }
            if (typed_so_far == options.typed.size() && !options.keep_input_open) {
                close(typing);
                typing = -1;
            }
        }
    }
    // Open here are the outputs after a timeout, and the input if it was kept open or not fully
    // typed.
    for (const int fd : {reading[0], reading[1], typing}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    // Both outputs are closed; the program still has until the deadline to end.
    int status = 0;
    // After a timeout in the loop above the deadline has already passed, so a child not yet reaped
    // is killed again and waited for without a limit.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.timed_out = true;
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        usleep(1000);
    }
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    // A child killed at the deadline reports signal 9 and keeps exit_status at -1.
    if (WIFEXITED(status)) {
        outcome.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.terminating_signal = WTERMSIG(status);
    }
    return outcome;
}

std::vector<std::string> program_command() {
    const char* command = std::getenv("ZADANIA_COMMAND");
    // Splitting knows no quotes, so a path containing a blank becomes several words.
    std::istringstream words(command != nullptr ? command : ZADANIA_BINARY);
    std::vector<std::string> argv;
    for (std::string word; words >> word;) {
        argv.push_back(word);
    }
    return argv;
}

ChildOutcome run_program(const ChildOptions& options) {
    return run_child(program_command(), options);
}

ChildOutcome run_program(const std::string& typed) {
    ChildOptions options;
    options.typed = typed;
    return run_program(options);
}
