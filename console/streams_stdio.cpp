// The standard streams where the C runtime's own are used as they are: on
// Windows (its text mode makes each newline CR LF) and in the browser (the
// page takes what is written, web/terminal_io.js). Their reads and writes
// block, so a failure is a real one; the buffer is flushed at once, so that
// it is known at the write that meets it.
#include <cerrno>

#include "console/streams.h"

namespace console {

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
