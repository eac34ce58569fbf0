// The catalogue's task numbers as sets, for the checks that compare a list
// of tasks (the program's, a document's) with it, and the sets as a
// message shows them.
#pragma once

#include <set>
#include <string>

#include "frontend/catalogue.h"

inline std::set<int> catalogue_numbers() {
    std::set<int> numbers;
    for (const frontend::Task& task : frontend::catalogue) {
        numbers.insert(task.number);
    }
    return numbers;
}

constexpr bool listed_in_order() {
    for (std::size_t i = 1; i < frontend::catalogue.size(); ++i) {
        if (frontend::catalogue[i - 1].number >= frontend::catalogue[i].number) {
            return false;
        }
    }
    return true;
}
static_assert(listed_in_order(),
              "frontend/catalogue.h lists its tasks in the order of their numbers");

inline int last_task() {
    return frontend::catalogue.back().number;
}

// "{1, 2, 3}"
inline std::string shown(const std::set<int>& numbers) {
    std::string text = "{";
    for (const int number : numbers) {
        text += (text.size() > 1 ? ", " : "") + std::to_string(number);
    }
    return text + "}";
}

// What is in `a` and not in `b`.
inline std::set<int> beyond(const std::set<int>& a, const std::set<int>& b) {
    std::set<int> left;
    for (const int number : a) {
        if (b.count(number) == 0) {
            left.insert(number);
        }
    }
    return left;
}
