// zadania: asks for a task number, runs that one school exercise, waits for
// a key press and ends.
#include <cstdio>
#include <cstring>

#include "console/exchange.h"
#include "console/key.h"
#include "frontend/run.h"

int main() {
    console::Exchange console(stdin, stdout);
    frontend::run_one_task(console);
    console.flush();  // the whole dialogue is on the screen before the wait
    // An output that could not be written, or an input that could not be
    // read, ended the dialogue before its answer: the run has failed, and
    // there is no answer on the screen to hold.
    const int write_error = console.write_error();
    if (write_error != 0) {
        std::fprintf(stderr, "zadania: write error: %s\n", std::strerror(write_error));
        return 1;
    }
    const int read_error = console.read_error();
    if (read_error != 0) {
        std::fprintf(stderr, "zadania: read error: %s\n", std::strerror(read_error));
        return 1;
    }
    console::read_key();  // any key ends the run; which one does not matter
    return 0;
}
