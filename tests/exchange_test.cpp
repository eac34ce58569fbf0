// How the exchange notices output that does not reach its destination.
#include "console/exchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <streambuf>

#include "frontend/run.h"

namespace {

// An output that accepts the first few bytes and then refuses everything,
// like a disk that fills up during the run.
class FillingOutput : public std::streambuf {
  public:
    explicit FillingOutput(std::size_t room) : room_(room) {}
    std::string accepted;

  protected:
    int_type overflow(int_type byte) override {
        if (traits_type::eq_int_type(byte, traits_type::eof()) || accepted.size() >= room_) {
            return traits_type::eof();
        }
        accepted += traits_type::to_char_type(byte);
        return byte;
    }

  private:
    std::size_t room_;
};

TEST(ExchangeTest, ReportsNoErrorWhenEverythingIsWritten) {
    std::istringstream in("8 3 4\n");
    std::ostringstream out;
    console::Exchange console(in, out);
    frontend::run_one_task(console);
    console.flush();
    EXPECT_EQ(console.write_error(), 0);
}

TEST(ExchangeTest, NotesAWriteThatFailsPartWayAndTheRunStillEnds) {
    std::istringstream in("8 3 4\n");
    FillingOutput filling(30);
    std::ostream out(&filling);
    console::Exchange console(in, out);
    frontend::run_one_task(console);
    console.flush();
    EXPECT_EQ(console.write_error(), EIO);
    EXPECT_EQ(filling.accepted, "Podaj numer zadania: \nPodaj a ");
}

TEST(ExchangeTest, KeepsTheFirstErrorItSaw) {
    std::istringstream in("1 2 3\n");
    FillingOutput nothing_fits(0);
    std::ostream out(&nothing_fits);
    console::Exchange console(in, out);
    console.write("Podaj liczbe: \n");
    errno = ENOSPC;  // a later, unrelated errno must not replace the noted cause
    console.write(1.0);
    EXPECT_EQ(console.write_error(), EIO);
}

}  // namespace
