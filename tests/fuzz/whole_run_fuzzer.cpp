// libFuzzer target: arbitrary bytes as everything a user types, through a
// whole run (front end and whichever task the bytes select), and through the
// same reads done by a standard input stream. A crash, a sanitizer report, a
// hang, a run that does not start with the task prompt, or a number read
// otherwise than the standard stream reads it is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "console/exchange.h"
#include "in_process.h"

namespace {

void whole_run(const std::string& typed) {
    const InProcessRun run = run_in_process(typed);
    if (run.written.rfind("Podaj numer zadania: \n", 0) != 0 || run.write_error != 0) {
        __builtin_trap();
    }
}

void same_reads_as_standard_stream(std::string typed) {
    std::istringstream stream(typed);
    std::FILE* in = fmemopen(typed.data(), typed.size(), "r");
    std::FILE* out = std::fopen("/dev/null", "w");
    console::Exchange console(in, out);
    int task_number = 0;
    if (!(stream >> task_number)) {
        task_number = 0;
    }
    if (console.read_task_number() != task_number) {
        __builtin_trap();
    }
    for (int i = 0; i < 3; ++i) {
        double expected = 0.0;
        stream >> expected;
        const double read = console.read_quantity();
        if (std::memcmp(&expected, &read, sizeof read) != 0) {
            __builtin_trap();
        }
    }
    std::fclose(in);
    std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    whole_run(typed);
    same_reads_as_standard_stream(typed);
    return 0;
}
