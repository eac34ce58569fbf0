/*
 * Runs one task inside the test process, with C streams in place of standard input and output. The
 * string overload wraps its bytes in a memory stream for the stream overload, which collects the
 * output in a temporary file and reads it back.
 */
#include "in_process.h"

#include <cstdio>
#include <stdexcept>

#include "console/exchange.h"
#include "frontend/run.h"

std::FILE* open_captured_output() {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        throw std::runtime_error("cannot open a temporary file for the output");
    }
    return out;
}

std::string captured(std::FILE* out) {
    std::string written;
    // C requires a reposition or flush between writing and reading one stream. rewind also clears
    // the error flag, so ferror below speaks of the reading alone.
    std::rewind(out);
    char bytes[4096];
    for (std::size_t count; (count = std::fread(bytes, 1, sizeof bytes, out)) > 0;) {
        written.append(bytes, count);
    }
    if (std::ferror(out) != 0) {
        throw std::runtime_error("cannot read back the output");
    }
    return written;
}

InProcessRun run_in_process(std::FILE* in) {
    std::FILE* out = open_captured_output();
    console::Exchange console(in, out);
    frontend::run_one_task(console);
    // Comes before the file is read back and write_error() is asked, so that both take in the
    // final flush.
    console.flush();
    const InProcessRun run{captured(out), console.write_error(), console.read_error()};
    std::fclose(out);
    return run;
}

InProcessRun run_in_process(const std::string& typed) {
    // fmemopen wants a writable buffer and does not copy it, so this copy must outlive the stream.
    std::string input = typed;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    if (in == nullptr) {
        throw std::runtime_error("cannot open an in-memory stream");
    }
    InProcessRun run = run_in_process(in);
    std::fclose(in);
    return run;
}
