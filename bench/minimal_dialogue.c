/* The least a process can do for the dialogue of task 8 with 3 and 4: read
 * the line and write the same bytes the program writes. The benchmark's
 * yardstick, linked statically. */
#include <unistd.h>

int main(void) {
    static const char answer[] = "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14";
    char line[256];
    if (read(0, line, sizeof line) < 0) {
        return 1;
    }
    if (write(1, answer, sizeof answer - 1) != (ssize_t)(sizeof answer - 1)) {
        return 1;
    }
    return 0;
}
