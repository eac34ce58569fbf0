// Tasks 1, 2, 3 and 6: operations on typed numbers and one fixed formula.
#pragma once

#include "console/exchange.h"

namespace tasks {

void sum_of_two_numbers(console::Exchange& console);        // task 1
void sum_difference_product(console::Exchange& console);    // task 2
void fixed_formula_in_x(console::Exchange& console);        // task 3
void average_of_three_numbers(console::Exchange& console);  // task 6

}  // namespace tasks
