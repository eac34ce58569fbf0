// An independent oracle: thousands of seeded random dialogues, with numbers
// typed as people type them, whose expected bytes are worked out here by a
// separate path (strtod to read, snprintf "%g" to write, each formula again
// in its own grouping) and compared with what the program writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "frontend/catalogue.h"
#include "in_process.h"

namespace {

// A value as the program writes it: the general format, six digits.
std::string general(double value) {
    // 64 bytes leave ample room: six significant digits, a sign, a point and an exponent take 13
    // characters at their longest, as in "-1.23457e+308".
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// What the program must write for a task and its values, and the line of
// this file that says it.
struct Expected {
    int line;             // the default's, for a task the oracle has no formula for
    std::string written;  // "" then
};

Expected expected_dialogue(int task, const std::vector<double>& v) {
    std::string out = "Podaj numer zadania: \n";
    switch (task) {
        case 1:
            return {__LINE__, out + "Podaj liczbe: \nPodaj druga liczbe: \n" + general(v[0]) +
                                  " + " + general(v[1]) + " = " + general(v[0] + v[1])};
        case 2:
            return {__LINE__, out + "Podaj pierwsza liczbe: Podaj druga liczbe: " + "Suma: \n" +
                                  general(v[0]) + " + " + general(v[1]) + " = " +
                                  general(v[0] + v[1]) + "\n" + "Roznica: \n" + general(v[0]) +
                                  " - " + general(v[1]) + " = " + general(v[0] - v[1]) + "\n" +
                                  "Iloczyn: \n" + general(v[0]) + " * " + general(v[1]) + " = " +
                                  general(v[0] * v[1]) + "\n"};
        case 3: {
            const double x = v[0];
            const double square = x * x;
            const double root_term = std::sqrt(square + 7.0) / 4.0;
            const double sine_term = std::sin(x) / 6.0;
            return {__LINE__, out + "Podaj x: (sqrt(x*x+7)/4)-x*x+(sin(x)/6) = " +
                                  general((root_term - square) + sine_term)};
        }
        case 4:
            return {__LINE__, out + "Podaj pole kwadratu: Bok = " + general(std::sqrt(v[0]))};
        case 5: {
            const double hypotenuse = std::sqrt(v[0] * v[0] + v[1] * v[1]);
            return {__LINE__, out + "podaj a: Podaj b: Pole: " + general(v[0] * v[1] / 2.0) +
                                  "\n obwod: " + general(v[0] + v[1] + hypotenuse)};
        }
        case 6:
            return {__LINE__,
                    out + "Podaj a, b, c: \nSrednia: " + general((v[0] + v[1] + v[2]) / 3.0)};
        case 7:
            return {__LINE__,
                    out + "Podaj dlugosci trzech bokow: \nV = " + general(v[0] * v[1] * v[2]) +
                        "\nDlugosci wszystkich bokow to " + general(4.0 * (v[0] + v[1] + v[2]))};
        case 8:
            return {__LINE__, out + "Podaj a i b: \nPole: " + general(v[0] * v[1]) +
                                  "\nObwod: " + general(2.0 * v[0] + 2.0 * v[1])};
        case 9:
            return {__LINE__, out + "Podaj a i b: \nPodaj h: \nV = a * b * H\nV = " +
                                  general(v[0] * v[1] * v[2])};
        case 10:
            return {__LINE__, out + "Podaj r: \nObwod: " + general(6.0 * v[0]) +
                                  "\n Pole: " + general(3.0 * (v[0] * v[0]))};
        case 11:
            return {__LINE__, out + "Koszt przejazdu to " + general(0.065 * 132.0) + "zl"};
        case 12:
            return {__LINE__, out + "Podaj, ktore urodziny: \nWiremk w " + general(v[0]) +
                                  " urodziny dostanie " + general(2.0 * v[0] + (v[0] + 20.0)) +
                                  "zl."};
        case 13:
            return {__LINE__, out + "Podaj kwote: \nPo roku: " + general(19.0 * v[0]) + "zl"};
        case 14: {
            out += "Ile kosztowaly kwiaty?\nIle kosztowala bombonierka?\nIle kosztowaly perfumy?\n";
            const double total = v[0] + v[1] + v[2];
            if (total < 358.0) {
                return {__LINE__, out + "Na konice zostalo " + general(358.0 - total) + "zl."};
            }
            return {__LINE__, out + "Wirmka nie stac na takie zakupy"};
        }
        case 16:
            return {__LINE__, out + "Wirmek ma " + general(500.0 + 500.0 * 0.15) + ", a Lirsa " +
                                  general(600.0 + 600.0 * 0.24)};
        case 17:
            return {__LINE__, out + "Podaj mase wody w gramach: \nW " + general(v[0]) +
                                  "g wody jest " + general(0.012 * v[0]) + "g chlorku sodu"};
        case 18:
            return {__LINE__,
                    out + "Podaj predkosc (km): \nCzas potrzebny do przebycia tej drogi to " +
                        general(132.0 / v[0]) + "min."};
        default:
            return {__LINE__, ""};
    }
}

// A number as a person might type it: a sign or none, digits with or
// without a fraction (sometimes only a fraction after a leading point), and
// now and then an exponent.
std::string typed_number(std::mt19937_64& random) {
    // Draws from 0 to below - 1 inclusive, so below must be at least 1.
    auto pick = [&random](int below) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, below - 1)(random));
    };
    auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += static_cast<char>('0' + pick(10));
        }
        return text;
    };
    std::string number;
    const int sign = pick(6);
    // One draw decides the sign: one in six numbers gets a minus, one in six a plus, and the rest
    // none.
    number += sign == 0 ? "-" : sign == 1 ? "+" : "";
    const int shape = pick(4);
    if (shape == 0) {
        // At least one digit follows the point, because a lone "." is not a number.
        number += "." + digits(1 + pick(4));  // a leading point
    } else {
        number += digits(1 + pick(7));
        if (shape >= 2) {
            // The fraction may have no digits, which yields forms such as "12." that strtod reads
            // as 12.
            number += "." + digits(pick(5));
        }
    }
    if (pick(5) == 0) {
        number += pick(2) == 0 ? "e" : "E";
        const int exponent_sign = pick(3);
        number += exponent_sign == 0 ? "-" : exponent_sign == 1 ? "+" : "";
        // One or two exponent digits keep each value finite: the largest, 9999999e99, is about
        // 1e106. A product of three such values can still overflow to infinity, so that case is
        // exercised too.
        number += digits(1 + pick(2));
    }
    return number;
}

