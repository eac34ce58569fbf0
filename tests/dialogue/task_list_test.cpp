// The list of tasks, checked in one place: which numbers the program runs a
// task for, and that every document names exactly those tasks, and their
// count as the documents write it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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

// The numbers that lines matching `entry` name, between the line matching
// `section` and the next line matching `next_section`.
std::set<int> numbers_listed(const std::string& path, const std::regex& section,
                             const std::regex& next_section, const std::regex& entry) {
    std::set<int> numbers;
    bool inside = false;
    for (const std::string& line : lines_of(path)) {
        if (!inside) {
            inside = std::regex_search(line, section);
            continue;
        }
        if (std::regex_search(line, next_section)) {
            break;
        }
        std::smatch match;
        if (std::regex_search(line, match, entry)) {
            numbers.insert(std::stoi(match[1]));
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
    testing::Values(Document{"readme",
                             [] {
                                 return numbers_listed(README_PATH, std::regex("^## The tasks"),
                                                       std::regex("^## "),
                                                       std::regex(R"(^\| (\d+) \|)"));
                             }},
                    Document{"manual_page",
                             [] {
                                 return numbers_listed(
                                     MANUAL_PAGE_PATH, std::regex(R"(^\.SH TASKS)"),
                                     std::regex(R"(^\.SH )"), std::regex(R"(^\.B (\d+)$)"));
                             }},
                    Document{"guide",
                             [] {
                                 return numbers_listed(GUIDE_PATH, std::regex("^The tasks$"),
                                                       std::regex("^[A-Z][a-z ]+$"),
                                                       std::regex(R"(^ +(\d{1,2})  \S)"));
                             }},
                    Document{"examples",
                             [] {
                                 return numbers_listed(EXAMPLES_PATH, std::regex("^## The tasks"),
                                                       std::regex("^## "),
                                                       std::regex(R"(^\*\*(\d+)\. )"));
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
