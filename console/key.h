// The single key press that ends a run, read from the console keyboard
// itself: without echo, without waiting for Enter, ignoring anything typed
// before the wait began.
#pragma once

namespace console {

// Blocks until one key is pressed and returns its first byte, or returns -1
// at once when there is no console to wait on (on Linux also when standard
// output is not the terminal: then nothing on the screen is waiting).
int read_key();

}  // namespace console
