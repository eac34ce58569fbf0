#include "frontend/run.h"

#include "tasks/arithmetic.h"
#include "tasks/geometry.h"
#include "tasks/word_problems.h"

namespace frontend {

void run_one_task(console::Exchange& console) {
    console.write("Podaj numer zadania: \n");
    switch (console.read_task_number()) {
        case 1:
            tasks::sum_of_two_numbers(console);
            break;
        case 2:
            tasks::sum_difference_product(console);
            break;
        case 3:
            tasks::fixed_formula_in_x(console);
            break;
        case 4:
            tasks::side_of_square_from_area(console);
            break;
        case 5:
            tasks::right_triangle_from_legs(console);
            break;
        case 6:
            tasks::average_of_three_numbers(console);
            break;
        case 7:
            tasks::cuboid_from_three_edges(console);
            break;
        case 8:
            tasks::rectangle_area_and_perimeter(console);
            break;
        case 9:
            tasks::cuboid_volume(console);
            break;
        case 10:
            tasks::circle_with_pi_three(console);
            break;
        case 11:
            tasks::cost_of_trip(console);
            break;
        case 12:
            tasks::birthday_money(console);
            break;
        case 13:
            tasks::amount_after_year(console);
            break;
        case 14:
            tasks::shopping_within_budget(console);
            break;
        case 16:
            tasks::amounts_raised_by_percent(console);
            break;
        case 17:
            tasks::salt_in_water(console);
            break;
        case 18:
            tasks::travel_time(console);
            break;
        default:
            console.write("zadanie nie istnieje");
            break;  // 15, and anything outside 1..18
    }
}

}  // namespace frontend
