// The built program where the system's reads and writes of the standard
// streams fall short or fail as they do only now and then: a write that
// takes part of a text, one interrupted, one that takes nothing; a read
// interrupted, refused or with nothing yet; a poll of an input set not to
// block that is interrupted or fails. The writes and polls, which the
// program makes itself, are faulted by syscall_faults, preloaded; the
// reads, which the C library makes inside itself, by strace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "scratch.h"

namespace {

using namespace std::chrono_literals;

const std::string task_8_typed = "8 3 4\n";
const std::string task_8_written = "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14";

// The options with syscall_faults preloaded, making the named fault.
ChildOptions with_fault(ChildOptions options, const std::string& fault) {
    for (const std::string& setting : fault_environment(fault)) {
        options.environment.push_back(setting);
    }
    return options;
}

class PreloadedFaults : public testing::Test {
  protected:
    void SetUp() override {
        if (runs_under_a_launcher()) {
            GTEST_SKIP() << "a launcher (qemu, valgrind, Wine) starts the program: nothing "
                            "can be preloaded into it";
        }
    }
};

struct WriteFault {
    const char* fault;
    std::string written;
    int exit_status;
    std::string errors;
};

void PrintTo(const WriteFault& fault, std::ostream* report) {
    *report << fault.fault;
}

class write_fault : public PreloadedFaults, public testing::WithParamInterface<WriteFault> {};

// A write that takes part of a text (even one byte of it), or that is
// interrupted, is no failure: the rest is sent, the whole dialogue arrives
// once. A write that takes nothing, and says no cause, is an output gone.
TEST_P(write_fault, gives_the_dialogue_or_says_the_failure) {
    ChildOptions options;
    options.typed = task_8_typed;
    const ChildOutcome outcome = run_program(with_fault(options, GetParam().fault));
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, GetParam().exit_status) << how_it_ended(outcome);
    EXPECT_EQ(outcome.written, GetParam().written);
    EXPECT_EQ(outcome.errors, GetParam().errors);
    EXPECT_NE(faults_made(), "") << "the fault was not made: was the library preloaded?";
}

INSTANTIATE_TEST_SUITE_P(, write_fault,
                         testing::Values(WriteFault{"write_cut=1", task_8_written, 0, ""},
                                         WriteFault{"write_cut=5", task_8_written, 0, ""},
                                         WriteFault{"write_interrupted", task_8_written, 0, ""},
                                         WriteFault{"write_nothing", "", 1,
                                                    "zadania: write error: Input/output error\n"}),
                         [](const testing::TestParamInfo<WriteFault>& param_info) {
                             std::string name = param_info.param.fault;
                             for (char& c : name) {
                                 c = c == '=' ? '_' : c;
                             }
                             return name;
                         });

// An input set not to block, with nothing typed yet: the program waits for
// it with poll. An interrupted poll is made again, and the dialogue goes on
// once the numbers come; a poll that fails ends the run at once, saying so.
using input_poll = PreloadedFaults;

ChildOutcome typed_late(const std::string& fault) {
    ChildOptions options;
    options.input_nonblocking = true;
    options.deadline = 5s;
    PipedRun run(program_command(), with_fault(options, fault));
    run.read_until_size(std::string("Podaj numer zadania: \n").size(), 2s);
    std::this_thread::sleep_for(200ms);  // the program is waiting in its poll
    run.type(task_8_typed);
    return run.finish();
}

TEST_F(input_poll, interrupted_is_made_again) {
    const ChildOutcome outcome = typed_late("input_poll_interrupted");
    EXPECT_EQ(outcome.exit_status, 0) << how_it_ended(outcome);
    EXPECT_EQ(outcome.written, task_8_written);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(faults_made(), "input_poll_interrupted\n");
}

TEST_F(input_poll, that_fails_ends_the_run) {
    const auto started = std::chrono::steady_clock::now();
    const ChildOutcome outcome = typed_late("input_poll_fails");
    EXPECT_EQ(outcome.exit_status, 1) << how_it_ended(outcome);
    EXPECT_EQ(outcome.written, "Podaj numer zadania: \n");
    EXPECT_EQ(outcome.errors, "zadania: read error: Resource temporarily unavailable\n");
    EXPECT_EQ(faults_made(), "input_poll_fails\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

// Why strace cannot fault this program's reads here (not installed, or
// tracing refused), or "".
std::string no_strace() {
    if (runs_under_a_launcher()) {
        return "a launcher (qemu, valgrind, Wine) starts the program";
    }
    const ChildOutcome probe = run_child({"strace", "-o", "/dev/null", "true"}, {});
    if (probe.exit_status != 0) {
        return "strace -o /dev/null true: " + how_it_ended(probe);
    }
    return "";
}

struct ReadFault {
    const char* name;
    const char* injected;  // strace's inject=read:...
    std::string written;
    int exit_status;
    std::string errors;
};

void PrintTo(const ReadFault& fault, std::ostream* report) {
    *report << fault.name;
}

class read_fault : public testing::TestWithParam<ReadFault> {
  protected:
    void SetUp() override {
        const std::string reason = no_strace();
        if (!reason.empty()) {
            GTEST_SKIP() << "no strace: " << reason;
        }
    }
};

// The first read of the input, a file, made to fail by strace. A read that
// would block has only to be made again once poll says the input is ready;
// any other failure, an interrupted read too, ends the run with its cause.
TEST_P(read_fault, of_the_input) {
    const std::string input = scratch_path("read_fault_input");
    write_file(input, task_8_typed);
    std::vector<std::string> command = {"strace",
                                        "-o",
                                        "/dev/null",
                                        "-P",
                                        input,
                                        "-e",
                                        "trace=read,poll",
                                        "-e",
                                        std::string("inject=read:") + GetParam().injected};
    for (const std::string& word : program_command()) {
        command.push_back(word);
    }
    ChildOptions options;
    options.input_path = input;
    // LeakSanitizer cannot run under a tracer; the other sanitizers can.
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    const ChildOutcome outcome = run_child(command, options);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, GetParam().exit_status) << how_it_ended(outcome);
    EXPECT_EQ(outcome.written, GetParam().written);
    EXPECT_EQ(outcome.errors, GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    , read_fault,
    testing::Values(ReadFault{"interrupted", "error=EINTR:when=1", "Podaj numer zadania: \n", 1,
                              "zadania: read error: Interrupted system call\n"},
                    ReadFault{"not_permitted", "error=EPERM:when=1", "Podaj numer zadania: \n", 1,
                              "zadania: read error: Operation not permitted\n"},
                    ReadFault{"would_block", "error=EAGAIN:when=1", task_8_written, 0, ""}),
    [](const testing::TestParamInfo<ReadFault>& param_info) {
        return std::string(param_info.param.name);
    });

}  // namespace
