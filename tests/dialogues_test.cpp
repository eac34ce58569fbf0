// Every dialogue of the table, run in-process through the same course a run
// of the program takes, on in-memory streams.
#include <gtest/gtest.h>

#include "dialogue_table.h"
#include "in_process.h"

namespace {

class DialogueTest : public testing::TestWithParam<Dialogue> {};

TEST_P(DialogueTest, WritesExactlyTheExpectedBytes) {
    EXPECT_EQ(run_in_process(GetParam().typed).written, GetParam().written);
}

std::vector<Dialogue> table(const std::string& file) {
    return load_dialogues(std::string(DIALOGUE_DIR) + "/" + file);
}

std::string name_of(const testing::TestParamInfo<Dialogue>& info) {
    return identifier_for(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(FrontEnd, DialogueTest, testing::ValuesIn(table("front_end.txt")),
                         name_of);
INSTANTIATE_TEST_SUITE_P(Arithmetic, DialogueTest, testing::ValuesIn(table("arithmetic.txt")),
                         name_of);
INSTANTIATE_TEST_SUITE_P(Geometry, DialogueTest, testing::ValuesIn(table("geometry.txt")), name_of);
INSTANTIATE_TEST_SUITE_P(WordProblems, DialogueTest, testing::ValuesIn(table("word_problems.txt")),
                         name_of);
INSTANTIATE_TEST_SUITE_P(Hostile, DialogueTest, testing::ValuesIn(table("hostile.txt")), name_of);

}  // namespace
