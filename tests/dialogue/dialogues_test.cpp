// Every dialogue of the table, run in-process through the same course a run
// of the program takes, on in-memory streams.
#include <gtest/gtest.h>

#include "dialogue_table.h"
#include "in_process.h"

namespace {

class in_process : public testing::TestWithParam<Dialogue> {};

TEST_P(in_process, dialogue) {
    const std::string written = run_in_process(GetParam().typed).written;
    EXPECT_EQ(written, with_nan_spelled_as_written(GetParam().written, written));
}

INSTANTIATE_TEST_SUITE_P(, in_process, testing::ValuesIn(load_whole_table()),
                         dialogue_id<testing::TestParamInfo<Dialogue>>);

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