// Every choice holds at least one white-space character, so neighbouring numbers never run
// together. The upper bound 6 is the last index of the array and must change along with it.
std::string separator(std::mt19937_64& random) {
    static const char* const separators[] = {" ", "\n", "\t", "  ", " \n", "\n\n", " \t "};
    return separators[std::uniform_int_distribution<int>(0, 6)(random)];
}

// Every task of the catalogue has its formula here; it takes as many values
// as the catalogue says the task reads.
TEST(oracle, has_a_formula_for_every_task) {
    for (const frontend::Task& task : frontend::catalogue) {
        const std::vector<double> values(static_cast<std::size_t>(task.values_asked), 1.0);
        const Expected expected = expected_dialogue(task.number, values);
        EXPECT_NE(expected.written, "") << "tests/dialogue/oracle_test.cpp:" << expected.line
                                        << ": expected_dialogue() has no formula for task "
                                        << task.number << ": add its case before the default";
    }
}

TEST(oracle, random_dialogues) {
    const char* seed_text = std::getenv("ZADANIA_ORACLE_SEED");
    const std::uint64_t seed = seed_text != nullptr ? std::strtoull(seed_text, nullptr, 10) : 2026;
    std::mt19937_64 random(seed);
    int mismatches = 0;
    for (int round = 0; round < 5000 && mismatches < 5; ++round) {
        const frontend::Task& picked =
            frontend::catalogue[std::uniform_int_distribution<std::size_t>(
                0, frontend::catalogue.size() - 1)(random)];
        const int task = picked.number;
        std::string typed = std::to_string(task);
        std::vector<double> values;
        for (int i = 0; i < picked.values_asked; ++i) {
            const std::string number = typed_number(random);
            typed += separator(random) + number;
            values.push_back(std::strtod(number.c_str(), nullptr));
        }
        typed += "\n";
        const std::string written = run_in_process(typed).written;
        const Expected expected = expected_dialogue(task, values);
        if (expected.written.empty()) {
            continue;  // a task without a formula: has_a_formula_for_every_task says so
        }
        if (written != expected.written) {
            ++mismatches;
            ADD_FAILURE() << "tests/dialogue/oracle_test.cpp:" << expected.line << ": task " << task
                          << ", seed " << seed << ", round " << round << ", typed:\n"
                          << typed << "expected:\n"
                          << expected.written << "\nwritten:\n"
                          << written;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
