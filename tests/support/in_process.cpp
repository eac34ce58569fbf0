#include "in_process.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/exchange.h"
#include "frontend/run.h"

InProcessRun run_in_process(const std::string& typed) {
    std::string input = typed;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    char* written = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&written, &size);
    if (in == nullptr || out == nullptr) {
        throw std::runtime_error("cannot open in-memory streams");
    }
    console::Exchange console(in, out);
    frontend::run_one_task(console);
    console.flush();
    InProcessRun run{"", console.write_error()};
    std::fclose(in);
    std::fclose(out);
    run.written.assign(written, size);
    std::free(written);
    return run;
}
