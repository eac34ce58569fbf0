// The course of one run up to the key wait: the task prompt, the task
// number, then one task or the fallback message.
#pragma once

#include "console/exchange.h"

namespace frontend {

void run_one_task(console::Exchange& console);

}  // namespace frontend
