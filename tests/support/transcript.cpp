/*
 * Turns the example sessions in the project's documents into Transcript values, which pair what
 * the program writes with what is then typed. Three readers each find the examples in one kind of
 * markup, strip it, and gather plain lines together with the file line of the first. They all hand
 * these to parse_transcript, which expects `$ zadania` first and `[any key]` last and cuts the
 * lines between into steps. It throws std::runtime_error, with the place in the document, for a
 * block of any other shape.
 */
#include "transcript.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

std::string place(const std::string& path, std::size_t line) {
    const std::string root = SOURCE_ROOT "/";
    const bool inside = path.compare(0, root.size(), root) == 0;
    return (inside ? path.substr(root.size()) : path) + ":" + std::to_string(line);
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

// Element i is line i + 1 of the file, which the readers rely on for their line numbers. Empty
// lines are kept, but a final newline adds none.
std::vector<std::string> file_lines(const std::string& path) {
    std::istringstream text(file_text(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<Transcript> all_transcripts(const std::string& readme, const std::string& examples,
                                        const std::string& manual_page, const std::string& guide) {
    // Each document numbers its transcripts from 1, and the prefix keeps the names apart.
    std::vector<Transcript> all;
    for (const std::vector<Transcript>& document :
         {markdown_transcripts(readme, "readme"), markdown_transcripts(examples, "examples"),
          manual_page_transcripts(manual_page, "manual"), guide_transcripts(guide, "guide")}) {
        all.insert(all.end(), document.begin(), document.end());
    }
    return all;
}

namespace {

const std::string key_press = "[any key]";

// The size is checked first because the subtraction is unsigned and would wrap for a shorter text.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A final _ stands for a space at the end of the line.
std::string screen_text(const std::string& shown) {
    // `Podaj liczbe:_` becomes `Podaj liczbe: `; just one underscore is replaced, and one
    // elsewhere in the line stays.
    if (!shown.empty() && shown.back() == '_') {
        return shown.substr(0, shown.size() - 1) + " ";
    }
    return shown;
}

// A name for a test: the prefix and the number of the transcript, then what
// is typed first.
std::string name_for(const std::string& prefix, std::size_t number,
                     const std::vector<std::string>& lines) {
    // The zero keeps one-digit numbers in order when names are sorted: readme_03 comes before
    // readme_12.
    std::string name = prefix + (number < 10 ? "_0" : "_") + std::to_string(number);
    for (const std::string& line : lines) {
        const std::size_t open = line.rfind('[');
        // The key press is no typed text, so a transcript with nothing else in brackets is named
        // by its number alone.
        if (open != std::string::npos && !ends_with(line, key_press)) {
            name += '_';
            // Takes at most 11 characters and leaves out the closing bracket. Test names allow
            // only letters, digits and underscores, so `[-2 5]` in the third readme transcript
            // gives readme_03__2_5.
            for (std::size_t i = open + 1; i + 1 < line.size() && i < open + 12; ++i) {
                name += std::isalnum(static_cast<unsigned char>(line[i])) != 0 ? line[i] : '_';
            }
            break;
        }
    }
    return name;
}

// Knows just two escapes: `\-5` becomes `-5` and `\e` a backslash. Any other, or a backslash at
// the end of the line, throws, so that a wrong text is not compared with the program's output.
std::string unescape_troff(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '-') {
            text += '-';
            ++i;
        } else if (i + 1 < line.size() && line[i + 1] == 'e') {
            text += '\\';
            ++i;
        } else {
            throw std::runtime_error("an escape the transcript reader does not know: " + line);
        }
    }
    return text;
}

}  // namespace

void PrintTo(const Transcript& transcript, std::ostream* report) {
    *report << transcript.name;
}

Transcript parse_transcript(const std::string& name, const std::vector<std::string>& lines,
                            const std::string& path, std::size_t first) {
    const auto broken = [&](std::size_t i, const std::string& why) {
        return std::runtime_error(place(path, first + i) + ": transcript " + name + ": " + why);
    };
    if (lines.empty() || lines[0] != "$ zadania") {
        throw broken(0, "the first line is not '$ zadania'");
    }
    Transcript transcript{name, {}, "", place(path, first), ""};
    // Collects output across lines until something is typed; a step can thus hold several lines
    // and a prompt.
    std::string written;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Tested before typed text, since `[any key]` also ends in a bracket and would otherwise
        // be taken as typed.
        if (ends_with(line, key_press)) {
            if (i + 1 != lines.size()) {
                throw broken(i, "lines follow the key press");
            }
            transcript.written_last =
                written + screen_text(line.substr(0, line.size() - key_press.size()));
            transcript.where_last = place(path, first + i);
            return transcript;
        }
        const std::size_t open = line.rfind('[');
        if (open != std::string::npos && ends_with(line, "]")) {
            written += screen_text(line.substr(0, open));
            // In `Podaj liczbe:_[5]` the bracket is at 14 and the size is 17, so one character
            // from 15 is taken and the step types "5\n". That newline belongs to the typed text;
            // the prompt before it gets none.
            transcript.steps.push_back({written,
                                        line.substr(open + 1, line.size() - open - 2) + "\n",
                                        place(path, first + i)});
            written.clear();
        } else if (line.find_first_of("[]") != std::string::npos) {
            // Output that itself contains brackets cannot be shown in a transcript, unless it
            // stands before typed text on the same line.
            throw broken(i, "a bracket that is not typed text: " + line);
        } else {
            written += screen_text(line) + "\n";
        }
    }
    // Reached only when no line ended in the key press; `lines` is not empty here, so the index
    // does not wrap.
    throw broken(lines.size() - 1, "it does not end with " + key_press);
}

std::vector<Transcript> markdown_transcripts(const std::string& path, const std::string& prefix) {
    const std::vector<std::string> lines = file_lines(path);
    std::vector<Transcript> transcripts;
    std::vector<std::string> block;
    std::size_t first = 0;  // the line after the fence, counted from 1
    std::string indent;     // of the fence, as in a list item; the block's lines have it too
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t text = line.find_first_not_of(' ');
        // Only spaces count as indentation, and the rest of the line must be the fence exactly.
        if (!inside && text != std::string::npos && line.substr(text) == "```transcript") {
            inside = true;
            indent = line.substr(0, text);
            block.clear();
            first = i + 2;
        } else if (inside && line == indent + "```") {
            inside = false;
            transcripts.push_back(parse_transcript(name_for(prefix, transcripts.size() + 1, block),
                                                   block, path, first));
        } else if (inside) {
            // This applies to empty lines too: inside an indented block they must carry the
            // indentation.
            if (line.compare(0, indent.size(), indent) != 0) {
                throw std::runtime_error(
                    place(path, i + 1) +
                    ": a transcript line is not indented as its fence: " + line);
            }
            block.push_back(line.substr(indent.size()));
        }
    }
    if (inside) {
        // `first` is the line after the fence, so first - 1 points at the fence itself.
        throw std::runtime_error(place(path, first - 1) + ": a transcript is not closed");
    }
    return transcripts;
}

