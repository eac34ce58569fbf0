// Every transcript of the README, of the page of examples, of the manual
// page's EXAMPLE and of the user's guide, run against the built program step
// by step: each stretch of output must be on the screen, and the program
// waiting, before the next text is typed.
#include <gtest/gtest.h>

#include "child_process.h"
#include "platform_newlines.h"
#include "programs_code.h"
#include "transcript.h"

namespace {

using namespace std::chrono_literals;

class documents : public testing::TestWithParam<Transcript> {};

TEST_P(documents, transcript) {
    if (runs_under_a_launcher() && !programs_code_gives(GetParam())) {
        GTEST_SKIP() << GetParam().where
                     << ": the transcript differs from the program's own code; the Linux test "
                        "of the transcript says where";
    }
    ChildOptions options;
    options.deadline = 30s;  // Wine takes seconds to start
    const std::unique_ptr<PipedRun> started = start_program(options);
    PipedRun& run = *started;
    std::string shown;
    for (const Transcript::Step& step : GetParam().steps) {
        shown += with_platform_newlines(step.written);
        ASSERT_EQ(run.read_until_size(shown.size(), 20s), shown)
            << step.where << ": the transcript's screen before " << step.typed
            << " is typed differs from the program's; then " << how_it_ended(run.finish());
        // The program waits for this text: nothing more comes before it is typed.
        ASSERT_EQ(run.read_until_size(shown.size() + 1, 100ms), shown)
            << step.where << ": written before " << step.typed << " was typed; then "
            << how_it_ended(run.finish());
        run.type(with_platform_newlines(step.typed));
    }
    const ChildOutcome outcome = run.finish();
    EXPECT_EQ(outcome.written, shown + with_platform_newlines(GetParam().written_last))
        << GetParam().where_last << ": the transcript's last lines differ from the program's; "
        << how_it_ended(outcome);
    EXPECT_EQ(outcome.exit_status, 0) << GetParam().where << ": " << how_it_ended(outcome);
    EXPECT_FALSE(outcome.timed_out);
}

std::string transcript_name(const testing::TestParamInfo<Transcript>& param_info) {
    return param_info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, documents,
                         testing::ValuesIn(all_transcripts(README_PATH, EXAMPLES_PATH,
                                                           MANUAL_PAGE_PATH, GUIDE_PATH)),
                         transcript_name);

}  // namespace
