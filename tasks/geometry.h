// Tasks 4, 5, 7, 8, 9 and 10: squares, triangles, rectangles, cuboids, circles.
#pragma once

#include "console/exchange.h"

namespace tasks {

void side_of_square_from_area(console::Exchange& console);      // task 4
void right_triangle_from_legs(console::Exchange& console);      // task 5
void cuboid_from_three_edges(console::Exchange& console);       // task 7
void rectangle_area_and_perimeter(console::Exchange& console);  // task 8
void cuboid_volume(console::Exchange& console);                 // task 9
void circle_with_pi_three(console::Exchange& console);          // task 10

}  // namespace tasks
