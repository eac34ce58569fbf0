/*
 * Extracts the quoted samples from the TASKS section of a manual page's roff source and matches
 * them against text. manual_page_entries scans the lines and has rendered resolve their macros and
 * escapes; an italic run inside a quote becomes a gap between two of its pieces. quote_at then
 * matches the pieces in order, with value_at taking one value for each gap. Both matchers return a
 * length, 0 for no match, and need a start no further than the end of the text, or compare throws.
 */
#include "manual_page.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "transcript.h"

namespace {

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The text of a line of the page as (character, italic) pairs, with a
// quotation mark as '\x01'.
std::vector<std::pair<char, bool>> rendered(const std::string& line) {
    std::vector<std::string> arguments;
    std::string fonts = "R";  // the font of each argument, repeated
    std::string text = line;
    if (starts_with(line, ".")) {
        const std::size_t space = line.find(' ');
        const std::string macro = line.substr(1, space == std::string::npos ? 0 : space - 1);
        // The macro's letters serve as the font cycle: BI sets its arguments in bold and italic by
        // turns, while B sets them all in bold.
        fonts = macro.size() == 1 ? macro : macro == "" ? "R" : macro;
        text = space == std::string::npos ? "" : line.substr(space + 1);
    }
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text[i] == '"') {
            // An empty pair of quotes still fills its place in the font cycle: in .RI "" x the x
            // is italic. Without a closing quote the argument runs to the end of the line.
            const std::size_t end = text.find('"', i + 1);
            arguments.push_back(text.substr(i + 1, end - i - 1));
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = std::min(text.find(' ', i), text.size());
            arguments.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    // A text line is no list of arguments; it is taken whole, which keeps its spacing and its
    // quotation marks.
    if (fonts == "R" && !starts_with(line, ".")) {
        arguments = {line};
    }
    std::vector<std::pair<char, bool>> characters;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        const bool italic = fonts[a % fonts.size()] == 'I';
        const std::string& argument = arguments[a];
        for (std::size_t i = 0; i < argument.size(); ++i) {
            // The marker keeps this escape apart from a plain quotation mark in the text. Here and
            // below, i moves to the escape's last character and the loop's ++i goes past it.
            if (argument.compare(i, 4, "\\(dq") == 0) {
                characters.emplace_back('\x01', false);
                i += 3;
            } else if (argument.compare(i, 5, "\\(rsn") == 0) {
                // The reader of the page sees a backslash and an n; here it becomes a real
                // newline, as the text to be matched would hold.
                characters.emplace_back('\n', italic);
                i += 4;
            } else if (argument.compare(i, 2, "\\-") == 0 || argument.compare(i, 2, "\\e") == 0) {
                characters.emplace_back(argument[i + 1] == '-' ? '-' : '\\', italic);
                ++i;
            } else if (argument.compare(i, 2, "\\&") == 0 || argument.compare(i, 2, "\\c") == 0) {
                ++i;
            } else {
                characters.emplace_back(argument[i], italic);
            }
        }
        if (fonts.size() == 1 && a + 1 < arguments.size()) {
            characters.emplace_back(' ', italic);  // .B and .I join their words with spaces
        }
    }
    return characters;
}

}  // namespace

std::vector<ManualPageEntry> manual_page_entries(const std::string& path) {
    const std::vector<std::string> lines = file_lines(path);
    std::vector<ManualPageEntry> entries;
    bool in_tasks = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (starts_with(line, ".SH ")) {
            in_tasks = line == ".SH TASKS";
            continue;
        }
        if (!in_tasks) {
            continue;
        }
        // Bold lines that do not directly follow .TP open no entry. atoi reads the number and
        // stops at the first character that is no digit.
        if (starts_with(line, ".B ") && i > 0 && lines[i - 1] == ".TP") {
            entries.push_back({std::atoi(line.c_str() + 3), i + 1, {}});
            continue;
        }
        if (entries.empty()) {
            continue;
        }
        // Declared anew for each line, so a quote cannot run on to the next one. The pointer stays
        // valid because quotes grows only while it is null.
        Quote* open = nullptr;
        bool value = false;
        for (const auto& [c, italic] : rendered(line)) {
            if (c == '\x01') {
                if (open == nullptr) {
                    entries.back().quotes.push_back({{""}, i + 1, line});
                    open = &entries.back().quotes.back();
                } else {
                    open = nullptr;
                }
                value = false;
            } else if (open != nullptr && italic) {
                // Only the first character of an italic run adds a piece, and the value's own
                // characters are dropped: "x = 3.5 cm" with 3.5 in italics gives the pieces "x = "
                // and " cm". A quote thus has one piece more than it has values.
                if (!value) {
                    open->pieces.push_back("");
                }
                value = true;
            } else if (open != nullptr) {
                open->pieces.back() += c;
                value = false;
            }
        }
    }
    return entries;
}

std::size_t value_at(const std::string& text, std::size_t at) {
    std::size_t i = at + (at < text.size() && text[at] == '-' ? 1 : 0);
    for (const char* word : {"inf", "nan"}) {
        if (text.compare(i, 3, word) == 0) {
            return i + 3 - at;
        }
    }
    const std::size_t digits = i;
    // A dot counts only after a first digit, so ".5" is no value.
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 ||
                               (text[i] == '.' && i > digits))) {
        ++i;
    }
    if (i == digits) {
        return 0;
    }
    // The exponent needs its sign, as printf writes it: "-3.5e+07 cm" gives 8, but "5e3" gives 1.
    if (text.compare(i, 2, "e+") == 0 || text.compare(i, 2, "e-") == 0) {
        i += 2;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
            ++i;
        }
    }
    return i - at;
}

// With the pieces "x = " and " cm", the text "x = 12.75 cm" matches from 0 with length 4 + 5 + 3 =
// 12. The value may differ from the page's own.
std::size_t quote_at(const Quote& quote, const std::string& text, std::size_t at) {
    std::size_t i = at;
    for (std::size_t p = 0; p < quote.pieces.size(); ++p) {
        if (p > 0) {
            const std::size_t value = value_at(text, i);
            if (value == 0) {
                return 0;
            }
            i += value;
        }
        if (text.compare(i, quote.pieces[p].size(), quote.pieces[p]) != 0) {
            return 0;
        }
        i += quote.pieces[p].size();
    }
    return i - at;
}
