// The list of tasks, checked in one place against the program's catalogue:
// that the program runs a task for exactly those numbers, that every
// document names exactly those tasks, the numbers past the last one and
// the count as the documents write them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "frontend/catalogue.h"
#include "platform_newlines.h"
#include "transcript.h"

namespace {

const std::string prompt = "Podaj numer zadania: \n";
const std::string fallback = "zadanie nie istnieje";

std::set<int> catalogue_numbers() {
    std::set<int> numbers;
    for (const frontend::Task& task : frontend::catalogue) {
        numbers.insert(task.number);
    }
    return numbers;
}

constexpr bool listed_in_order() {
    for (std::size_t i = 1; i < frontend::catalogue.size(); ++i) {
        if (frontend::catalogue[i - 1].number >= frontend::catalogue[i].number) {
            return false;
        }
    }
    return true;
}
static_assert(listed_in_order(),
              "frontend/catalogue.h lists its tasks in the order of their numbers");

int last_task() {
    return frontend::catalogue.back().number;
}

std::string shown(const std::set<int>& numbers) {
    std::string text = "{";
    for (const int number : numbers) {
        text += (text.size() > 1 ? ", " : "") + std::to_string(number);
    }
    return text + "}";
}

// What is in `a` and not in `b`.
std::set<int> beyond(const std::set<int>& a, const std::set<int>& b) {
    std::set<int> left;
    for (const int number : a) {
        if (b.count(number) == 0) {
            left.insert(number);
        }
    }
    return left;
}

// The numbers from -5 to 20 past the last task that run a task: each is
// typed with enough values after it for any task, and either writes the
// fallback message after the prompt or runs a task, which writes something
// else.
std::set<int> tasks_the_program_runs() {
    std::set<int> tasks;
    for (int number = -5; number <= last_task() + 20; ++number) {
        const ChildOutcome outcome =
            run_program(with_platform_newlines(std::to_string(number) + "\n1\n2\n3\n4\n"));
        const std::string written = without_platform_newlines(outcome.written);
        EXPECT_EQ(outcome.exit_status, 0) << "task number " << number;
        EXPECT_EQ(written.rfind(prompt, 0), 0u) << "task number " << number << ": " << written;
        if (written != prompt + fallback && written.size() > prompt.size()) {
            tasks.insert(number);
        }
    }
    return tasks;
}

// The program runs a task for the catalogue's numbers and no other.
TEST(program, runs_the_catalogues_tasks) {
    const std::set<int> run = tasks_the_program_runs();
    EXPECT_EQ(run, catalogue_numbers())
        << "the program runs no task for " << shown(beyond(catalogue_numbers(), run))
        << " and a task outside frontend/catalogue.h for "
        << shown(beyond(run, catalogue_numbers()));
}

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

// The numbers of a document's task list: the lines from the one that starts
// the section to the next heading, as `entry` reads them (-1: no entry).
std::set<int> numbers_listed(const std::string& path, const std::string& section,
                             bool (*is_next_heading)(const std::vector<std::string>&, std::size_t),
                             int (*entry)(const std::string&)) {
    const std::vector<std::string> lines = file_lines(path);
    std::set<int> numbers;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != section) {
        ++i;
    }
    for (++i; i < lines.size() && !is_next_heading(lines, i); ++i) {
        const int number = entry(lines[i]);
        if (number >= 0) {
            numbers.insert(number);
        }
    }
    return numbers;
}

struct Document {
    const char* name;
    const char* path;
    const char* section;
    std::set<int> (*listed)();
};

void PrintTo(const Document& document, std::ostream* report) {
    *report << document.name;
}

class task_list : public testing::TestWithParam<Document> {};

// A document as a contributor edits it: the manual page is made from its .in.
std::string source_of(const std::string& path) {
    return path == MANUAL_PAGE_PATH ? path + " (made from doc/zadania.1.in)" : path;
}

TEST_P(task_list, names_the_catalogues_tasks) {
    const std::set<int> listed = GetParam().listed();
    EXPECT_EQ(listed, catalogue_numbers())
        << source_of(GetParam().path) << ", section \"" << GetParam().section << "\": add task(s) "
        << shown(beyond(catalogue_numbers(), listed)) << ", remove "
        << shown(beyond(listed, catalogue_numbers()));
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
// below its last task, and the one past the last.
class no_task_sentence : public testing::TestWithParam<const char*> {};

TEST_P(no_task_sentence, names_the_numbers_outside_the_catalogue) {
    std::string flowing;  // the document with each run of white space one space
    for (const char c : file_text(GetParam())) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space || (!flowing.empty() && flowing.back() != ' ')) {
            flowing += space ? ' ' : c;
        }
    }
    const std::string marker = "a negative number, ";
    const std::size_t at = flowing.find(marker);
    ASSERT_NE(at, std::string::npos)
        << source_of(GetParam()) << ": no \"(15, 0, " << marker << "19 or more\"";
    const std::size_t open = flowing.rfind('(', at);
    const std::string before = flowing.substr(open + 1, at - open - 1);
    EXPECT_EQ(number_at(flowing, at + marker.size(), " or more"), last_task() + 1)
        << source_of(GetParam()) << ": the numbers past the last task are " << last_task() + 1
        << " or more";
    for (int number = 1; number < last_task(); ++number) {
        if (frontend::task_numbered(number) == nullptr) {
            EXPECT_NE(before.find(std::to_string(number) + ","), std::string::npos)
                << source_of(GetParam()) << ": \"(" << before << "\" does not name " << number
                << ", which selects no task";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, no_task_sentence,
                         testing::Values(README_PATH, MANUAL_PAGE_PATH, GUIDE_PATH));

// The README's table says what each task computes as the catalogue does.
TEST(readme, describes_each_task_as_the_catalogue) {
    for (const std::string& line : file_lines(README_PATH)) {
        const int number = starts_with(line, "| ") ? number_at(line, 2, " |") : -1;
        const frontend::Task* task = frontend::task_numbered(number);
        if (task != nullptr) {
            const std::size_t from = line.find(" | ") + 3;
            const std::string computes = line.substr(from, line.find(" | ", from) - from);
            EXPECT_EQ(computes, task->computes)
                << README_PATH << ", task " << number
                << ": the table and frontend/catalogue.h say what it computes otherwise";
        }
    }
}

// The count that the manual page and the guide write in words comes from one
// place in the build; it and the README's figure are the catalogue's count.
TEST(task_count, is_the_programs) {
    const std::vector<std::string> words = {
        "zero",        "one",        "two",      "three",      "four",       "five",
        "six",         "seven",      "eight",    "nine",       "ten",        "eleven",
        "twelve",      "thirteen",   "fourteen", "fifteen",    "sixteen",    "seventeen",
        "eighteen",    "nineteen",   "twenty",   "twenty-one", "twenty-two", "twenty-three",
        "twenty-four", "twenty-five"};
    const std::size_t count = frontend::catalogue.size();
    ASSERT_LT(count, words.size());
    EXPECT_EQ(TASK_COUNT_WORD, words[count])
        << "CMakeLists.txt: ZADANIA_TASK_COUNT_WORD is not the catalogue's count";
    bool readme_says_it = false;
    for (const std::string& line : file_lines(README_PATH)) {
        readme_says_it = readme_says_it ||
                         line.find("of " + std::to_string(count) + " short school exercises") !=
                             std::string::npos;
    }
    EXPECT_TRUE(readme_says_it) << "the README does not say 'of " << count
                                << " short school exercises'";
}

}  // namespace
