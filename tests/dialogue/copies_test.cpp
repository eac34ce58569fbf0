// The copies of what the program is, checked once against the program's
// catalogue and its own code (run in-process), each failure naming the file
// and line to change: every document's task list, the numbers past the last
// task, the count as the build and the README write it, the README's table,
// and every text the manual page quotes for a task.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialogue_table.h"
#include "frontend/catalogue.h"
#include "in_process.h"
#include "manual_page.h"
#include "task_numbers.h"
#include "transcript.h"

namespace {

const std::string prompt = "Podaj numer zadania: \n";
const std::string fallback = "zadanie nie istnieje";

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The number written at `at` in the line, if digits stand there and `after`
// follows them (or the line ends there, for an empty `after`); else -1.
int number_at(const std::string& line, std::size_t at, const std::string& after) {
    std::size_t end = at;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
        ++end;
    }
    const bool followed =
        after.empty() ? end == line.size() : line.compare(end, after.size(), after) == 0;
    return end > at && end - at <= 2 && followed ? std::stoi(line.substr(at, end - at)) : -1;
}

// A document's task list: the line of the one that starts the section (0:
// none), and each entry's number with its line, from there to the next
// heading, as `entry` reads them (-1: no entry).
struct Listed {
    std::size_t section_line = 0;
    std::map<int, std::size_t> entries;
};

Listed numbers_listed(const std::string& path, const std::string& section,
                      bool (*is_next_heading)(const std::vector<std::string>&, std::size_t),
                      int (*entry)(const std::string&)) {
    const std::vector<std::string> lines = file_lines(path);
    Listed listed;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != section) {
        ++i;
    }
    if (i == lines.size()) {
        return listed;
    }
    listed.section_line = i + 1;
    for (++i; i < lines.size() && !is_next_heading(lines, i); ++i) {
        const int number = entry(lines[i]);
        if (number >= 0) {
            listed.entries.emplace(number, i + 1);
        }
    }
    return listed;
}

struct Document {
    const char* name;
    const char* path;
    const char* section;
    Listed (*listed)();
};

void PrintTo(const Document& document, std::ostream* report) {
    *report << document.name;
}

class task_list : public testing::TestWithParam<Document> {};

// A document as a contributor finds it: its path from the project's folder.
std::string source_of(const std::string& path) {
    const std::string placed = place(path, 0);
    return placed.substr(0, placed.size() - 2);
}

