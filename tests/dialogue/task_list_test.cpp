// The list of tasks, checked in one place: which numbers the program runs a
// task for, and that every document names exactly those tasks, and their
// count as the documents write it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform_newlines.h"

namespace {

const std::string prompt = "Podaj numer zadania: \n";
const std::string fallback = "zadanie nie istnieje";

// The numbers from -5 to 40 that run a task: each is typed with enough
// values after it for any task, and either writes the fallback message
// after the prompt or runs a task, which writes something else.
std::set<int> tasks_the_program_runs() {
    std::set<int> tasks;
    for (int number = -5; number <= 40; ++number) {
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

const std::set<int>& program_tasks() {
    static const std::set<int> tasks = tasks_the_program_runs();
    return tasks;
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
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
    const std::vector<std::string> lines = lines_of(path);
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
    std::set<int> (*listed)();
};

void PrintTo(const Document& document, std::ostream* report) {
    *report << document.name;
}

class task_list : public testing::TestWithParam<Document> {};

TEST_P(task_list, names_the_tasks_the_program_runs) {
    EXPECT_EQ(GetParam().listed(), program_tasks());
}

INSTANTIATE_TEST_SUITE_P(
    , task_list,
    testing::Values(
        Document{"readme",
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
        Document{"manual_page",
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
        Document{"guide",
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
        Document{"examples",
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

// The count that the manual page and the guide write in words comes from one
// place in the build; it and the README's figure are the program's count.
TEST(task_count, is_the_programs) {
    const std::vector<std::string> words = {
        "zero",        "one",        "two",      "three",      "four",       "five",
        "six",         "seven",      "eight",    "nine",       "ten",        "eleven",
        "twelve",      "thirteen",   "fourteen", "fifteen",    "sixteen",    "seventeen",
        "eighteen",    "nineteen",   "twenty",   "twenty-one", "twenty-two", "twenty-three",
        "twenty-four", "twenty-five"};
    const std::size_t count = program_tasks().size();
    ASSERT_LT(count, words.size());
    EXPECT_EQ(TASK_COUNT_WORD, words[count]);
    bool readme_says_it = false;
    for (const std::string& line : lines_of(README_PATH)) {
        readme_says_it = readme_says_it ||
                         line.find("of " + std::to_string(count) + " short school exercises") !=
                             std::string::npos;
    }
    EXPECT_TRUE(readme_says_it) << "the README does not say 'of " << count
                                << " short school exercises'";
}

}  // namespace
