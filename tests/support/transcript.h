// The transcripts of the README and the manual page: a run of the program
// as the screen shows it, line by line, in this notation:
//   $ zadania        the command that starts the run (the first line)
//   Pole: 12         a line the program writes, with its newline
//   Podaj a i b:_    a final _ stands for the space the program writes there
//   Podaj x: [3]     text in brackets is typed, and Enter ends it: the
//                    newline after it on the screen is the terminal's echo
//   Obwod: 14[any key]   the program waits for one key, which is not shown;
//                    no newline follows what stands before it
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct Transcript {
    std::string name;
    struct Step {
        std::string written;  // what the program writes before it waits
        std::string typed;    // what is then typed, Enter included
        std::string where;    // the file and line of the typed text
    };
    std::vector<Step> steps;
    std::string written_last;  // what it writes after the last typing, up to the key wait
    std::string where;         // the file and line of its first line, "README.md:40"
    std::string where_last;    // the file and line of the key press
};

void PrintTo(const Transcript& transcript, std::ostream* report);

// A place in a file as a contributor finds it: the path from the project's
// folder, a colon and the line's number (counted from 1).
std::string place(const std::string& path, std::size_t line);

// A document's whole text, or its lines; throws std::runtime_error naming a
// file that cannot be read.
std::string file_text(const std::string& path);
std::vector<std::string> file_lines(const std::string& path);

// The transcripts of every document, in one list: the README's, the page of
// examples', the manual page's and the guide's, named after their document.
std::vector<Transcript> all_transcripts(const std::string& readme, const std::string& examples,
                                        const std::string& manual_page, const std::string& guide);

// Reads one transcript from its lines, the first of them at line `first` of
// `path`; throws std::runtime_error naming the place that breaks the
// notation.
Transcript parse_transcript(const std::string& name, const std::vector<std::string>& lines,
                            const std::string& path, std::size_t first);

// Every transcript in a Markdown file: the code blocks fenced with
// ```transcript.
std::vector<Transcript> markdown_transcripts(const std::string& path, const std::string& prefix);

// Every transcript in the EXAMPLE section of a manual page: its .nf to .fi
// blocks, with the escapes \- and \e read as - and a backslash.
std::vector<Transcript> manual_page_transcripts(const std::string& path, const std::string& prefix);

// Every example in the plain-text user's guide: a block indented by four
// spaces that starts with "> zadania" (the command) and ends at the key press.
std::vector<Transcript> guide_transcripts(const std::string& path, const std::string& prefix);
