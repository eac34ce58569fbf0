// The built program, started through pipes in a session of its own with no
// controlling terminal, as a script or CI would start it. Every dialogue of
// the table must come out byte for byte, and the run must end by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "child_process.h"
#include "dialogue_table.h"
#include "platform_newlines.h"

namespace {

// The bytes the program of this platform writes in the dialogue.
std::string written_here(const Dialogue& dialogue) {
    const bool differs_on_windows = !dialogue.written_on_windows.empty();
    return with_platform_newlines(platform_uses_crlf() && differs_on_windows
                                      ? dialogue.written_on_windows
                                      : dialogue.written);
}

class piped : public testing::TestWithParam<Dialogue> {};

// Every dialogue of the table comes out byte for byte, and the run ends by itself with 0.
TEST_P(piped, dialogue) {
    const ChildOutcome outcome = run_program(with_platform_newlines(GetParam().typed));
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.written, written_here(GetParam()));
    EXPECT_EQ(outcome.errors, "");
}

INSTANTIATE_TEST_SUITE_P(, piped, testing::ValuesIn(load_whole_table()),
                         dialogue_id<testing::TestParamInfo<Dialogue>>);

TEST(ProgramTest, EndsAtOnceWithoutATerminalEvenWhileInputStaysOpen) {
    ChildOptions options;
    options.typed = with_platform_newlines("1\n2\n3\n");
    options.keep_input_open = true;
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.written,
              with_platform_newlines(
                  "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n2 + 3 = 5"));
}

TEST(ProgramTest, ReadsTheDialogueFromAFile) {
    const std::string path = testing::TempDir() + "zadania_typed.txt";
    std::ofstream(path) << "17\n500";  // the last line has no newline
    ChildOptions options;
    options.input_path = path;
    const ChildOutcome outcome = run_program(options);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.written,
              with_platform_newlines("Podaj numer zadania: \nPodaj mase wody w gramach: \n"
                                     "W 500g wody jest 6g chlorku sodu"));
}

TEST(ProgramTest, AFullDiskIsAFailureWithOneLineOnStandardError) {
    ChildOptions options;
    options.typed = "8 3 4\n";
    options.output_path = "/dev/full";
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.errors,
              with_platform_newlines("zadania: write error: No space left on device\n"));
}

TEST(ProgramTest, AClosedStandardOutputIsAFailureWithOneLineOnStandardError) {
    ChildOptions options;
    options.typed = "11\n";
    options.close_output = true;
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.errors,
              with_platform_newlines("zadania: write error: Bad file descriptor\n"));
}

}  // namespace