TEST_P(task_list, names_the_catalogues_tasks) {
    const Document& document = GetParam();
    const Listed listed = document.listed();
    ASSERT_NE(listed.section_line, 0u)
        << source_of(document.path) << ": no section \"" << document.section << "\"";
    for (const int number : catalogue_numbers()) {
        // Where the entry goes: after the one of the task before it.
        const auto next = listed.entries.lower_bound(number);
        const std::size_t here =
            next == listed.entries.begin() ? listed.section_line + 1 : std::prev(next)->second + 1;
        EXPECT_EQ(listed.entries.count(number), 1u)
            << place(document.path, here) << ": the section \"" << document.section
            << "\" has no entry of task " << number << ", which the catalogue lists: add it here";
    }
    for (const auto& [number, line] : listed.entries) {
        EXPECT_NE(frontend::task_numbered(number), nullptr)
            << place(document.path, line) << ": task " << number
            << " is no task of the catalogue (frontend/catalogue.h): remove it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , task_list,
    testing::Values(
        Document{"readme", README_PATH, "## The tasks",
                 [] {
                     return numbers_listed(
                         README_PATH, "## The tasks",
                         [](const std::vector<std::string>& lines, std::size_t i) {
                             return starts_with(lines[i], "## ");
                         },
                         [](const std::string& line) {
                             return starts_with(line, "| ") ? number_at(line, 2, " |") : -1;
                         });
                 }},
        Document{"manual_page", MANUAL_PAGE_PATH, ".SH TASKS",
                 [] {
                     return numbers_listed(
                         MANUAL_PAGE_PATH, ".SH TASKS",
                         [](const std::vector<std::string>& lines, std::size_t i) {
                             return starts_with(lines[i], ".SH ");
                         },
                         [](const std::string& line) {
                             return starts_with(line, ".B ") ? number_at(line, 3, "") : -1;
                         });
                 }},
        Document{"guide", GUIDE_PATH, "The tasks",
                 [] {
                     // A heading is a line underlined with dashes.
                     return numbers_listed(
                         GUIDE_PATH, "The tasks",
                         [](const std::vector<std::string>& lines, std::size_t i) {
                             return i + 1 < lines.size() && !lines[i + 1].empty() &&
                                    lines[i + 1].find_first_not_of('-') == std::string::npos &&
                                    lines[i].find_first_not_of('-') != std::string::npos;
                         },
                         [](const std::string& line) {
                             const std::size_t at = line.find_first_not_of(' ');
                             return at != std::string::npos && at > 0 ? number_at(line, at, "  ")
                                                                      : -1;
                         });
                 }},
        Document{"examples", EXAMPLES_PATH, "## The tasks",
                 [] {
                     return numbers_listed(
                         EXAMPLES_PATH, "## The tasks",
                         [](const std::vector<std::string>& lines, std::size_t i) {
                             return starts_with(lines[i], "## ");
                         },
                         [](const std::string& line) {
                             return starts_with(line, "**") ? number_at(line, 2, ". ") : -1;
                         });
                 }}),
    [](const testing::TestParamInfo<Document>& param_info) {
        return std::string(param_info.param.name);
    });

// The numbers that select no task, as the documents name them: "(15, 0, a
// negative number, 19 or more)", each number missing from the catalogue
// below its last task, and the one past the last. The README types them;
// the build writes them into the manual page and the guide
// (ZADANIA_NOT_A_TASK, cmake/task_count.cmake), read here as it made them.
struct Sentence {
    const char* name;
    const char* path;
    const char* made_from;  // "" for a document typed as it stands
};

void PrintTo(const Sentence& sentence, std::ostream* report) {
    *report << sentence.name;
}

class no_task_sentence : public testing::TestWithParam<Sentence> {};

TEST_P(no_task_sentence, names_the_numbers_outside_the_catalogue) {
    const Sentence& document = GetParam();
    std::string flowing;             // the document with each run of white space one space
    std::vector<std::size_t> lines;  // the line of each character of `flowing`
    std::size_t line = 1;
    for (const char c : file_text(document.path)) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space || (!flowing.empty() && flowing.back() != ' ')) {
            flowing += space ? ' ' : c;
            lines.push_back(line);
        }
        line += c == '\n' ? 1 : 0;
    }
    const std::string where = *document.made_from == '\0'
                                  ? std::string()
                                  : std::string(" (made from ") + document.made_from +
                                        " with cmake/task_count.cmake's ZADANIA_NOT_A_TASK)";
    const std::string marker = "a negative number, ";
    const std::size_t at = flowing.find(marker);
    ASSERT_NE(at, std::string::npos) << source_of(document.path) << where << ": no \"(15, 0, "
                                     << marker << last_task() + 1 << " or more\"";
    const std::string here = place(document.path, lines[at]) + where;
    const std::size_t open = flowing.rfind('(', at);
    const std::string before = flowing.substr(open + 1, at - open - 1);
    EXPECT_EQ(number_at(flowing, at + marker.size(), " or more"), last_task() + 1)
        << here << ": the numbers past the last task are " << last_task() + 1 << " or more";
    for (int number = 1; number < last_task(); ++number) {
        if (frontend::task_numbered(number) == nullptr) {
            EXPECT_NE(before.find(std::to_string(number) + ","), std::string::npos)
                << here << ": \"(" << before << "\" does not name " << number
                << ", which selects no task";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, no_task_sentence,
                         testing::Values(Sentence{"readme", README_PATH, ""},
                                         Sentence{"manual_page", MANUAL_PAGE_MADE_PATH,
                                                  "doc/zadania.1.in"},
                                         Sentence{"guide", GUIDE_MADE_PATH, "doc/guide/tasks.txt"}),
                         [](const testing::TestParamInfo<Sentence>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The README's table says what each task computes and what it asks for as
// the catalogue does.
TEST(readme, describes_each_task_as_the_catalogue) {
    const std::vector<std::string> lines = file_lines(README_PATH);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = starts_with(line, "| ") ? number_at(line, 2, " |") : -1;
        const frontend::Task* task = frontend::task_numbered(number);
        if (task == nullptr) {
            continue;
        }
        std::vector<std::string> columns;  // after the number's
        for (std::size_t from = line.find(" | ") + 3; from < line.size();) {
            const std::size_t end = line.find(" |", from);
            columns.push_back(line.substr(from, end - from));
            from = end == std::string::npos ? end : end + 3;
        }
        columns.resize(2);
        EXPECT_EQ(columns[0], task->computes)
            << place(README_PATH, i + 1) << ": task " << number
            << ": \"What it computes\" is not the catalogue's (frontend/catalogue.h)";
        EXPECT_EQ(columns[1], task->asks_for)
            << place(README_PATH, i + 1) << ": task " << number
            << ": \"What it asks for\" is not the catalogue's (frontend/catalogue.h)";
    }
}

// The count the build takes from the catalogue for the texts that write it
// in words (the summary, the menu entry, the AppStream metadata) is the
// program's, and so is the README's figure.
TEST(task_count, is_the_programs) {
    const std::size_t count = frontend::catalogue.size();
    EXPECT_EQ(TASK_COUNT, count) << "cmake/task_count.cmake counts " << TASK_COUNT
                                 << " lines \"Task{NUMBER,\" in frontend/catalogue.h, which lists "
                                 << count << " tasks: write each task's line so";
    const std::vector<std::string> lines = file_lines(README_PATH);
    const std::string phrase = "of " + std::to_string(count) + " short school exercises";
    std::size_t said = 0;  // the line that says the count, or that says one
    std::size_t counted = 0;
    for (std::size_t i = 0; i < lines.size() && said == 0; ++i) {
        said = lines[i].find(phrase) != std::string::npos ? i + 1 : 0;
        counted = counted == 0 && lines[i].find(" short school exercises") != std::string::npos
                      ? i + 1
                      : counted;
    }
    EXPECT_NE(said, 0u) << (counted != 0 ? place(README_PATH, counted) : source_of(README_PATH))
                        << ": write \"" << phrase << "\"";
}

// The newest version's changes, where they say how many exercises there
// are, say the catalogue's count (the versions before keep theirs).
TEST(task_count, is_the_newest_changes) {
    const std::vector<std::string> lines = file_lines(CHANGELOG_PATH);
    const std::string phrase = " short school exercises";
    std::size_t headings = 0;
    std::string flowing;  // the newest version's lines, one space between them
    std::size_t first = 0;
    for (std::size_t i = 0; i < lines.size() && headings < 2; ++i) {
        headings += starts_with(lines[i], "## ") ? 1 : 0;
        if (headings == 1 && !starts_with(lines[i], "## ")) {
            first = first == 0 ? i + 1 : first;
            const std::size_t text = lines[i].find_first_not_of(' ');
            flowing += text == std::string::npos ? " " : " " + lines[i].substr(text);
        }
    }
    for (std::size_t at = flowing.find(phrase); at != std::string::npos;
         at = flowing.find(phrase, at + 1)) {
        const std::size_t word = flowing.rfind(' ', at - 1) + 1;
        std::string said = flowing.substr(word, at - word);
        said[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(said[0])));
        EXPECT_EQ(said, TASK_COUNT_WORD)
            << place(CHANGELOG_PATH, first) << ": the newest version's changes say \"" << said
            << phrase << "\"; the catalogue has " << TASK_COUNT_WORD;
    }
}

// Every text a task writes stands quoted in its entry of the manual page,
// and every quote of the entry is something the task writes: the answer of
// each run, after the task prompt, is the entry's quotes and the values
// between them. The runs are the program's own (in-process), for what each
// dialogue of the table types.
TEST(manual_page, quotes_what_each_task_writes) {
    const std::vector<ManualPageEntry> entries = manual_page_entries(MANUAL_PAGE_PATH);
    std::map<int, std::vector<std::string>> answers;  // of each task, after the task prompt
    for (const Dialogue& dialogue : load_whole_table()) {
        const long number = std::strtol(dialogue.typed.c_str(), nullptr, 10);
        const std::string written = run_in_process(dialogue.typed).written;
        if (frontend::task_numbered(static_cast<int>(number)) != nullptr &&
            starts_with(written, prompt) && written != prompt + fallback) {
            answers[static_cast<int>(number)].push_back(written.substr(prompt.size()));
        }
    }
    for (const ManualPageEntry& entry : entries) {
        if (answers[entry.task].empty()) {
            continue;  // a task without dialogues: table.has_dialogues_for_every_task says so
        }
        const std::string at =
            place(MANUAL_PAGE_PATH, entry.line) + ": task " + std::to_string(entry.task);
        std::vector<bool> written(entry.quotes.size(), false);
        for (const std::string& answer : answers[entry.task]) {
            std::string unquoted;  // what no quote stands for, up to the next that does
            for (std::size_t i = 0; i <= answer.size();) {
                std::size_t longest = 0;
                std::size_t which = 0;
                for (std::size_t q = 0; q < entry.quotes.size() && i < answer.size(); ++q) {
                    const std::size_t length = quote_at(entry.quotes[q], answer, i);
                    if (length > longest) {
                        longest = length;
                        which = q;
                    }
                }
                const std::size_t value = i < answer.size() ? value_at(answer, i) : 0;
                if ((longest > 0 || value > 0 || i == answer.size()) && !unquoted.empty()) {
                    ADD_FAILURE() << at << ": the program writes \"" << unquoted
                                  << "\", which the entry does not quote (its whole answer: \""
                                  << answer << "\")";
                    unquoted.clear();
                }
                if (longest > 0) {
                    written[which] = true;
                    i += longest;
                } else if (value > 0) {
                    i += value;
                } else if (i < answer.size()) {
                    unquoted += answer[i++];
                } else {
                    break;
                }
            }
        }
        for (std::size_t q = 0; q < entry.quotes.size(); ++q) {
            EXPECT_TRUE(written[q])
                << place(MANUAL_PAGE_PATH, entry.quotes[q].line) << ": task " << entry.task
                << " writes nothing the quote in \"" << entry.quotes[q].shown << "\" stands for";
        }
    }
    EXPECT_FALSE(entries.empty()) << source_of(MANUAL_PAGE_PATH) << ": no entries under .SH TASKS";
}

}  // namespace
