// The key read on the Windows console: the runtime's _getch, which takes one
// key from the console keyboard without echo and without Enter.
#include <conio.h>
#include <windows.h>

#include "console/key.h"

namespace console {

int read_key() {
    // The console's own input, whatever standard input is redirected to.
    const HANDLE keyboard =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (keyboard == INVALID_HANDLE_VALUE) {
        return -1;  // no console (a service, a pipeline): nothing to wait on
    }
    // Keys typed before the wait began (a line typed early) do not count.
    FlushConsoleInputBuffer(keyboard);
    CloseHandle(keyboard);

    const int key = _getch();
    // Arrow and function keys come as a prefix and a code: take both.
    if (key == 0 || key == 0xE0) {
        _getch();
    }
    return key;
}

}  // namespace console
