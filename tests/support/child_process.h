// Starts the program as a user's shell would, but in a session of its own
// with no controlling terminal, and never waits longer than a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct ChildOptions {
    std::string typed;               // written to standard input, then it is closed
    bool keep_input_open = false;    // leave standard input open after the typed bytes
    std::string input_path;          // when set, standard input is this file instead
    bool input_nonblocking = false;  // the input pipe set not to block (O_NONBLOCK)
    bool input_socket = false;       // standard input a socket never connected
    bool close_input = false;        // start with standard input closed
    bool input_write_only = false;   // standard input opened for writing only
    std::string output_path;         // when set, standard output is this file instead
    bool output_read_only = false;   // standard output opened for reading only
    bool close_output = false;       // start with standard output closed
    bool output_sealed = false;      // standard output a memfd sealed against writing
    bool output_unread = false;      // nobody reads standard output: a broken pipe
    bool ignore_sigpipe = false;     // the program starts with SIGPIPE ignored
    // When set, standard output is a pipe set not to block, full but for this
    // many bytes when the program starts, and left unread for its first 300 ms.
    std::size_t output_room = 0;
    std::size_t memory_limit = 0;     // the program's address space (RLIMIT_AS), in bytes; 0: none
    std::size_t file_size_limit = 0;  // the largest file it may write (RLIMIT_FSIZE); 0: none
    std::vector<std::string> environment;  // NAME=value, set for the program
    std::chrono::milliseconds deadline{10000};
};

struct ChildOutcome {
    std::string written;         // standard output
    std::string errors;          // standard error
    int exit_status = -1;        // when it exited
    int terminating_signal = 0;  // when a signal ended it
    bool timed_out = false;      // killed at the deadline
};

// A run typed at step by step: type, then watch what the program writes.
class PipedRun {
  public:
    PipedRun(const std::vector<std::string>& command, const ChildOptions& options);
    ~PipedRun();
    PipedRun(const PipedRun&) = delete;
    PipedRun& operator=(const PipedRun&) = delete;

    // Writes the bytes to standard input, reading the outputs meanwhile.
    void type(const std::string& bytes);
    void close_input();
    // Reads standard output until it holds at least `size` bytes, it ends, or
    // `wait` has passed; returns all it holds.
    const std::string& read_until_size(std::size_t size, std::chrono::milliseconds wait);
    // Closes standard input unless it is to stay open, reads both outputs to
    // their end and waits for the program to end, killing it at the deadline.
    // Called again, it gives the same outcome.
    ChildOutcome finish();

  private:
    // One round of polling: reads what the outputs hold, and types what it
    // can when typing. False once the time is up.
    bool exchange(std::chrono::steady_clock::time_point until, bool typing);
    // Reads once from standard output (0) or error (1), closing it at its
    // end; true if bytes came.
    bool read_output(int which);
    // Reads what the outputs hold now, without waiting; true if there was some.
    bool drain_outputs();

    // True while standard output, full but for options_.output_room bytes,
    // is left unread.
    bool holding_output();

    ChildOptions options_;
    std::size_t filler_size_ = 0;  // bytes put in the output pipe before the program
    bool holding_output_ = false;
    pid_t child_ = -1;
    int input_ = -1;
    int outputs_[2] = {-1, -1};
    std::string pending_;  // typed, not yet written
    ChildOutcome outcome_;
    std::chrono::steady_clock::time_point started_;
    bool finished_ = false;
};

// How the run ended, for a failure message: its status or signal, and
// what it wrote to standard error.
std::string how_it_ended(const ChildOutcome& outcome);

// True when a launcher (Wine) failed to start the program: it ended at once
// with 1 and wrote nothing at all, which the program itself never does (it
// writes the task prompt first, and says a failure of its own on standard
// error). Wine does so about once in 1500 starts ("failed to map the shared
// user data", an address that its randomised layout happened to take).
bool launcher_failed_to_start(const ChildOutcome& outcome);

// Runs the command with the options; a run that a launcher failed to start
// is run again, up to three times in all.
ChildOutcome run_child(const std::vector<std::string>& command, const ChildOptions& options);

// Starts the program under test and waits for its first output, starting it
// again where a launcher failed to start it, up to three times in all.
std::unique_ptr<PipedRun> start_program(const ChildOptions& options);

// Runs the program under test with the typed bytes, or with the options.
ChildOutcome run_program(const std::string& typed);
ChildOutcome run_program(const ChildOptions& options);

// Replaces this process with the command (found on PATH); ends with 127 if
// it cannot be started. For a child between fork and exec.
[[noreturn]] void exec_command(const std::vector<std::string>& command);

// The settings that preload syscall_faults into the program, making the
// named fault (see syscall_faults.cpp), which it logs to a file of the
// running test's own.
std::vector<std::string> fault_environment(const std::string& fault);
// The faults made in this test, a line each; read once, at its end.
std::string faults_made();

// The program under test: $ZADANIA_COMMAND split at spaces (for a launcher
// such as wine), or else the binary built with the tests.
std::vector<std::string> program_command();

// True when the program under test runs under a launcher (qemu-user,
// valgrind, Wine), which has signals, descriptors and memory of its own.
bool runs_under_a_launcher();
