/*
 * Reads the same typed text through a string stream and through the exchange, each giving a task
 * number followed by the asked count of quantities, and compares such lists by their bits.
 */
#include "standard_stream.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "console/exchange.h"

std::vector<double> read_by_standard_stream(const std::string& typed, int quantities) {
    std::istringstream in(typed);
    std::vector<double> values;
    int task_number = 0;
    values.push_back(in >> task_number ? task_number : 0);
    for (int i = 0; i < quantities; ++i) {
        // Once an extraction has failed, later ones leave their variable alone, so these
        // quantities stay 0.
        double quantity = 0.0;
        in >> quantity;
        values.push_back(quantity);
    }
    return values;
}

std::vector<double> read_by_exchange(const std::string& typed, int quantities) {
    std::string input = typed;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    std::FILE* out = std::fopen("/dev/null", "w");
    console::Exchange console(in, out);
    std::vector<double> values;
    values.push_back(console.read_task_number());
    for (int i = 0; i < quantities; ++i) {
        values.push_back(console.read_quantity());
    }
    std::fclose(in);
    std::fclose(out);
    return values;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    // The sizes are compared first, which keeps memcmp within both arrays.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}
