// The reference for the exchange's reads: what a standard input stream's
// formatted extraction yields for the same typed bytes, and what the
// exchange yields, read in the same order (the task number, then
// quantities). Used by the exchange test and the fuzzer.
#pragma once

#include <string>
#include <vector>

// The task number (0 when its extraction fails), then the quantities.
std::vector<double> read_by_standard_stream(const std::string& typed, int quantities);
std::vector<double> read_by_exchange(const std::string& typed, int quantities);

// The same values, bit for bit (so that NaN equals NaN, and -0 is not 0).
bool same_bits(const std::vector<double>& a, const std::vector<double>& b);
