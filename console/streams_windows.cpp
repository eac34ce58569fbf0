// The standard streams on Windows: the C runtime's own, whose text mode
// makes each newline CR LF. Their reads and writes block, so a failure is a
// real one; the buffer is flushed at once, so that it is known at the write
// that meets it. The runtime names most failures of the system EINVAL; the
// system's own code says what happened, and is said in the words of the
// Linux program.
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "console/streams.h"

namespace console {
namespace {

// The cause of a failed read or write of `stream`, from the system's code
// where it has one, else from the runtime's errno.
int cause_of_failure(std::FILE* stream, DWORD system_error, int runtime_error) {
    switch (system_error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
            return EPIPE;  // the pipe's other end is closed
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_INVALID_FUNCTION: {
            // A file on a disk that cannot be read as one: a folder.
            const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
            if (GetFileType(handle) == FILE_TYPE_DISK) {
                return EISDIR;
            }
            break;
        }
        default:
            break;
    }
    return runtime_error != 0 ? runtime_error : EIO;
}

// True when the stream has no handle of the system at all: a program
// started without a standard input.
bool has_no_handle(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) {
        return true;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle == INVALID_HANDLE_VALUE || handle == nullptr;
}

}  // namespace

int read_character(std::FILE* in, int& error) {
    errno = 0;
    SetLastError(ERROR_SUCCESS);
    const int c = std::getc(in);
    error = 0;
    if (c == EOF && std::ferror(in) != 0 && !has_no_handle(in)) {
        error = cause_of_failure(in, GetLastError(), errno);
    }
    return c;
}

bool wait_to_read_again(std::FILE* /*in*/, int /*error*/) {
    return false;
}

int write_all(std::FILE* out, const char* bytes, std::size_t size) {
    errno = 0;
    SetLastError(ERROR_SUCCESS);
    if (std::fwrite(bytes, 1, size, out) != size || std::fflush(out) == EOF) {
        return cause_of_failure(out, GetLastError(), errno);
    }
    return 0;
}

}  // namespace console
