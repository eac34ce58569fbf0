// Every dialogue of the table, run in-process through the same course a run
// of the program takes, typed from memory and written to a temporary file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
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

// Every task of the catalogue has dialogues in its group's file of the
// table, and one that asks for two or more values has one in grouping.txt,
// which holds it to the order of its reads and the grouping of its formula.
TEST(table, has_dialogues_for_every_task) {
    std::set<int> typed;
    for (const char* group : {"arithmetic", "geometry", "word_problems"}) {
        for (const Dialogue& dialogue :
             load_dialogues(std::string(DIALOGUE_DIR "/") + group + ".txt")) {
            typed.insert(task_typed(dialogue));
        }
    }
    std::set<int> grouped;
    for (const Dialogue& dialogue : load_dialogues(DIALOGUE_DIR "/grouping.txt")) {
        grouped.insert(task_typed(dialogue));
    }
    for (const frontend::Task& task : frontend::catalogue) {
        EXPECT_EQ(typed.count(task.number), 1u)
            << "tests/dialogues/: no dialogue of task " << task.number
            << " in its group's file (arithmetic.txt, geometry.txt or word_problems.txt)";
        if (task.values_asked >= 2) {
            EXPECT_EQ(grouped.count(task.number), 1u)
                << "tests/dialogues/grouping.txt: no dialogue holds task " << task.number
                << " to the order of its " << task.values_asked << " reads and its grouping";
        }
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
