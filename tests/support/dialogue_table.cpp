/*
 * Parses dialogue tables into Dialogue records, and adjusts expected bytes for a comparison.
 * load_dialogues reads one file line by line, with a single character of state that says which
 * line must come next; unescape turns escaped values into raw bytes, and malformed gives an error
 * its file and line. load_whole_table runs it over the .txt files in sorted order and appends one
 * dialogue made from the catalogue. with_nan_spelled_as_written stands apart from the loading and
 * works on two finished strings.
 */
#include "dialogue_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "frontend/catalogue.h"
#include "transcript.h"

namespace {

// Returns the exception instead of throwing it, so the caller must write the throw; a bare call
// would let the parsing go on.
std::runtime_error malformed(const std::string& path, int line, const std::string& why) {
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + why);
}

std::string unescape(const std::string& text, const std::string& path, int line) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // Steps on to the character after the backslash, which the switch below reads; at the end
        // of the text there is none.
        if (++i == text.size()) {
            throw malformed(path, line, "a lone backslash at the end");
        }
        switch (text[i]) {
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case '\\':
                bytes += '\\';
                break;
            case 'x': {
                const std::string hex = text.substr(i + 1, 2);
                // Near the end of the text substr gives fewer than two characters. Both digits are
                // tested because stoi alone would take "4g" as 4, and the g would be lost.
                if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                    !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                    throw malformed(path, line, "\\x needs two hex digits");
                }
                bytes += static_cast<char>(std::stoi(hex, nullptr, 16));
                // Moves to the second digit, and the loop's ++i goes past it: \x20 adds the byte
                // 32 and reading resumes after the 0.
                i += 2;
                break;
            }
            default:
                throw malformed(path, line, std::string("unknown escape \\") + text[i]);
        }
    }
    return bytes;
}

bool is_identifier(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
}

}  // namespace

std::vector<Dialogue> load_dialogues(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<Dialogue> dialogues;
    std::string text;
    int line = 0;
    char expected = '=';  // then '<', then '>', then 'W' or the next '='
    while (std::getline(file, text)) {
        ++line;
        // Tested before the white space rule, so a comment may end in a space, and it may stand
        // between the lines of one dialogue.
        if (text.empty() || text[0] == '#') {
            continue;
        }
        // Also catches a line of blanks alone, and a carriage return left over from CR LF line
        // ends.
        if (std::isspace(static_cast<unsigned char>(text.back()))) {
            throw malformed(path, line, "ends in white space; write it as an escape");
        }
        // The fourth line is optional. When another line comes in its place, the state falls back
        // to '=' and the same line is tested as the start of the next dialogue.
        const bool windows_line = expected == 'W' && text[0] == 'W';
        if (expected == 'W' && !windows_line) {
            expected = '=';
        }
        if (text[0] != expected || (text.size() > 1 && text[1] != ' ')) {
            throw malformed(path, line,
                            std::string("expected a line starting with '") + expected + " '");
        }
        // An empty value is written as the marker alone, such as "<", since "< " has been refused
        // above for its final space.
        const std::string value = text.size() > 2 ? text.substr(2) : "";
        switch (expected) {
            case '=': {
                // In "= add: adds two numbers" the value has its colon at 3, so the id is "add"
                // and the name starts at 5. Only the first ": " splits; the sentence may hold
                // more.
                const std::size_t colon = value.find(": ");
                const std::string id = value.substr(0, colon);
                if (colon == std::string::npos || !is_identifier(id)) {
                    throw malformed(path, line, "expected '= identifier: sentence'");
                }
                dialogues.push_back({id, value.substr(colon + 2), "", "", "",
                                     place(path, static_cast<std::size_t>(line))});
                expected = '<';
                break;
            }
            case '<':
                // back() exists here, as '<' is expected only after a '=' line has added a
                // dialogue.
                dialogues.back().typed = unescape(value, path, line);
                expected = '>';
                break;
            case '>':
                dialogues.back().written = unescape(value, path, line);
                expected = 'W';
                break;
            default:
                dialogues.back().written_on_windows = unescape(value, path, line);
                expected = '=';
                break;
        }
    }
    // Ending in 'W' is fine because that line may be left out, and ending in '=' covers a file
    // with no dialogues, which gives an empty vector.
    if (expected == '<' || expected == '>') {
        throw malformed(path, line, "the last dialogue is incomplete");
    }
    return dialogues;
}

std::vector<Dialogue> load_whole_table() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(DIALOGUE_DIR)) {
        if (entry.path().extension() == ".txt") {
            files.push_back(entry.path().string());
        }
    }
    // directory_iterator promises no order; sorting keeps the dialogues in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    std::vector<Dialogue> all;
    for (const std::string& file : files) {
        const std::vector<Dialogue> part = load_dialogues(file);
        all.insert(all.end(), part.begin(), part.end());
    }
    // The number one past the last task selects none: taken from the
    // catalogue, so that it moves with each new task.
    const std::string past_last = std::to_string(frontend::catalogue.back().number + 1);
    // Relies on the catalogue's last entry having the highest number: were that 40, this dialogue
    // would type 41.
    all.push_back({"past_last_task", past_last + " is past the last task", past_last + "\n",
                   "Podaj numer zadania: \nzadanie nie istnieje", "",
                   "frontend/catalogue.h: one past the last task"});
    return all;
}

void PrintTo(const Dialogue& dialogue, std::ostream* report) {
    *report << dialogue.name;
}

namespace {

// The length of the NaN spelling ("-nan" or "nan", not part of a word) at
// this place, or 0.
std::size_t nan_spelling_at(const std::string& text, std::size_t at) {
    const auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const std::size_t length = text.compare(at, 4, "-nan") == 0  ? 4
                               : text.compare(at, 3, "nan") == 0 ? 3
                                                                 : 0;
    // A letter on either side makes it part of a word, so "nano" gives 0. Other neighbours do not
    // count: in "=nan" the spelling is found, with length 3.
    if (length == 0 || (at > 0 && is_letter(text[at - 1])) ||
        (at + length < text.size() && is_letter(text[at + length]))) {
        return 0;
    }
    return length;
}

}  // namespace

std::string with_nan_spelled_as_written(const std::string& expected, const std::string& written) {
    std::string spelled;
    std::size_t in_written = 0;
    for (std::size_t at = 0; at < expected.size();) {
        const std::size_t expected_nan = nan_spelling_at(expected, at);
        const std::size_t written_nan =
            expected_nan == 0 ? 0 : nan_spelling_at(written, in_written);
        // The spellings may differ in length, so each string has its own index. With "x = -nan"
        // expected and "x = nan" written, both stand at 4; they move on to 8 and 7, and the texts
        // are in step again.
        if (written_nan != 0) {
            spelled += written.substr(in_written, written_nan);
            at += expected_nan;
            in_written += written_nan;
        } else {
            // Copied without comparing, so a real difference stays in the result for the caller's
            // comparison to find.
            spelled += expected[at++];
            ++in_written;
        }
    }
    return spelled;
}