std::vector<Transcript> manual_page_transcripts(const std::string& path,
                                                const std::string& prefix) {
    const std::vector<std::string> lines = file_lines(path);
    std::vector<Transcript> transcripts;
    std::vector<std::string> block;
    std::size_t first = 0;
    bool in_example = false;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Every section heading decides anew, so .nf blocks outside the example sections are
        // passed over.
        if (line.rfind(".SH", 0) == 0) {
            in_example = line == ".SH EXAMPLE" || line == ".SH EXAMPLES";
        } else if (in_example && line == ".nf") {
            inside = true;
            block.clear();
            first = i + 2;
        } else if (inside && line == ".fi") {
            inside = false;
            transcripts.push_back(parse_transcript(name_for(prefix, transcripts.size() + 1, block),
                                                   block, path, first));
        } else if (inside) {
            // Unescaped before parsing, so that the text matches what the program writes and not
            // its troff source.
            block.push_back(unescape_troff(line));
        }
    }
    return transcripts;
}

std::vector<Transcript> guide_transcripts(const std::string& path, const std::string& prefix) {
    const std::string indent = "    ";
    // The guide's source: each download's guide writes its own way of
    // starting the program in place of the placeholder.
    const std::string start = indent + "$ @ZADANIA_GUIDE_COMMAND@";
    const std::vector<std::string> lines = file_lines(path);
    std::vector<Transcript> transcripts;
    std::vector<std::string> block;
    std::size_t first = 0;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!inside && line == start) {
            inside = true;
            // The placeholder line is replaced by the command that parse_transcript and the other
            // documents use.
            block = {"$ zadania"};
            // The command line is itself the block's first line, so this is its own number, i + 1,
            // and not the one after it as with a fence.
            first = i + 1;
        } else if (inside) {
            if (line.compare(0, indent.size(), indent) != 0) {
                throw std::runtime_error(place(path, i + 1) +
                                         ": an example line is not indented: " + line);
            }
            block.push_back(line.substr(indent.size()));
            // The guide has no closing mark, so the key press ends the block. Until then every
            // line must be indented, or the check above throws.
            if (ends_with(line, key_press)) {
                inside = false;
                transcripts.push_back(parse_transcript(
                    name_for(prefix, transcripts.size() + 1, block), block, path, first));
            }
        }
    }
    if (inside) {
        throw std::runtime_error(place(path, first) + ": an example does not end with " +
                                 key_press);
    }
    return transcripts;
}
