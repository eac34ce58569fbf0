// Every dialogue of the table, run in-process through the same course a run
// of the program takes, on in-memory streams.
#include <gtest/gtest.h>

#include "dialogue_table.h"
#include "in_process.h"

namespace {

class in_process : public testing::TestWithParam<Dialogue> {};

TEST_P(in_process, dialogue) {
    EXPECT_EQ(run_in_process(GetParam().typed).written, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(, in_process, testing::ValuesIn(load_whole_table()),
                         dialogue_id<testing::TestParamInfo<Dialogue>>);

}  // namespace
