// The built program under conditions no pupil creates on purpose: whatever
// arrives, it ends by itself, with the right status, without a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "child_process.h"

namespace {

const std::string task_prompt = "Podaj numer zadania: \n";
const std::string fallback = task_prompt + "zadanie nie istnieje";

void expect_clean_end(const ChildOutcome& outcome) {
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.terminating_signal, 0);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.errors, "");
}

// A closed standard input selects no task.
TEST(hostile, closed_input) {
    ChildOptions options;
    options.close_input = true;
    const ChildOutcome outcome = run_program(options);
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, fallback);
}

// A directory as standard input selects no task.
TEST(hostile, directory_as_input) {
    ChildOptions options;
    options.input_path = "/";
    const ChildOutcome outcome = run_program(options);
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, fallback);
}

// Ten million blanks before the task number are skipped.
TEST(hostile, ten_million_blanks) {
    const ChildOutcome outcome = run_program(std::string(10'000'000, ' ') + "16\n");
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, task_prompt + "Wirmek ma 575, a Lirsa 744");
}

// A task number of a million digits selects no task.
TEST(hostile, million_digit_task_number) {
    const ChildOutcome outcome = run_program(std::string(1'000'000, '9') + "\n");
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, fallback);
}

// A value of a million digits is held at the largest double.
TEST(hostile, million_digit_value) {
    const ChildOutcome outcome = run_program("13\n" + std::string(1'000'000, '7') + "\n");
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, task_prompt + "Podaj kwote: \nPo roku: infzl");
}

// A fraction of a million digits is read.
TEST(hostile, million_digit_fraction) {
    const ChildOutcome outcome = run_program("13\n0." + std::string(1'000'000, '0') + "1\n");
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, task_prompt + "Podaj kwote: \nPo roku: 0zl");
}

// Memory runs out while a value of 30 million digits is read (the address
// space limited to 20 MB): the read fails, as any read that cannot be
// completed, and the task goes on with 0.
TEST(hostile, memory_running_out_during_a_value) {
    if (program_command().size() > 1) {
        GTEST_SKIP() << "a launcher (qemu, valgrind) needs more memory than the program";
    }
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    ChildOptions options;
    options.input_path = testing::TempDir() + "zadania_30_million_digits";
    std::ofstream(options.input_path) << "13\n" << std::string(30'000'000, '1') << "\n";
    options.memory_limit = 20'000'000;
    const ChildOutcome outcome = run_program(options);
    std::remove(options.input_path.c_str());
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, task_prompt + "Podaj kwote: \nPo roku: 0zl");
}

// Random bytes, leaning towards the ones that make up numbers.
std::string random_bytes(std::mt19937_64& random) {
    static const std::string number_bytes = "0123456789+-.eE \t\n\r,x";
    std::uniform_int_distribution<int> length(0, 200);
    std::uniform_int_distribution<int> any_byte(0, 255);
    std::uniform_int_distribution<std::size_t> number_byte(0, number_bytes.size() - 1);
    std::string bytes;
    const int count = length(random);
    for (int i = 0; i < count; ++i) {
        bytes += any_byte(random) < 64 ? static_cast<char>(any_byte(random))
                                       : number_bytes[number_byte(random)];
    }
    if (any_byte(random) < 200) {
        // Most strings start with a real task number, so that the tasks get the noise.
        bytes = std::to_string(std::uniform_int_distribution<int>(1, 18)(random)) + " " + bytes;
    }
    return bytes;
}

// Random byte strings each end cleanly after the task prompt.
TEST(hostile, random_byte_strings) {
    std::mt19937_64 random(18);
    for (int round = 0; round < 300; ++round) {
        const std::string typed = random_bytes(random);
        const ChildOutcome outcome = run_program(typed);
        SCOPED_TRACE("round " + std::to_string(round));
        expect_clean_end(outcome);
        EXPECT_EQ(outcome.written.compare(0, task_prompt.size(), task_prompt), 0);
        if (HasFailure()) {
            break;
        }
    }
}

}  // namespace
