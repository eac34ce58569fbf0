// The exchange with the user: write a literal text exactly, read a quantity
// or the task number, write a quantity in the general format with six
// significant digits. It works on C's standard streams (stdin and stdout in
// a run, any FILE in tests) and reads numbers exactly as a standard input
// stream's formatted extraction does.
//
// It is written over C's stdio by itself, not with iostreams or std::string,
// so that the program needs nothing but the C library at run time: the C++
// runtime (libstdc++, libgcc_s), loaded for this alone, would cost the
// start-up several times the work of the whole dialogue. Nothing in the
// program can throw, and no object of it has a destructor where a call
// might be taken for one that throws, so not even the unwinder is needed,
// whatever -fexceptions the builder passes. The suite checks the program's
// libraries.
#pragma once

#include <cstdio>
#include <string_view>

namespace console {

class Exchange {
  public:
    Exchange(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

    // Writes each item in turn: texts exactly as they stand, quantities in
    // the general format with six significant digits ("%g").
    template <typename... Items>
    void write(const Items&... items) {
        (write_item(items), ...);
    }

    // Reads one number: white space skipped, then a sign, digits with a
    // decimal point and an exponent; the first character that cannot go on
    // stays unread. A read that fails gives 0 (a value beyond the range of a
    // double gives the largest double of its sign), and once a read has
    // failed or the input has ended, every later read fails too.
    double read_quantity();

    // Reads the task number the same way; a read that fails (a word, the
    // end of input, a number beyond 32 bits) gives 0, which selects no task.
    int read_task_number();

    // Makes everything written so far visible.
    void flush();

    // The system's error code of the first failed write, or 0 when every
    // write so far has reached the output.
    [[nodiscard]] int write_error() const { return write_error_; }

    // Only texts and quantities are written: an integer here is a mistake.
    void write_item(int) = delete;
    void write_item(long) = delete;

  private:
    void write_item(std::string_view text);
    void write_item(double quantity);
    void note_write_failure(bool failed);
    // Skips white space; false when the input has failed or ended.
    bool skip_white_space();
    struct NumberText;
    void take_number_text(bool integer, NumberText& text);

    std::FILE* in_;
    std::FILE* out_;
    bool reads_fail_ = false;
    int write_error_ = 0;
};

}  // namespace console
