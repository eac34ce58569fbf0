// The exchange with the user: write a literal text exactly, read a quantity
// or the task number, write a quantity in the stream's general format.
#pragma once

#include <iosfwd>
#include <string_view>

namespace console {

class Exchange {
  public:
    Exchange(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    // Writes each item in turn: texts exactly as they stand, quantities in
    // the general format with six significant digits.
    template <typename... Items>
    void write(const Items&... items) {
        (write_item(items), ...);
    }

    // Reads one number. A read that fails (not a number, end of input, out
    // of range) leaves the quantity at zero or at the stream's clamped value;
    // once the input has failed every later read fails too.
    double read_quantity();

    // Reads the task number; a read that fails gives 0, which selects no task.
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
    void note_write_failure();

    std::istream& in_;
    std::ostream& out_;
    int write_error_ = 0;
};

}  // namespace console
