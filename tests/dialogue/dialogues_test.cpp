// Every dialogue of the table, run in-process through the same course a run
// of the program takes, typed from memory and written to a temporary file.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "dialogue_table.h"
#include "frontend/catalogue.h"
#include "in_process.h"

namespace {

class in_process : public testing::TestWithParam<Dialogue> {};

TEST_P(in_process, dialogue) {
    const std::string written = run_in_process(GetParam().typed).written;
    EXPECT_EQ(written, with_nan_spelled_as_written(GetParam().written, written))
        << GetParam().where << ": the dialogue's bytes (\"> \") differ from what the program wrote";
}

INSTANTIATE_TEST_SUITE_P(, in_process, testing::ValuesIn(load_whole_table()),
                         dialogue_id<testing::TestParamInfo<Dialogue>>);

// The task a dialogue runs: the number it types first, or 0 when that
// selects no task (the fallback message, as for a number past the last).
int task_typed(const Dialogue& dialogue) {
    const std::string fallback = "zadanie nie istnieje";
    const bool no_task = dialogue.written.size() >= fallback.size() &&
                         dialogue.written.compare(dialogue.written.size() - fallback.size(),
                                                  fallback.size(), fallback) == 0;
    return no_task ? 0 : std::atoi(dialogue.typed.c_str());
}

// Whether a dialogue types a value of 1e15 or more in magnitude after the
// task number: values that cancel (1e20 and -1e20) or overflow (1e200 *
// 1e200) change the answer when two reads are swapped or the formula is
// grouped otherwise.
bool holds_to_order_and_grouping(const Dialogue& dialogue) {
    std::istringstream values(dialogue.typed);
    std::string value;
    values >> value;  // the task number
    while (values >> value) {
        if (std::fabs(std::strtod(value.c_str(), nullptr)) >= 1e15) {
            return true;
        }
    }
    return false;
}

// Every task of the catalogue has dialogues in its group's file of the
// table, and one that asks for two or more values has one, there or in
// grouping.txt, that holds it to the order of its reads and the grouping of
// its formula.
// The dialogue table's file of a task's group: the group whose header
// names the task in its first line ("// Tasks 1, 2, 3 and 6: ..."), or the
// three files where no header names it yet.
std::string group_file_of(int number) {
    for (const char* group : {"arithmetic", "geometry", "word_problems"}) {
        std::ifstream header(std::string(SOURCE_ROOT "/tasks/") + group + ".h");
        std::string first_line;
        std::getline(header, first_line);
        std::istringstream words(first_line.substr(0, first_line.find(':')));
        for (std::string word; words >> word;) {
            if (std::isdigit(static_cast<unsigned char>(word[0])) != 0 &&
                std::stoi(word) == number) {
                return std::string("tests/dialogue_table/") + group + ".txt";
            }
        }
    }
    return "tests/dialogue_table/ (its group's file: arithmetic.txt, geometry.txt or "
           "word_problems.txt; and name the task in the first line of its group's "
           "header in tasks/)";
}

TEST(table, has_dialogues_for_every_task) {
    std::set<int> typed;
    std::set<int> grouped;
    for (const char* group : {"arithmetic", "geometry", "word_problems", "grouping"}) {
        for (const Dialogue& dialogue :
             load_dialogues(std::string(DIALOGUE_DIR "/") + group + ".txt")) {
            if (std::string(group) != "grouping") {
                typed.insert(task_typed(dialogue));
            }
            if (holds_to_order_and_grouping(dialogue)) {
                grouped.insert(task_typed(dialogue));
            }
        }
    }
    for (const frontend::Task& task : frontend::catalogue) {
        EXPECT_EQ(typed.count(task.number), 1u)
            << group_file_of(task.number) << ": no dialogue of task " << task.number;
        if (task.values_asked >= 2) {
            EXPECT_EQ(grouped.count(task.number), 1u)
                << "tests/dialogue_table/: no dialogue holds task " << task.number
                << " to the order of its " << task.values_asked
                << " reads and its grouping: add one to its group's file with values that "
                   "cancel or overflow when read or grouped otherwise (1e20 and -1e20, 1e200)";
        }
    }
}

// The catalogue says how many values each task reads, and the tests type
// that many (the oracle, the signals' tests): typed with exactly that many
// values and then more text, a task leaves the text unread.
TEST(catalogue, says_how_many_values_each_task_reads) {
    for (const frontend::Task& task : frontend::catalogue) {
        std::string typed = std::to_string(task.number);
        for (int value = 1; value <= task.values_asked; ++value) {
            typed += " " + std::to_string(value);
        }
        typed += " x\n";
        std::FILE* in = fmemopen(typed.data(), typed.size(), "r");
        ASSERT_NE(in, nullptr);
        run_in_process(in);
        char rest[16] = {};
        const std::size_t rest_size = std::fread(rest, 1, sizeof rest - 1, in);
        std::fclose(in);
        EXPECT_EQ(std::string(rest, rest_size), " x\n")
            << "frontend/catalogue.h: task " << task.number << " reads other than "
            << task.values_asked << " values (typed: " << typed << ")";
    }
}

// The table takes a NaN as the platform spells it, and nothing else.
TEST(table, takes_only_a_nan_spelling_from_what_was_written) {
    struct Case {
        const char* expected;
        const char* written;
        bool accepted;
    };
    const Case cases[] = {
        {"Bok = -nan", "Bok = -nan", true},
        {"Bok = -nan", "Bok = nan", true},
        {"Bok = nan", "Bok = -nan", true},
        {"Pole: -inf\nObwod: -nan", "Pole: -inf\nObwod: nan", true},
        {"Bok = -nan", "Bok = 0", false},
        {"Bok = -nan", "Bok = inf", false},
        {"Bok = -nan", "Bok = -inf", false},
        {"Bok = -nan", "Bok = nanx", false},
        {"Bok = -nan", "Bok = -nan1", false},
        {"Bok = 4", "Bok = nan", false},
        {"Pole: -inf", "Pole: inf", false},
        {"Bok = -nan", "Bok = -nan ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(with_nan_spelled_as_written(c.expected, c.written) == c.written, c.accepted)
            << "expected \"" << c.expected << "\", written \"" << c.written << "\"";
    }
}

}  // namespace
