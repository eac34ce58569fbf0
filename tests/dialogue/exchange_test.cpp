// The exchange on its own: how it notices output that does not arrive, and
// that it reads numbers exactly as a standard stream's formatted extraction
// does, compared on many random inputs.
#include "console/exchange.h"

#include <gtest/gtest.h>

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

TEST(exchange, notes_a_full_disk_and_goes_on) {
    std::string typed = "14\n100\n100\n100\n";
    std::FILE* in = fmemopen(typed.data(), typed.size(), "r");
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    console::Exchange console(in, full);
    frontend::run_one_task(console);
    console.flush();
    EXPECT_EQ(console.write_error(), ENOSPC);
    // Every value was still read: the run went through to its end.
    EXPECT_EQ(std::getc(in), '\n');
    std::fclose(in);
    std::fclose(full);
}

// An input that fails once with a read error rather than at its end (EAGAIN,
// as a non-blocking terminal or a socket with a receive timeout gives), and
// then has more bytes. The read that meets the failure fails, and so does
// every later read of the run, as after a stream's failed extraction: the
// bytes after the failure are never taken.
struct FailingOnce {
    const char* name;
    std::string before;  // the bytes read before the failure
    std::string after;   // the bytes that would come after it
    std::string written;
};

void PrintTo(const FailingOnce& input, std::ostream* report) {
    *report << input.name;
}

struct FailingOnceCookie {
    const FailingOnce* input;
    int stage = 0;  // the bytes before, the failure, the bytes after, the end
};

ssize_t read_failing_once(void* cookie, char* bytes, std::size_t size) {
    auto* reading = static_cast<FailingOnceCookie*>(cookie);
    if (reading->stage == 0 && reading->input->before.empty()) {
        reading->stage = 1;
    }
    const int stage = reading->stage++;
    if (stage == 1) {
        errno = EAGAIN;
        return -1;
    }
    const std::string part = stage == 0   ? reading->input->before.substr(0, size)
                             : stage == 2 ? reading->input->after.substr(0, size)
                                          : "";
    part.copy(bytes, part.size());
    return static_cast<ssize_t>(part.size());
}

class failing_once : public testing::TestWithParam<FailingOnce> {};

TEST_P(failing_once, fails_every_later_read) {
    FailingOnceCookie cookie{&GetParam()};
    cookie_io_functions_t functions{};
    functions.read = read_failing_once;
    std::FILE* in = fopencookie(&cookie, "r", functions);
    ASSERT_NE(in, nullptr);
    std::setvbuf(in, nullptr, _IOFBF, 4096);
    const InProcessRun run = run_in_process(in);
    std::fclose(in);
    EXPECT_EQ(run.written, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    , failing_once,
    testing::Values(
        FailingOnce{"before_the_task_number", "", "8 3 4\n",
                    "Podaj numer zadania: \nzadanie nie istnieje"},
        FailingOnce{"before_a_value", "1\n", "4\n5\n",
                    "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n0 + 0 = 0"},
        FailingOnce{"inside_a_value", "1\n4", "5\n6\n",
                    "Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n4 + 0 = 4"},
        FailingOnce{"between_values", "6\n1\n", "2\n3\n",
                    "Podaj numer zadania: \nPodaj a, b, c: \nSrednia: 0.333333"}),
    [](const testing::TestParamInfo<FailingOnce>& param_info) {
        return std::string(param_info.param.name);
    });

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

// Numbers around the sizes at which the exchange keeps a number's text in
// a buffer of its own and then in larger ones, one after another, so that a
// buffer is reused.
TEST(exchange, reads_long_numbers_as_a_stream_does) {
    std::vector<std::string> cases;
    for (const std::size_t length : {62, 63, 64, 65, 66, 127, 128, 129, 300}) {
        cases.push_back("8 " + digits(length) + " 2");
        cases.push_back("8 0." + digits(length - 2) + " 2");
        cases.push_back("8 " + std::string(length - 4, '0') + "1e-3 2");
    }
    cases.push_back(std::string(118, '0') + "13\n1" + std::string(69, '0'));
    cases.push_back("8 " + digits(200) + " " + digits(70) + " " + digits(65));
    cases.push_back("8 1 " + digits(130) + " 7");
    cases.push_back("8 " + digits(64) + "." + digits(64) + "e" + std::string(62, '0') + "1 3");
    for (const std::string& typed : cases) {
        EXPECT_TRUE(same_bits(read_by_standard_stream(typed, 3), read_by_exchange(typed, 3)))
            << "typed \"" << typed << "\"";
    }
}

std::string written_by_exchange(double quantity) {
    char* written = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&written, &size);
    console::Exchange console(nullptr, out);
    console.write(quantity);
    std::fclose(out);
    std::string text(written, size);
    std::free(written);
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
