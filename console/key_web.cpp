// The key read in the browser. The page's terminal (web/page.js) keeps the
// keyboard: the program asks it for the next key and waits for the page
// without blocking it (Asyncify), as the console keyboard is waited on at
// home. What was typed before the wait began is dropped, and the key is not
// shown.
#include "console/key.h"

extern "C" int zadania_read_key();  // web/terminal_io.js

namespace console {

int read_key() {
    return zadania_read_key();
}

}  // namespace console
