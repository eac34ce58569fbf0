// The built program, started through pipes in a session of its own with no
// controlling terminal, as a script or CI would start it. Every dialogue of
// the table must come out byte for byte, and the run must end by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "child_process.h"
#include "dialogue_table.h"
#include "platform_newlines.h"
#include "programs_code.h"
#include "scratch.h"
#include "task_numbers.h"

namespace {

using namespace std::chrono_literals;

// The bytes the program of this platform writes in the dialogue.
std::string written_here(const Dialogue& dialogue) {
    const bool differs_on_windows = !dialogue.written_on_windows.empty();
    return with_platform_newlines(platform_uses_crlf() && differs_on_windows
                                      ? dialogue.written_on_windows
                                      : dialogue.written);
}

// The numbers from -5 to 20 past the last task that run a task: each is
// typed with enough values after it for any task, and either writes the
// fallback message after the prompt or runs a task, which writes something
// else.
std::set<int> tasks_the_program_runs() {
    const std::string prompt = "Podaj numer zadania: \n";
    const std::string fallback = "zadanie nie istnieje";
    std::set<int> tasks;
    for (int number = -5; number <= last_task() + 20; ++number) {
        const ChildOutcome outcome =
            run_program(with_platform_newlines(std::to_string(number) + "\n1\n2\n3\n4\n"));
        const std::string written = without_platform_newlines(outcome.written);
        EXPECT_EQ(outcome.exit_status, 0) << "task number " << number;
        EXPECT_EQ(written.rfind(prompt, 0), 0u) << "task number " << number << ": " << written;
        if (written != prompt + fallback && written.size() > prompt.size()) {
            tasks.insert(number);
        }
    }
    return tasks;
}

// The program runs a task for the catalogue's numbers and no other.
TEST(program, runs_the_catalogues_tasks) {
    const std::set<int> run = tasks_the_program_runs();
    EXPECT_EQ(run, catalogue_numbers())
        << "the program runs no task for " << shown(beyond(catalogue_numbers(), run))
        << " and a task outside frontend/catalogue.h for "
        << shown(beyond(run, catalogue_numbers()));
}

class piped : public testing::TestWithParam<Dialogue> {};

// Every dialogue of the table comes out byte for byte, and the run ends by itself with 0.
TEST_P(piped, dialogue) {
    if (runs_under_a_launcher() && !programs_code_gives(GetParam())) {
        GTEST_SKIP() << GetParam().where
                     << ": the table differs from the program's own code; the Linux tests "
                        "of the dialogue say how";
    }
    const ChildOutcome outcome = run_program(with_platform_newlines(GetParam().typed));
    EXPECT_FALSE(outcome.timed_out) << GetParam().where;
    EXPECT_EQ(outcome.exit_status, 0) << GetParam().where;
    EXPECT_EQ(outcome.written,
              with_nan_spelled_as_written(written_here(GetParam()), outcome.written))
        << GetParam().where << ": the dialogue's bytes differ from what the program wrote";
    EXPECT_EQ(outcome.errors, "") << GetParam().where;
}

INSTANTIATE_TEST_SUITE_P(, piped, testing::ValuesIn(load_whole_table()),
                         dialogue_id<testing::TestParamInfo<Dialogue>>);

// With standard input left open, the dialogue ends as soon as its last read
// is done: nothing is read beyond the first character that cannot go on
// (after "5e", the end of the line stays unread and the read fails).
struct OpenInput {
    const char* name;
    const char* typed;
    const char* written;
    int line;  // of the case, in this file
};

void PrintTo(const OpenInput& input, std::ostream* report) {
    *report << input.name;
}

class input_left_open : public testing::TestWithParam<OpenInput> {};

TEST_P(input_left_open, ends_at_once) {
    ChildOptions options;
    options.typed = with_platform_newlines(GetParam().typed);
    options.keep_input_open = true;
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.written, with_platform_newlines(GetParam().written))
        << "tests/dialogue/program_test.cpp:" << GetParam().line << ": the case's bytes";
}

