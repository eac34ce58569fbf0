/*
 * Asks for a task number and runs the catalogue entry that has it on the same exchange.
 */
#include "frontend/run.h"

#include "frontend/catalogue.h"

namespace frontend {

void run_one_task(console::Exchange& console) {
    // No flush is needed here: read_task_number() flushes before it waits for input.
    console.write("Podaj numer zadania: \n");
    const Task* task = task_numbered(console.read_task_number());
    if (task != nullptr) {
        task->run(console);
    } else {
        console.write("zadanie nie istnieje");  // 15, and anything outside the catalogue
    }
}

}  // namespace frontend
