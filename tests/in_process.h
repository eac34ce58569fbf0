// The course of a run up to the key wait, in-process: the typed bytes are
// standard input, and what the run writes comes back.
#pragma once

#include <string>

std::string run_in_process(const std::string& typed);
