// The exchange with the user: write a literal text exactly, read a quantity
// or the task number, write a quantity in the general format with six
// significant digits. It works on C's standard streams (stdin and stdout in
// a run, any FILE in tests; on Linux the output is written to its
// descriptor, console/streams.h) and reads numbers exactly as a standard
// input stream's formatted extraction does.
//
// It is written over C's stdio by itself, not with iostreams or std::string,
// so that the program needs nothing but the C library at run time: the C++
// runtime (libstdc++, libgcc_s), loaded for this alone, would cost the
// start-up several times the work of the whole dialogue. Nothing in the
// program can throw, and no object of it has a destructor where a call
// might be taken for one that throws, so not even the unwinder is needed,
// whatever -fexceptions the builder passes. The suite checks the program's
// libraries.
//
// A failure of the streams is not the end of the input: a read that fails
// (a folder or an unconnected socket as the input, a background job's EIO)
// ends the dialogue, and nothing more is written after it. A write that
// fails ends it too, at the flush that meets it: nothing more is written
// and nothing more is read, so that what arrived is always the dialogue's
// start and the run's end comes at once, not after answers typed blind.
// A stream set not to block is waited for, as a blocking one would be.
#pragma once

#include <array>
#include <cstddef>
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
    // write so far has reached the output. From it on nothing is read.
    [[nodiscard]] int write_error() const { return write_error_; }

    // The system's error code of a read that failed otherwise than at the
    // end of the input, or 0. From it on nothing is written.
    [[nodiscard]] int read_error() const { return read_error_; }

    // Only texts and quantities are written: an integer here is a mistake.
    void write_item(int) = delete;
    void write_item(long) = delete;

  private:
    void write_item(std::string_view text);
    void write_item(double quantity);
    // The next character of the input, or EOF at its end or at a read error.
    int next_character();
    // Skips white space; false when the input has failed or ended.
    bool skip_white_space();
    struct NumberText;
    void take_number_text(bool integer, NumberText& number);
    [[nodiscard]] bool writing_stopped() const { return write_error_ != 0 || read_error_ != 0; }

    std::FILE* in_;
    std::FILE* out_;
    bool reads_fail_ = false;
    int read_error_ = 0;
    int write_error_ = 0;
    // What is written, until the next read or the end: a dialogue's texts
    // between two reads are far shorter.
    std::array<char, 512> pending_{};
    std::size_t pending_size_ = 0;
};

}  // namespace console
