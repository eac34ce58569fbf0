// libFuzzer target: arbitrary bytes as everything a user types, through a
// whole run (front end and whichever task the bytes select). A crash, a
// sanitizer report, a hang or a run that does not start with the task
// prompt is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "console/exchange.h"
#include "frontend/run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    console::Exchange console(in, out);
    frontend::run_one_task(console);
    console.flush();
    const std::string written = out.str();
    if (written.rfind("Podaj numer zadania: \n", 0) != 0 || console.write_error() != 0) {
        __builtin_trap();
    }
    return 0;
}
