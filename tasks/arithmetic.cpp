/*
 * Prompts for numbers, reads them through the exchange and writes results computed from them. The
 * functions share no state; each value is read in a statement of its own, so typing order fixes
 * which operand it becomes.
 */
#include "tasks/arithmetic.h"

#include <cmath>

namespace tasks {

void sum_of_two_numbers(console::Exchange& console) {
    console.write("Podaj liczbe: \n");
    const double a = console.read_quantity();
    console.write("Podaj druga liczbe: \n");
    const double b = console.read_quantity();
    console.write(a, " + ", b, " = ", a + b);
}

void sum_difference_product(console::Exchange& console) {
    console.write("Podaj pierwsza liczbe: ");
    const double a = console.read_quantity();
    console.write("Podaj druga liczbe: ");
    const double b = console.read_quantity();
    console.write("Suma: \n", a, " + ", b, " = ", a + b, "\n");
    console.write("Roznica: \n", a, " - ", b, " = ", a - b, "\n");
    // The header names the product, so the block shows the product.
    console.write("Iloczyn: \n", a, " * ", b, " = ", a * b, "\n");
}

void fixed_formula_in_x(console::Exchange& console) {
    console.write("Podaj x: ");
    const double x = console.read_quantity();
    // The root's argument is at least 7 for any real x, and the sine takes radians: x = 0 gives
    // sqrt(7) / 4, about 0.661438.
    const double y = ((std::sqrt(x * x + 7.0) / 4.0) - x * x) + (std::sin(x) / 6.0);
    console.write("(sqrt(x*x+7)/4)-x*x+(sin(x)/6) = ", y);
}

void average_of_three_numbers(console::Exchange& console) {
    console.write("Podaj a, b, c: \n");
    const double a = console.read_quantity();
    const double b = console.read_quantity();
    const double c = console.read_quantity();
    // The divisor stays 3 even when a read fails and yields 0.
    console.write("Srednia: ", ((a + b) + c) / 3.0);
}

}  // namespace tasks
