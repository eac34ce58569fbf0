/*
 * Answers short word problems about money, salt and travel by putting typed values into formulas
 * whose other figures are constants in the code. Two of the functions read nothing and write a
 * fixed answer; the others prompt first. No state passes between them.
 */
#include "tasks/word_problems.h"

namespace tasks {

void cost_of_trip(console::Exchange& console) {
    // Comes to 8.58.
    const double cost = 0.065 * 132.0;
    console.write("Koszt przejazdu to ", cost, "zl");
}

void birthday_money(console::Exchange& console) {
    console.write("Podaj, ktore urodziny: \n");
    const double n = console.read_quantity();
    const double x = n * 2.0;
    const double y = n + 20.0;
    // The two parts add up to 3 * n + 20: for n = 18 that is 36 + 38 = 74.
    console.write("Wiremk w ", n, " urodziny dostanie ", x + y, "zl.");
}

void amount_after_year(console::Exchange& console) {
    console.write("Podaj kwote: \n");
    const double k = console.read_quantity();
    console.write("Po roku: ", k * 19.0, "zl");
}

void shopping_within_budget(console::Exchange& console) {
    console.write("Ile kosztowaly kwiaty?\n");
    const double f = console.read_quantity();
    console.write("Ile kosztowala bombonierka?\n");
    const double c = console.read_quantity();
    console.write("Ile kosztowaly perfumy?\n");
    const double p = console.read_quantity();
    const double s = (f + c) + p;
    const double budget = 358.0;
    // Prices of 100, 50 and 8 total 158 and leave 200. The comparison is strict, so a total of
    // exactly 358 takes the other branch.
    if (budget > s) {
        console.write("Na konice zostalo ", budget - s, "zl.");
    } else {  // also when a price is not a number
        console.write("Wirmka nie stac na takie zakupy");
    }
}

void amounts_raised_by_percent(console::Exchange& console) {
    console.write("Wirmek ma ", 500.0 + 500.0 * 0.15, ", a Lirsa ", 600.0 + 600.0 * 0.24);
}

void salt_in_water(console::Exchange& console) {
    console.write("Podaj mase wody w gramach: \n");
    const double m = console.read_quantity();
    // The factor is grams per gram: 500 g gives 6 g.
    console.write("W ", m, "g wody jest ", m * 0.012, "g chlorku sodu");
}

void travel_time(console::Exchange& console) {
    console.write("Podaj predkosc (km): \n");
    const double v = console.read_quantity();
    // A speed of 66 gives 2; a speed of 0 gives infinity under IEEE arithmetic, written as inf.
    const double t = 132.0 / v;
    console.write("Czas potrzebny do przebycia tej drogi to ", t, "min.");
}

}  // namespace tasks