INSTANTIATE_TEST_SUITE_P(
    , input_left_open,
    testing::Values(
        OpenInput{"sum", "1\n2\n3\n",
                  "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n2 + 3 = 5",
                  __LINE__},
        OpenInput{"exponent_mark_at_the_end_of_a_line", "1\n5e\n",
                  "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n0 + 0 = 0",
                  __LINE__},
        OpenInput{"exponent_sign_at_the_end_of_a_line", "1\n5e+\n",
                  "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n0 + 0 = 0",
                  __LINE__},
        // An e with no digit before it cannot begin an exponent: the read
        // fails at the e without looking further.
        OpenInput{"letter_e_before_any_digit", "1\ne",
                  "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n0 + 0 = 0",
                  __LINE__},
        OpenInput{"letter_e_after_a_sign", "1\n-e",
                  "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n0 + 0 = 0",
                  __LINE__}),
    [](const testing::TestParamInfo<OpenInput>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(run, reads_the_dialogue_from_a_file) {
    const std::string path = scratch_path("typed.txt");
    write_file(path, "17\n500");  // the last line has no newline
    ChildOptions options;
    options.input_path = path;
    const ChildOutcome outcome = run_program(options);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.written,
              with_platform_newlines("Podaj numer zadania: \nPodaj mase wody w gramach: \n"
                                     "W 500g wody jest 6g chlorku sodu"));
}

// An input set not to block (by the program that started this one) that
// has nothing yet is waited for, as a blocking one: the second line, typed
// half a second after the prompt it answers, is read, and the input's end
// after it is its end, as on any input.
TEST(run, waits_for_an_input_set_not_to_block) {
    if (platform_uses_crlf()) {
        GTEST_SKIP() << "Windows has no input set not to block";
    }
    ChildOptions options;
    options.input_nonblocking = true;
    PipedRun run(program_command(), options);
    run.type("8\n");
    const std::string prompts = "Podaj numer zadania: \nPodaj a i b: \n";
    EXPECT_EQ(run.read_until_size(prompts.size(), 10s), prompts);
    EXPECT_EQ(run.read_until_size(prompts.size() + 1, 500ms), prompts) << "it did not wait";
    run.type("3 4");
    const ChildOutcome outcome = run.finish();
    EXPECT_EQ(outcome.exit_status, 0) << how_it_ended(outcome);
    EXPECT_EQ(outcome.written, prompts + "Pole: 12\nObwod: 14");
    EXPECT_EQ(outcome.errors, "");
}

// An output set not to block that is full is waited for until it can take
// more: the whole dialogue arrives, in order, however little room the pipe
// had (16 bytes, less than the first prompt).
TEST(run, waits_for_a_full_output_set_not_to_block) {
    if (platform_uses_crlf()) {
        GTEST_SKIP() << "Windows has no output set not to block";
    }
    ChildOptions options;
    options.typed = "8 3 4\n";
    options.output_room = 16;
    const ChildOutcome outcome = run_program(options);
    EXPECT_EQ(outcome.exit_status, 0) << how_it_ended(outcome);
    EXPECT_EQ(outcome.written, "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14");
    EXPECT_EQ(outcome.errors, "");
}

// An input that cannot be read is no end of input: the run fails at once
// with 1 and the system's cause, after the prompt that was waiting for it,
// and computes no answer from a value it never read.
struct ReadFailure {
    const char* name;
    void (*set_up)(ChildOptions&);
    const char* error_line;
    // Where Windows' own cause differs, or it has none (a socket under Wine).
    const char* error_line_on_windows = nullptr;
};

void PrintTo(const ReadFailure& failure, std::ostream* report) {
    *report << failure.name;
}

class read_error : public testing::TestWithParam<ReadFailure> {};

TEST_P(read_error, ends_the_run_with_the_cause) {
    ChildOptions options;
    GetParam().set_up(options);
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 1) << how_it_ended(outcome);
    EXPECT_EQ(outcome.written, with_platform_newlines("Podaj numer zadania: \n"));
    const char* error_line = platform_uses_crlf() && GetParam().error_line_on_windows != nullptr
                                 ? GetParam().error_line_on_windows
                                 : GetParam().error_line;
    EXPECT_EQ(outcome.errors, with_platform_newlines(error_line));
}

INSTANTIATE_TEST_SUITE_P(
    , read_error,
    testing::Values(ReadFailure{"folder", [](ChildOptions& o) { o.input_path = "/"; },
                                "zadania: read error: Is a directory\n"},
                    // Open, but for writing only (`zadania 0>>file`): not the
                    // missing input of `zadania <&-`, which selects no task.
                    ReadFailure{"open_for_writing_only",
                                [](ChildOptions& o) { o.input_write_only = true; },
                                "zadania: read error: Bad file descriptor\n"},
                    ReadFailure{"unconnected_socket",
                                [](ChildOptions& o) { o.input_socket = true; },
                                "zadania: read error: Transport endpoint is not connected\n",
                                "zadania: read error: Invalid argument\n"}),
    [](const testing::TestParamInfo<ReadFailure>& param_info) {
        return std::string(param_info.param.name);
    });

