/*
 * Computes lengths, areas and volumes from typed dimensions, with one independent function per
 * figure. Each reads its values in separate statements, so they are taken in the order the prompt
 * asks for them, and then writes the formula's result. Signs are not checked, so negative
 * dimensions go straight into the formulas.
 */
#include "tasks/geometry.h"

#include <cmath>

namespace tasks {

void side_of_square_from_area(console::Exchange& console) {
    console.write("Podaj pole kwadratu: ");
    const double P = console.read_quantity();
    // An area of 16 gives 4; a negative area gives a NaN, which is written as text like any other
    // result.
    console.write("Bok = ", std::sqrt(P));
}

void right_triangle_from_legs(console::Exchange& console) {
    console.write("podaj a: ");
    const double a = console.read_quantity();
    console.write("Podaj b: ");
    const double b = console.read_quantity();
    // The figure of area a*b/2 is the right triangle with legs a and b; its
    // perimeter adds the hypotenuse to the legs.
    console.write("Pole: ", (a * b) / 2.0, "\n obwod: ", (a + b) + std::sqrt((a * a) + (b * b)));
}

void cuboid_from_three_edges(console::Exchange& console) {
    console.write("Podaj dlugosci trzech bokow: \n");
    const double a = console.read_quantity();
    const double b = console.read_quantity();
    const double c = console.read_quantity();
    console.write("V = ", (a * b) * c, "\n");
    // Each edge length occurs four times in a cuboid, so edges 1, 2 and 3 total 4 * 6 = 24.
    console.write("Dlugosci wszystkich bokow to ", 4.0 * ((a + b) + c));
}

void rectangle_area_and_perimeter(console::Exchange& console) {
    console.write("Podaj a i b: \n");
    const double a = console.read_quantity();
    const double b = console.read_quantity();
    console.write("Pole: ", a * b, "\nObwod: ", (2.0 * a) + (2.0 * b));
}

void cuboid_volume(console::Exchange& console) {
    console.write("Podaj a i b: \n");
    const double a = console.read_quantity();
    const double b = console.read_quantity();
    console.write("Podaj h: \n");
    const double h = console.read_quantity();
    console.write("V = a * b * H\n", "V = ", (a * b) * h);
}

void circle_with_pi_three(console::Exchange& console) {
    console.write("Podaj r: \n");
    const double r = console.read_quantity();
    const double pi = 3.0;  // the school approximation the task is built on
    // With r = 2 both results are 12: 2 * 3 * 2 and 3 * 4.
    console.write("Obwod: ", (2.0 * pi) * r, "\n Pole: ", pi * (r * r));
}

}  // namespace tasks
