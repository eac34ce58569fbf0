#include "console/exchange.h"

#include <cerrno>
#include <istream>
#include <ostream>

namespace console {

double Exchange::read_quantity() {
    flush();  // the prompt must be visible before the program waits for its answer
    double quantity = 0.0;
    in_ >> quantity;
    return quantity;
}

int Exchange::read_task_number() {
    flush();
    int task_number = 0;
    if (!(in_ >> task_number)) {
        return 0;  // a word, the end of input or a number beyond 32 bits
    }
    return task_number;
}

void Exchange::flush() {
    errno = 0;
    out_.flush();
    note_write_failure();
}

void Exchange::write_item(std::string_view text) {
    errno = 0;
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    note_write_failure();
}

void Exchange::write_item(double quantity) {
    errno = 0;
    out_ << quantity;
    note_write_failure();
}

void Exchange::note_write_failure() {
    // Each write clears errno first, so right after a failing one it holds the
    // cause; a stream that fails without a system error reports EIO.
    if (write_error_ == 0 && out_.fail()) {
        write_error_ = errno != 0 ? errno : EIO;
    }
}

}  // namespace console
