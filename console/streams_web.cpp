// The standard streams in the browser: the C runtime's own, which the page
// serves (web/terminal_io.js). Their reads and writes block, so a failure is
// a real one; the buffer is flushed at once, so that it is known at the
// write that meets it.
#include <cerrno>

#include "console/streams.h"

namespace console {

int read_character(std::FILE* in, int& error) {
    errno = 0;
    const int c = std::getc(in);
    error = c == EOF && std::ferror(in) != 0 ? (errno != 0 ? errno : EIO) : 0;
    return c;
}

bool wait_to_read_again(std::FILE* /*in*/, int /*error*/) {
    return false;
}

int write_all(std::FILE* out, const char* bytes, std::size_t size) {
    errno = 0;
    if (std::fwrite(bytes, 1, size, out) != size || std::fflush(out) == EOF) {
        return errno != 0 ? errno : EIO;  // an output that fails without a system error
    }
    return 0;
}

}  // namespace console
