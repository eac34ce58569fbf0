// The exchange on its own: how it notices output that does not arrive, and
// that it reads numbers exactly as a standard stream's formatted extraction
// does, compared on many random inputs.
#include "console/exchange.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/run.h"
#include "in_process.h"
#include "standard_stream.h"

namespace {

TEST(exchange, reports_no_error_when_all_is_written) {
    const InProcessRun run = run_in_process("8 3 4\n");
    EXPECT_EQ(run.write_error, 0);
    EXPECT_EQ(run.written, "Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14");
}

// A full disk: the first prompt's flush fails, and from it on nothing is
// read, so that no one types answers into a dialogue that never arrives.
TEST(exchange, notes_a_full_disk_and_reads_no_more) {
    std::string typed = "14\n100\n100\n100\n";
    std::FILE* in = fmemopen(typed.data(), typed.size(), "r");
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    console::Exchange console(in, full);
    frontend::run_one_task(console);
    console.flush();
    EXPECT_EQ(console.write_error(), ENOSPC);
    EXPECT_EQ(console.read_error(), 0);
    EXPECT_EQ(std::getc(in), '1') << "the input was read after the failed write";
    std::fclose(in);
    std::fclose(full);
}

// An input that fails with a read error rather than at its end (EIO, as a
// background job reading its terminal gets, or a disk that fails) after
// some bytes. The dialogue ends at the failure: nothing more is written, no
// answer is computed from a value never read, and the error is kept for the
// run's end.
struct FailingInput {
    const char* name;
    std::string before;  // the bytes read before the failure
    std::string after;   // the bytes that would come after it
    std::string written;
};

void PrintTo(const FailingInput& input, std::ostream* report) {
    *report << input.name;
}

struct FailingInputCookie {
    const FailingInput* input;
    int stage = 0;  // the bytes before, the failure, the bytes after, the end
};

ssize_t read_failing(void* cookie, char* bytes, std::size_t size) {
    auto* reading = static_cast<FailingInputCookie*>(cookie);
    if (reading->stage == 0 && reading->input->before.empty()) {
        reading->stage = 1;
    }
    const int stage = reading->stage++;
    if (stage == 1) {
        errno = EIO;
        return -1;
    }
    const std::string part = stage == 0   ? reading->input->before.substr(0, size)
                             : stage == 2 ? reading->input->after.substr(0, size)
                                          : "";
    part.copy(bytes, part.size());
    return static_cast<ssize_t>(part.size());
}

class read_error : public testing::TestWithParam<FailingInput> {};

TEST_P(read_error, ends_the_dialogue_at_the_failure) {
    FailingInputCookie cookie{&GetParam()};
    cookie_io_functions_t functions{};
    functions.read = read_failing;
    std::FILE* in = fopencookie(&cookie, "r", functions);
    ASSERT_NE(in, nullptr);
    std::setvbuf(in, nullptr, _IOFBF, 4096);
    const InProcessRun run = run_in_process(in);
    std::fclose(in);
    EXPECT_EQ(run.written, GetParam().written);
    EXPECT_EQ(run.read_error, EIO);
    EXPECT_EQ(run.write_error, 0);
    EXPECT_EQ(cookie.stage, 2) << "the input was read after its failure";
}

INSTANTIATE_TEST_SUITE_P(
    , read_error,
    testing::Values(
        FailingInput{"before_the_task_number", "", "8 3 4\n", "Podaj numer zadania: \n"},
        FailingInput{"inside_the_task_number", "1", "\n4\n5\n", "Podaj numer zadania: \n"},
        FailingInput{"before_a_value", "1\n", "4\n5\n", "Podaj numer zadania: \nPodaj liczbe: \n"},
        FailingInput{"inside_a_value", "1\n4", "5\n6\n", "Podaj numer zadania: \nPodaj liczbe: \n"},
        FailingInput{"between_values", "6\n1\n", "2\n3\n",
                     "Podaj numer zadania: \nPodaj a, b, c: \n"},
        FailingInput{"after_the_last_value", "8 3 4", "\n",
                     "Podaj numer zadania: \nPodaj a i b: \n"}),
    [](const testing::TestParamInfo<FailingInput>& param_info) {
        return std::string(param_info.param.name);
    });

// After a write that fails nothing more is written, even where the output
// could take it again: what arrived is the start of the dialogue, with no
// hole in it. (The output's descriptor is made a pipe after the failure.)
TEST(exchange, writes_nothing_after_a_failed_write) {
    std::FILE* out = std::fopen("/dev/full", "w");
    ASSERT_NE(out, nullptr);
    console::Exchange console(nullptr, out);
    console.write("Podaj numer zadania: \n");
    console.flush();
    EXPECT_EQ(console.write_error(), ENOSPC);
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_NONBLOCK), 0);
    ASSERT_EQ(dup2(pipe_ends[1], fileno(out)), fileno(out));
    console.write("Podaj a i b: \n", 12.0);
    console.flush();
    char bytes[64];
    EXPECT_EQ(read(pipe_ends[0], bytes, sizeof bytes), -1) << "written after the failure";
    EXPECT_EQ(console.write_error(), ENOSPC);
    std::fclose(out);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

