// zadania: asks for a task number, runs that one school exercise, waits for
// a key press and ends.
#include <cstdio>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <ostream>

#include "console/exchange.h"
#include "console/key.h"
#include "frontend/run.h"

int main() {
    // Streams over C's standard input and output, exactly as std::cin and
    // std::cout are, but without the start-up cost of the eight global
    // streams that <iostream> constructs: a run is short, and starting it
    // is most of what it costs.
    __gnu_cxx::stdio_sync_filebuf<char> input_buffer(stdin);
    __gnu_cxx::stdio_sync_filebuf<char> output_buffer(stdout);
    std::istream in(&input_buffer);
    std::ostream out(&output_buffer);
    console::Exchange console(in, out);
    frontend::run_one_task(console);
    console.flush();  // the whole dialogue is on the screen before the wait
    const int write_error = console.write_error();
    if (write_error != 0) {
        std::fprintf(stderr, "zadania: write error: %s\n", std::strerror(write_error));
    }
    console::read_key();  // any key ends the run; which one does not matter
    return write_error != 0 ? 1 : 0;
}
