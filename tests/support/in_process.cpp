/*
 * Runs one task over in-memory C streams; the string overload wraps its text in a stream and hands
 * it to the other.
 */
#include "in_process.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/exchange.h"
#include "frontend/run.h"

InProcessRun run_in_process(std::FILE* in) {
    char* written = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&written, &size);
    if (out == nullptr) {
        throw std::runtime_error("cannot open an in-memory stream");
    }
    console::Exchange console(in, out);
    frontend::run_one_task(console);
    console.flush();
    InProcessRun run{"", console.write_error()};
    // Closing settles written and size, which are valid only after a flush or close; the buffer
    // outlives the stream and is freed once copied.
    std::fclose(out);
    run.written.assign(written, size);
    std::free(written);
    return run;
}

InProcessRun run_in_process(const std::string& typed) {
    std::string input = typed;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    if (in == nullptr) {
        throw std::runtime_error("cannot open an in-memory stream");
    }
    InProcessRun run = run_in_process(in);
    std::fclose(in);
    return run;
}