std::string shown(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        if (c >= ' ' && c <= '~') {
            text += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
            text += escape;
        }
    }
    return text;
}

TEST(exchange, reads_as_a_stream_does) {
    // Mostly the bytes numbers are made of, with some that end them.
    using namespace std::string_literals;
    const std::string alphabet = "0123456789012345+-..eE  \t\n\r,x\0a"s;
    std::mt19937_64 random(1);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    int differences = 0;
    for (int round = 0; round < 20000 && differences < 5; ++round) {
        std::string typed;
        for (int i = length(random); i > 0; --i) {
            typed += alphabet[pick(random)];
        }
        const std::vector<double> expected = read_by_standard_stream(typed, 4);
        const std::vector<double> got = read_by_exchange(typed, 4);
        if (!same_bits(expected, got)) {
            ++differences;
            ADD_FAILURE() << "typed \"" << shown(typed) << "\": the stream reads "
                          << testing::PrintToString(expected) << ", the exchange "
                          << testing::PrintToString(got);
        }
    }
}

TEST(exchange, reads_edge_cases_as_a_stream_does) {
    const char* const cases[] = {"8 1e400 2",     "8 -1e400 2",    "8 1e-400 2",
                                 "8 4.9e-324",    "2147483647 1",  "2147483648 1",
                                 "-2147483648 1", "-2147483649 1", "99999999999999999999 1",
                                 "8 0x1p3 2",     "8 1e+ 2",       "8 .e1 2",
                                 "8 +.5E-3 1",    "8 00012.500 3", "8 1.2.3 4",
                                 "8 --1 2",       "8 1e5e5 2",     "8 12345678901234567890123 1"};
    for (const char* typed : cases) {
        EXPECT_TRUE(same_bits(read_by_standard_stream(typed, 3), read_by_exchange(typed, 3)))
            << "typed \"" << typed << "\"";
    }
}

// Digits of varying value, so that a byte lost or kept too long shows.
std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>('1' + i % 9);
    }
    return text;
}

// Numbers around the count of significant digits that the exchange keeps
// (800, beyond the 768 that rounding can need), with leading zeros that do
// not count among them, one after another.
TEST(exchange, reads_long_numbers_as_a_stream_does) {
    std::vector<std::string> cases;
    for (const std::size_t length : {62, 64, 300, 767, 768, 769, 799, 800, 801, 802, 1700}) {
        cases.push_back("8 " + digits(length) + " 2");
        cases.push_back("8 0." + digits(length - 2) + " 2");
        cases.push_back("8 " + std::string(length - 4, '0') + "1e-3 2");
    }
    cases.push_back(std::string(118, '0') + "13\n1" + std::string(69, '0'));
    cases.push_back("8 " + digits(200) + " " + digits(70) + " " + digits(65));
    cases.push_back("8 1 " + digits(130) + " 7");
    cases.push_back("8 " + digits(64) + "." + digits(64) + "e" + std::string(62, '0') + "1 3");
    cases.push_back("8 " + std::string(900, '0') + digits(810) + "e-1500 2");
    cases.push_back("8 0." + std::string(2000, '0') + digits(850) + "e1700 2");
    cases.push_back("8 " + digits(805) + "." + digits(805) + "e-" + std::string(900, '0') +
                    "400 2");
    cases.push_back("8 " + digits(801) + std::string(400, '0') + " 2");
    cases.push_back("8 -0." + std::string(900, '0') + "e99999999999999999999999 2");
    cases.push_back("8 1e99999999999999999999999 -1e-99999999999999999999999");
    for (const std::string& typed : cases) {
        EXPECT_TRUE(same_bits(read_by_standard_stream(typed, 3), read_by_exchange(typed, 3)))
            << "typed \"" << typed.substr(0, 100) << "\" (" << typed.size() << " bytes)";
    }
}

