// The count of tasks and the numbers past the last task, in the files the
// build fills in with them: never typed there by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "transcript.h"

namespace {

// The files the build fills in say the count and the numbers past the last
// task by its placeholders, never typed: a count typed there would stay
// when the catalogue grows.
TEST(task_count, is_typed_in_no_template) {
    // Each phrase, and whether the word before it is a typed count: any word
    // but a placeholder before the count's phrases, digits before "or more".
    const std::vector<std::pair<std::string, bool>> phrases = {
        {" short school exercises", false}, {" krotkich zadan", false}, {" or more", true}};
    std::string paths = TEMPLATE_PATHS;
    for (std::size_t from = 0; from < paths.size();) {
        const std::size_t end = std::min(paths.find(';', from), paths.size());
        const std::string path = paths.substr(from, end - from);
        from = end + 1;
        const std::vector<std::string> lines = file_lines(path);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (const auto& [phrase, digits] : phrases) {
                for (std::size_t at = lines[i].find(phrase); at != std::string::npos;
                     at = lines[i].find(phrase, at + 1)) {
                    std::size_t word = at;  // back to the word's first character
                    while (word > 0 &&
                           (std::isalnum(static_cast<unsigned char>(lines[i][word - 1])) != 0 ||
                            std::strchr("-_@", lines[i][word - 1]) != nullptr)) {
                        --word;
                    }
                    const std::string before = lines[i].substr(word, at - word);
                    const bool typed =
                        !before.empty() &&
                        (digits ? before.find_first_not_of("0123456789") == std::string::npos
                                : before.back() != '@');
                    EXPECT_FALSE(typed)
                        << place(path, i + 1) << ": \"" << before << phrase
                        << "\" is typed where the build fills it in: write "
                        << (digits ? "@ZADANIA_NOT_A_TASK@"
                                   : "@ZADANIA_TASK_COUNT_WORD@ (or its _PL, _CAPITALISED forms)");
                }
            }
        }
    }
}

}  // namespace
