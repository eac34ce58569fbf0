#include "console/exchange.h"

#include <array>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace console {
namespace {

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// White space of the classic locale.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// The characters of one number as they are read, of any length: in the
// object itself up to its inline size, beyond that in memory from malloc.
// It has no destructor, so that no call around it needs a cleanup on the
// way of an exception: its owner calls release() once, on every path.
struct Exchange::NumberText {
    std::array<char, 64> inline_bytes{};
    char* bytes = inline_bytes.data();
    std::size_t size = 0;
    std::size_t capacity = inline_bytes.size();
    bool out_of_memory = false;

    // Once memory has run out the number cannot be read, and the rest of
    // its characters are only taken from the input: no allocation is tried
    // again for each of them.
    void append(char c) {
        if (out_of_memory) {
            return;
        }
        if (size + 2 > capacity && !grow()) {
            out_of_memory = true;
            return;
        }
        bytes[size++] = c;
        bytes[size] = '\0';
    }

    [[nodiscard]] bool empty() const { return size == 0; }
    [[nodiscard]] const char* c_str() const { return bytes; }

    void release() {
        if (bytes != inline_bytes.data()) {
            std::free(bytes);
        }
    }

  private:
    bool grow() {
        const std::size_t larger = capacity * 2;
        char* moved = static_cast<char*>(
            std::realloc(bytes == inline_bytes.data() ? nullptr : bytes, larger));
        if (moved == nullptr) {
            return false;
        }
        if (bytes == inline_bytes.data()) {
            std::memcpy(moved, inline_bytes.data(), size + 1);
        }
        bytes = moved;
        capacity = larger;
        return true;
    }
};

double Exchange::read_quantity() {
    flush();  // the prompt must be visible before the program waits for its answer
    if (!skip_white_space()) {
        return 0.0;
    }
    NumberText text;
    take_number_text(false, text);
    char* end = nullptr;
    const double quantity = std::strtod(text.c_str(), &end);
    const bool complete = !text.empty() && *end == '\0' && !text.out_of_memory;
    text.release();
    if (!complete) {  // a lone sign or point, an exponent without digits
        reads_fail_ = true;
        return 0.0;
    }
    if (std::isinf(quantity)) {  // beyond the range of a double
        reads_fail_ = true;
        return quantity > 0 ? DBL_MAX : -DBL_MAX;
    }
    return quantity;
}

int Exchange::read_task_number() {
    flush();
    if (!skip_white_space()) {
        return 0;
    }
    NumberText text;
    take_number_text(true, text);
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    const bool complete = !text.empty() && *end == '\0' && !text.out_of_memory && errno != ERANGE;
    text.release();  // after errno is read: free() need not keep it
    if (!complete || number < INT_MIN || number > INT_MAX) {
        reads_fail_ = true;
        return 0;
    }
    return static_cast<int>(number);
}

bool Exchange::skip_white_space() {
    if (reads_fail_) {
        return false;
    }
    int c = std::getc(in_);
    while (is_space(c)) {
        c = std::getc(in_);
    }
    if (c == EOF) {  // the end of the input, or an input that cannot be read
        reads_fail_ = true;
        return false;
    }
    std::ungetc(c, in_);
    return true;
}

// Takes the characters that can make up a number: an optional sign, then
// digits; for a quantity also one decimal point (not after the exponent) and
// an exponent mark after at least one digit, with its own optional sign.
// Meeting the end of the input makes every later read fail.
void Exchange::take_number_text(bool integer, NumberText& text) {
    int c = std::getc(in_);
    if (c == '+' || c == '-') {
        text.append(static_cast<char>(c));
        c = std::getc(in_);
    }
    bool found_digit = false;
    bool found_point = false;
    bool found_exponent = false;
    while (c != EOF) {
        if (is_digit(c)) {
            found_digit = true;
        } else if (!integer && c == '.' && !found_point && !found_exponent) {
            found_point = true;
        } else if (!integer && (c == 'e' || c == 'E') && !found_exponent && found_digit) {
            found_exponent = true;
            text.append('e');
            c = std::getc(in_);
            if (c != '+' && c != '-') {
                continue;
            }
        } else {
            break;
        }
        text.append(static_cast<char>(c));
        c = std::getc(in_);
    }
    if (c == EOF) {
        reads_fail_ = true;
    } else {
        std::ungetc(c, in_);
    }
}

// Each write clears errno first, so that right after a failing one it holds
// the cause; an output that fails without a system error reports EIO.
void Exchange::flush() {
    errno = 0;
    note_write_failure(std::fflush(out_) == EOF);
}

void Exchange::write_item(std::string_view text) {
    errno = 0;
    note_write_failure(std::fwrite(text.data(), 1, text.size(), out_) != text.size());
}

// The general format with six significant digits, the default of standard
// stream output too.
void Exchange::write_item(double quantity) {
    std::array<char, 32> text{};  // "%g" of a double is at most 13 characters
    const int length = std::snprintf(text.data(), text.size(), "%g", quantity);
    write_item(std::string_view(text.data(), static_cast<std::size_t>(length)));
}

void Exchange::note_write_failure(bool failed) {
    if (failed && write_error_ == 0) {
        write_error_ = errno != 0 ? errno : EIO;
    }
}

}  // namespace console
