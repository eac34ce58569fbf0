#include "console/exchange.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/streams.h"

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

// One number as it is read, in memory of a fixed size however long it is:
// its sign, its first significant digits, whether any later digit is not
// zero, and where its decimal point falls. A double is rounded correctly
// from the first 768 significant digits of a decimal and whether a later
// one is not zero, so strtod gives the same double for this short form as
// for the whole text; a task number is out of range after ten digits.
struct Exchange::NumberText {
    static constexpr std::size_t kept_digits = 800;
    // Any exponent beyond this gives infinity or zero, as the whole one does.
    static constexpr long long exponent_limit = 1'000'000'000'000;

    char sign = '+';
    std::array<char, kept_digits> digits{};
    std::size_t digit_count = 0;
    bool later_digit_not_zero = false;
    bool found_digit = false;  // a digit of the number, a leading zero too
    // The number is 0.DIGITS times ten to the power of this, before its exponent.
    long long point_place = 0;
    bool found_point = false;
    bool found_exponent = false;
    bool found_exponent_digit = false;
    bool exponent_negative = false;
    long long exponent = 0;

    void take_digit(char digit) {
        found_digit = true;
        if (digit == '0' && digit_count == 0) {
            point_place -= found_point ? 1 : 0;  // a zero after the point and before any digit
            return;
        }
        point_place += found_point ? 0 : 1;
        if (digit_count < digits.size()) {
            digits[digit_count++] = digit;
        } else if (digit != '0') {
            later_digit_not_zero = true;
        }
    }

    void take_exponent_digit(char digit) {
        found_exponent_digit = true;
        exponent = std::min(exponent * 10 + (digit - '0'), exponent_limit);
    }

    // A number is complete with a digit, and with a digit in its exponent if it has one.
    [[nodiscard]] bool complete() const {
        return found_digit && (!found_exponent || found_exponent_digit);
    }

    // The number in the short form, for strtod: "-0.DIGITS1e-5".
    void write_for_strtod(std::array<char, kept_digits + 32>& text) const {
        if (digit_count == 0) {
            std::snprintf(text.data(), text.size(), "%c0", sign);
            return;
        }
        constexpr long long place_limit = 100'000;  // far beyond the range of a double
        const long long place = std::clamp(point_place + (exponent_negative ? -exponent : exponent),
                                           -place_limit, place_limit);
        std::snprintf(text.data(), text.size(), "%c0.%.*s%se%lld", sign,
                      static_cast<int>(digit_count), digits.data(), later_digit_not_zero ? "1" : "",
                      place);
    }
};

double Exchange::read_quantity() {
    flush();  // the prompt must be visible before the program waits for its answer
    if (!skip_white_space()) {
        return 0.0;
    }
    NumberText number;
    take_number_text(false, number);
    // A lone sign or point, an exponent without digits, or an input that failed.
    if (!number.complete() || read_error_ != 0) {
        reads_fail_ = true;
        return 0.0;
    }
    std::array<char, NumberText::kept_digits + 32> text{};
    number.write_for_strtod(text);
    const double quantity = std::strtod(text.data(), nullptr);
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
    NumberText number;
    take_number_text(true, number);
    constexpr std::size_t most_digits = 10;  // INT_MAX is 2147483647
    if (!number.complete() || read_error_ != 0 || number.digit_count > most_digits) {
        reads_fail_ = true;
        return 0;
    }
    long long magnitude = 0;
    for (std::size_t i = 0; i < number.digit_count; ++i) {
        magnitude = magnitude * 10 + (number.digits[i] - '0');
    }
    const long long value = number.sign == '-' ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX) {
        reads_fail_ = true;
        return 0;
    }
    return static_cast<int>(value);
}

// A read that fails because the input is set not to block and has nothing
// yet waits until it has; any other failure ends the dialogue.
int Exchange::next_character() {
    for (;;) {
        int error = 0;
        const int c = read_character(in_, error);
        if (error == 0) {
            return c;
        }
        if (!wait_to_read_again(in_, error)) {
            read_error_ = error;
            return EOF;
        }
        std::clearerr(in_);
    }
}

bool Exchange::skip_white_space() {
    if (reads_fail_) {
        return false;
    }
    int c = next_character();
    while (is_space(c)) {
        c = next_character();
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
void Exchange::take_number_text(bool integer, NumberText& number) {
    int c = next_character();
    if (c == '+' || c == '-') {
        number.sign = static_cast<char>(c);
        c = next_character();
    }
    while (c != EOF) {
        if (is_digit(c)) {
            if (number.found_exponent) {
                number.take_exponent_digit(static_cast<char>(c));
            } else {
                number.take_digit(static_cast<char>(c));
            }
        } else if (!integer && c == '.' && !number.found_point && !number.found_exponent) {
            number.found_point = true;
        } else if (!integer && (c == 'e' || c == 'E') && !number.found_exponent &&
                   number.found_digit) {
            number.found_exponent = true;
            c = next_character();
            if (c != '+' && c != '-') {
                continue;
            }
            number.exponent_negative = c == '-';
        } else {
            break;
        }
        c = next_character();
    }
    if (c == EOF) {
        reads_fail_ = true;
    } else {
        std::ungetc(c, in_);
    }
}

// What is pending goes out before every read and at the end. After a failed
// write, or a failed read, nothing more is sent. A failed write also ends
// the reads: the prompt that was to be answered never arrived, and no one
// should type answers into a dialogue they cannot see.
void Exchange::flush() {
    if (pending_size_ > 0 && !writing_stopped()) {
        write_error_ = write_all(out_, pending_.data(), pending_size_);
        reads_fail_ = reads_fail_ || write_error_ != 0;
    }
    pending_size_ = 0;
}

void Exchange::write_item(std::string_view text) {
    while (!text.empty() && !writing_stopped()) {
        if (pending_size_ == pending_.size()) {
            flush();
        }
        const std::size_t taken = std::min(text.size(), pending_.size() - pending_size_);
        std::memcpy(pending_.data() + pending_size_, text.data(), taken);
        pending_size_ += taken;
        text.remove_prefix(taken);
    }
}

// The general format with six significant digits, the default of standard
// stream output too.
void Exchange::write_item(double quantity) {
    std::array<char, 32> text{};  // "%g" of a double is at most 13 characters
    const int length = std::snprintf(text.data(), text.size(), "%g", quantity);
    write_item(std::string_view(text.data(), static_cast<std::size_t>(length)));
}

}  // namespace console