// The exact decimal digits of mantissa * 2^-power: mantissa * 5^power with
// its point `power` places from the right.
std::string exact_decimal(std::uint64_t mantissa, int power) {
    std::vector<int> digits;  // least significant first
    for (; mantissa > 0; mantissa /= 10) {
        digits.push_back(static_cast<int>(mantissa % 10));
    }
    for (int i = 0; i < power; ++i) {
        int carry = 0;
        for (int& digit : digits) {
            const int product = digit * 5 + carry;
            digit = product % 10;
            carry = product / 10;
        }
        if (carry > 0) {
            digits.push_back(carry);
        }
    }
    const auto point = static_cast<std::size_t>(power);
    while (digits.size() <= point) {
        digits.push_back(0);
    }
    std::string text;
    for (std::size_t i = digits.size(); i-- > 0;) {
        text += static_cast<char>('0' + digits[i]);
        if (i == point) {
            text += '.';
        }
    }
    return text;
}

// The halfway point between DBL_MIN and the double after it, written out in
// full (767 significant digits), rounds to the even one, DBL_MIN. The same
// point followed by zeros and a 1 far beyond the digits kept lies above it
// and rounds up: a read that dropped the later digits would take it for
// the halfway point.
TEST(exchange, a_digit_far_beyond_a_halfway_point_decides_its_rounding) {
    const std::string halfway = exact_decimal((std::uint64_t{1} << 53) + 1, 1075);
    const std::string above = halfway + std::string(1000, '0') + "1";
    EXPECT_EQ(read_by_exchange("8 " + halfway, 1)[1], DBL_MIN);
    EXPECT_EQ(read_by_exchange("8 " + above, 1)[1], std::nextafter(DBL_MIN, 1.0));
    EXPECT_TRUE(
        same_bits(read_by_standard_stream("8 " + above, 1), read_by_exchange("8 " + above, 1)));
}

std::string written_by_exchange(double quantity) {
    std::FILE* out = open_captured_output();
    console::Exchange console(nullptr, out);
    console.write(quantity);
    console.flush();
    std::string text = captured(out);
    std::fclose(out);
    return text;
}

TEST(exchange, writes_as_a_stream_does) {
    std::mt19937_64 random(2);
    std::vector<double> quantities = {0.0,      -0.0,      999999.4,   999999.5, 999999.6,
                                      1e6,      0.0001,    0.00009999, 1e-5,     123456.5,
                                      7.0 / 3,  2.0 / 3,   DBL_MAX,    DBL_MIN,  4.9e-324,
                                      INFINITY, -INFINITY, NAN,        -NAN};
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();  // any double at all, NaNs and subnormals among them
        double quantity = 0.0;
        std::memcpy(&quantity, &bits, sizeof quantity);
        quantities.push_back(quantity);
        // and a value of ordinary size, rounded at the sixth digit or not
        quantities.push_back(
            std::ldexp(static_cast<double>(bits >> 11), -53 + static_cast<int>(bits % 64) - 20));
    }
    int differences = 0;
    for (const double quantity : quantities) {
        std::ostringstream stream;
        stream << quantity;
        if (written_by_exchange(quantity) != stream.str() && ++differences <= 5) {
            ADD_FAILURE() << "the stream writes " << stream.str() << ", the exchange "
                          << written_by_exchange(quantity);
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
