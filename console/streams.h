// The standard streams where platforms differ: an input or output set not
// to block (by the program that started this one, or one sharing the
// terminal) is waited for, and bytes are written so that a failure is
// known at the write that meets it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace console {

// After a read of `in` failed with `error`: true once it can be read again
// (it was set not to block and had nothing yet), false when the failure is
// a real one.
bool wait_to_read_again(std::FILE* in, int error);

// Reads one character of `in`, as getc does: EOF at the end of the input,
// and where there is no input at all (`zadania <&-`: nothing to read). At a
// failure it gives EOF and sets `error` to the cause, an errno value in the
// words of the Linux program; `error` is 0 otherwise.
int read_character(std::FILE* in, int& error);

// Writes all the bytes to `out`, waiting while it is set not to block and
// full. Returns 0, or the system's error code of the write that failed.
int write_all(std::FILE* out, const char* bytes, std::size_t size);

}  // namespace console
