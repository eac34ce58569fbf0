// The built program under conditions no pupil creates on purpose: whatever
// arrives, it ends by itself, with the right status, without a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "child_process.h"
#include "frontend/catalogue.h"
#include "scratch.h"

namespace {

const std::string task_prompt = "Podaj numer zadania: \n";
const std::string fallback = task_prompt + "zadanie nie istnieje";

void expect_clean_end(const ChildOutcome& outcome) {
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.terminating_signal, 0);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.errors, "");
}

// Input no pupil types: each run ends cleanly with what it writes.
struct HostileInput {
    const char* name;
    ChildOptions options;
    std::string written;
    int line;  // of the case, in this file
};

void PrintTo(const HostileInput& input, std::ostream* report) {
    *report << input.name;
}

ChildOptions typing(const std::string& typed) {
    ChildOptions options;
    options.typed = typed;
    return options;
}

ChildOptions with_input_closed() {
    ChildOptions options;
    options.close_input = true;
    return options;
}

class hostile_input : public testing::TestWithParam<HostileInput> {};

TEST_P(hostile_input, ends_cleanly) {
    const ChildOutcome outcome = run_program(GetParam().options);
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, GetParam().written)
        << "tests/dialogue/hostile_test.cpp:" << GetParam().line << ": the case's bytes";
}

INSTANTIATE_TEST_SUITE_P(
    , hostile_input,
    testing::Values(
        // A closed standard input selects no task.
        HostileInput{"closed_input", with_input_closed(), fallback, __LINE__},
        // Ten million blanks before the task number are skipped.
        HostileInput{"ten_million_blanks", typing(std::string(10'000'000, ' ') + "16\n"),
                     task_prompt + "Wirmek ma 575, a Lirsa 744", __LINE__},
        // A task number of a million digits selects no task.
        HostileInput{"million_digit_task_number", typing(std::string(1'000'000, '9') + "\n"),
                     fallback, __LINE__},
        // A value of a million digits is held at the largest double.
        HostileInput{"million_digit_value", typing("13\n" + std::string(1'000'000, '7') + "\n"),
                     task_prompt + "Podaj kwote: \nPo roku: infzl", __LINE__},
        // A fraction of a million digits is read.
        HostileInput{"million_digit_fraction",
                     typing("13\n0." + std::string(1'000'000, '0') + "1\n"),
                     task_prompt + "Podaj kwote: \nPo roku: 0zl", __LINE__}),
    [](const testing::TestParamInfo<HostileInput>& param_info) {
        return std::string(param_info.param.name);
    });

// A number of 30 million characters is read in memory that does not grow
// with it (the address space limited to 20 MB), to its value: as a value,
// and as a task number.
struct LongNumber {
    const char* name;
    std::string typed;
    std::string written;
    int line;  // of the case, in this file
};

void PrintTo(const LongNumber& number, std::ostream* report) {
    *report << number.name;
}

class long_number : public testing::TestWithParam<LongNumber> {};

TEST_P(long_number, is_read_in_little_memory) {
    if (runs_under_a_launcher()) {
        GTEST_SKIP() << "a launcher (qemu, valgrind) needs more memory than the program";
    }
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    ChildOptions options;
    options.input_path = scratch_path(std::string("long_number_") + GetParam().name);
    write_file(options.input_path, GetParam().typed);
    options.memory_limit = 20'000'000;
    const ChildOutcome outcome = run_program(options);
    expect_clean_end(outcome);
    EXPECT_EQ(outcome.written, GetParam().written)
        << "tests/dialogue/hostile_test.cpp:" << GetParam().line << ": the case's bytes";
}

INSTANTIATE_TEST_SUITE_P(
    , long_number,
    testing::Values(LongNumber{"value", "13\n0." + std::string(30'000'000, '1') + "\n",
                               task_prompt + "Podaj kwote: \nPo roku: 2.11111zl", __LINE__},
                    LongNumber{"task_number", std::string(30'000'000, '0') + "8 3 4\n",
                               task_prompt + "Podaj a i b: \nPole: 12\nObwod: 14", __LINE__}),
    [](const testing::TestParamInfo<LongNumber>& param_info) {
        return std::string(param_info.param.name);
    });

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
        // Most strings start with a task of the catalogue, so that every task gets the noise.
        std::uniform_int_distribution<std::size_t> task(0, frontend::catalogue.size() - 1);
        bytes = std::to_string(frontend::catalogue[task(random)].number) + " " + bytes;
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
