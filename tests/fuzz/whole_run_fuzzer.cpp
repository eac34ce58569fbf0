// libFuzzer target: arbitrary bytes as everything a user types, through a
// whole run (front end and whichever task the bytes select), and through the
// same reads done by a standard input stream. A crash, a sanitizer report, a
// hang, a run that does not start with the task prompt, or a number read
// otherwise than the standard stream reads it is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/exchange.h"
#include "in_process.h"
#include "standard_stream.h"

namespace {

void whole_run(const std::string& typed) {
    const InProcessRun run = run_in_process(typed);
    if (run.written.rfind("Podaj numer zadania: \n", 0) != 0 || run.write_error != 0) {
        __builtin_trap();
    }
}

void same_reads_as_standard_stream(const std::string& typed) {
    if (!same_bits(read_by_standard_stream(typed, 3), read_by_exchange(typed, 3))) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    whole_run(typed);
    same_reads_as_standard_stream(typed);
    return 0;
}
