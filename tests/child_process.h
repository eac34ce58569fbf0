// Starts the program as a user's shell would, but in a session of its own
// with no controlling terminal, and never waits longer than a deadline.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct ChildOptions {
    std::string typed;             // written to standard input, then it is closed
    bool keep_input_open = false;  // leave standard input open after the typed bytes
    std::string input_path;        // when set, standard input is this file instead
    bool close_input = false;      // start with standard input closed
    std::string output_path;       // when set, standard output is this file instead
    bool close_output = false;     // start with standard output closed
    std::chrono::milliseconds deadline{10000};
};

struct ChildOutcome {
    std::string written;         // standard output
    std::string errors;          // standard error
    int exit_status = -1;        // when it exited
    int terminating_signal = 0;  // when a signal ended it
    bool timed_out = false;      // killed at the deadline
    std::chrono::milliseconds took{0};
};

ChildOutcome run_child(const std::vector<std::string>& command, const ChildOptions& options);

// Runs the program under test with the typed bytes, or with the options.
ChildOutcome run_program(const std::string& typed);
ChildOutcome run_program(const ChildOptions& options);

// The program under test: $ZADANIA_COMMAND split at spaces (for a launcher
// such as wine), or else the binary built with the tests.
std::vector<std::string> program_command();
