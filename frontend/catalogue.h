// The task catalogue: every task the program runs, by its number, with what
// it computes, how many values it reads and what they are. The front end
// runs the task whose number was typed, and nothing else; the build counts
// the tasks here (one line "Task{NUMBER," each), and the tests and the
// documents' checks take the list of tasks from here.
#pragma once

#include <array>

#include "console/exchange.h"
#include "tasks/arithmetic.h"
#include "tasks/geometry.h"
#include "tasks/word_problems.h"

namespace frontend {

struct Task {
    int number;
    void (*run)(console::Exchange& console);
    const char* computes;  // as the README's table says it
    int values_asked;
    const char* asks_for;  // as the README's table says it
};

inline constexpr std::array catalogue{
    Task{1, tasks::sum_of_two_numbers, "the sum of two numbers", 2, "two numbers"},
    Task{2, tasks::sum_difference_product, "their sum, difference and product", 2, "two numbers"},
    Task{3, tasks::fixed_formula_in_x, "(sqrt(x*x+7)/4)-x*x+(sin(x)/6)", 1, "x"},
    Task{4, tasks::side_of_square_from_area, "the side of a square", 1, "its area"},
    Task{5, tasks::right_triangle_from_legs, "a right triangle's area and perimeter", 2,
         "the legs a and b"},
    Task{6, tasks::average_of_three_numbers, "the average of three numbers", 3, "three numbers"},
    Task{7, tasks::cuboid_from_three_edges, "a cuboid's volume and the total of its edges", 3,
         "three edge lengths"},
    Task{8, tasks::rectangle_area_and_perimeter, "a rectangle's area and perimeter", 2, "a and b"},
    Task{9, tasks::cuboid_volume, "a cuboid's volume", 3, "a and b, then h"},
    Task{10, tasks::circle_with_pi_three, "a circle's perimeter and area, with pi taken as 3", 1,
         "the radius r"},
    Task{11, tasks::cost_of_trip, "the cost of a trip, 0.065 * 132", 0, "nothing"},
    Task{12, tasks::birthday_money, "birthday money, (n * 2) + (n + 20)", 1, "which birthday, n"},
    Task{13, tasks::amount_after_year, "an amount after a year, k * 19", 1, "the amount k"},
    Task{14, tasks::shopping_within_budget, "what is left of a budget of 358 zl", 3,
         "three prices"},
    Task{16, tasks::amounts_raised_by_percent, "500 and 600 raised by 15 % and 24 %", 0, "nothing"},
    Task{17, tasks::salt_in_water, "the salt in a mass of water, m * 0.012", 1,
         "the mass m in grams"},
    Task{18, tasks::travel_time, "the travel time over 132 km, 132 / v", 1, "the speed v"},
};

// The task with this number, or nullptr when none has it (15, 0, a negative
// number, one past the last task).
constexpr const Task* task_numbered(int number) {
    for (const Task& task : catalogue) {
        if (task.number == number) {
            return &task;
        }
    }
    return nullptr;
}

}  // namespace frontend
