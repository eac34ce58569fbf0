// The course of a run up to the key wait, in-process: the typed bytes are
// standard input, and what the run writes comes back.
#pragma once

#include <cstdio>
#include <string>

struct InProcessRun {
    std::string written;
    int write_error = 0;  // as the exchange noted it after the final flush
    int read_error = 0;   // a read that failed otherwise than at the end of the input
};

InProcessRun run_in_process(const std::string& typed);

// The same with standard input read from `in`, which is left open.
InProcessRun run_in_process(std::FILE* in);

// An output for the exchange that has a descriptor, as standard output has
// (an unnamed temporary file), and what was written to it.
std::FILE* open_captured_output();
std::string captured(std::FILE* out);