// A write that fails part of the way (a file that may grow to 30 bytes, a
// quota, a disk that fills): what arrived is exactly the dialogue's first
// 30 bytes, the run fails with 1 and names the cause.
TEST(run, a_failed_write_leaves_the_start_of_the_dialogue) {
    if (platform_uses_crlf()) {
        GTEST_SKIP() << "a file size limit is the Linux program's";
    }
    ChildOptions options;
    options.typed = "8 3 4\n";
    options.output_path = scratch_path("limited_output");
    write_file(options.output_path, "");
    options.file_size_limit = 30;
    const ChildOutcome outcome = run_program(options);
    EXPECT_EQ(outcome.exit_status, 1) << how_it_ended(outcome);
    EXPECT_EQ(outcome.errors, "zadania: write error: File too large\n");
    std::ifstream written_file(options.output_path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(written_file)), {});
    EXPECT_EQ(
        written,
        std::string("Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14").substr(0, 30));
}

// The first prompt cannot be written (a full disk) and nothing is typed: the
// run ends at once with 1, without waiting for a number no one can be
// asked for.
TEST(run, a_failed_write_ends_the_run_before_any_read) {
    ChildOptions options;
    options.keep_input_open = true;
    options.output_path = "/dev/full";
    options.deadline = 4s;
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out) << "it went on reading after the failed write";
    EXPECT_EQ(outcome.exit_status, 1) << how_it_ended(outcome);
    EXPECT_EQ(outcome.errors,
              with_platform_newlines("zadania: write error: No space left on device\n"));
}

// An output that cannot be written: the run fails with 1, and the one line
// on standard error names the system's own cause.
struct WriteFailure {
    const char* name;
    void (*set_up)(ChildOptions&);
    const char* error_line;
    // Where Windows' own cause differs: a file sealed against writing is
    // one it may not write.
    const char* error_line_on_windows = nullptr;
};

void PrintTo(const WriteFailure& failure, std::ostream* report) {
    *report << failure.name;
}

class write_error : public testing::TestWithParam<WriteFailure> {};

// Whether a program started with standard output closed finds it closed. A
// library preloaded into every program (libfaketime, say) may open a file at
// start, which then takes descriptor 1.
bool started_with_output_closed_finds_it_closed() {
    ChildOptions probe;
    probe.close_output = true;
    return run_child({"/bin/sh", "-c", "[ ! -e /proc/self/fd/1 ] || echo taken >&2"}, probe)
        .errors.empty();
}

TEST_P(write_error, names_the_cause) {
    if (std::string(GetParam().name) == "closed" && !platform_uses_crlf() &&
        !started_with_output_closed_finds_it_closed()) {
        GTEST_SKIP()
            << "descriptor 1 is taken at the start of every program (a preloaded library?)";
    }
    ChildOptions options;
    options.typed = with_platform_newlines("8 3 4\n");
    GetParam().set_up(options);
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.terminating_signal, 0);
    EXPECT_EQ(outcome.exit_status, 1);
    const char* error_line = platform_uses_crlf() && GetParam().error_line_on_windows != nullptr
                                 ? GetParam().error_line_on_windows
                                 : GetParam().error_line;
    EXPECT_EQ(outcome.errors, with_platform_newlines(error_line));
}

INSTANTIATE_TEST_SUITE_P(
    , write_error,
    testing::Values(WriteFailure{"full_disk", [](ChildOptions& o) { o.output_path = "/dev/full"; },
                                 "zadania: write error: No space left on device\n"},
                    WriteFailure{"closed", [](ChildOptions& o) { o.close_output = true; },
                                 "zadania: write error: Bad file descriptor\n"},
                    WriteFailure{"read_only", [](ChildOptions& o) { o.output_read_only = true; },
                                 "zadania: write error: Bad file descriptor\n"},
                    WriteFailure{"sealed", [](ChildOptions& o) { o.output_sealed = true; },
                                 "zadania: write error: Operation not permitted\n",
                                 "zadania: write error: Permission denied\n"},
                    WriteFailure{"broken_pipe",
                                 [](ChildOptions& o) {
                                     o.output_unread = true;
                                     o.ignore_sigpipe = true;
                                 },
                                 "zadania: write error: Broken pipe\n"}),
    [](const testing::TestParamInfo<WriteFailure>& param_info) {
        return std::string(param_info.param.name);
    });

// With SIGPIPE as it usually is, a pipe nobody reads ends the program by that
// signal, as it ends any program that writes into it.
TEST(run, broken_pipe_ends_by_sigpipe) {
    if (platform_uses_crlf()) {
        GTEST_SKIP() << "Windows has no SIGPIPE";
    }
    ChildOptions options;
    options.typed = "8 3 4\n";
    options.output_unread = true;
    const ChildOutcome outcome = run_program(options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.terminating_signal, SIGPIPE);
    EXPECT_EQ(outcome.errors, "");
}

}  // namespace
