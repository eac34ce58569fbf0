// The standard streams on Linux. The output goes to its descriptor with
// write(2) itself, not through stdio's buffer, which forgets what it could
// not write when a write fails: a full pipe set not to block takes part of
// a text, and the rest is sent once poll says there is room.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/streams.h"

namespace console {
namespace {

bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Blocks until the descriptor is ready for `events`, as a blocking stream
// would have blocked in its read or write.
bool wait_until_ready(int fd, short events) {
    if (fd < 0) {
        return false;
    }
    pollfd watched{fd, events, 0};
    for (;;) {
        if (poll(&watched, 1, -1) > 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

bool wait_to_read_again(std::FILE* in, int error) {
    return would_block(error) && wait_until_ready(fileno(in), POLLIN);
}

int read_character(std::FILE* in, int& error) {
    errno = 0;
    const int c = std::getc(in);
    error = 0;
    if (c != EOF || std::ferror(in) == 0) {
        return c;
    }
    error = errno != 0 ? errno : EIO;
    // A descriptor open for writing only fails a read with EBADF as well;
    // only one that is not open at all has no flags.
    if (error == EBADF && fcntl(fileno(in), F_GETFL) < 0 && errno == EBADF) {
        error = 0;
    }
    return EOF;
}

int write_all(std::FILE* out, const char* bytes, std::size_t size) {
    const int fd = fileno(out);
    while (size > 0) {
        const ssize_t count = write(fd, bytes, size);
        if (count > 0) {
            bytes += count;
            size -= static_cast<std::size_t>(count);
            continue;
        }
        const int error = count < 0 ? errno : EIO;  // a write of nothing: the output is gone
        if (error == EINTR || (would_block(error) && wait_until_ready(fd, POLLOUT))) {
            continue;
        }
        return error;
    }
    return 0;
}

}  // namespace console
