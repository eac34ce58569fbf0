// The manual page's TASKS section as the documents' checks read it: each
// task's entry and the program's texts it quotes, read from the page's
// groff source.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The manual page's quotes of the program's texts. Each quoted text, from
// \(dq to \(dq, is literal where it is set in roman or bold and stands for
// a value where it is in italics; \(rsn is a newline.
struct Quote {
    std::vector<std::string> pieces;  // literal texts, a value between each two
    std::size_t line;                 // where it stands in the manual page
    std::string shown;                // as the page writes it, for messages
};

struct ManualPageEntry {
    int task = 0;
    std::size_t line = 0;  // of ".B NUMBER"
    std::vector<Quote> quotes;
};

// The entries of the TASKS section of the page at `path`, each with its quotes.
std::vector<ManualPageEntry> manual_page_entries(const std::string& path);

// The length of a value as the program writes it ("%g": -12.5, 1e+06,
// inf, -nan) at `at`, or 0.
std::size_t value_at(const std::string& text, std::size_t at);

// The length of the quote's text at `at` (its values as the program writes
// values), or 0.
std::size_t quote_at(const Quote& quote, const std::string& text, std::size_t at);
