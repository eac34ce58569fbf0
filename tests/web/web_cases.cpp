// Writes what the browser tests check, as JSON on standard output: the
// dialogue table (typed bytes and the exact bytes written) and the
// transcripts of the documents (what is written before each typing, what is
// typed, what is written last), read by the same harness as the Linux tests.
// Arguments: the README, the examples, the manual page, the guide's source.
#include <cstdio>
#include <string>
#include <vector>

#include "dialogue_table.h"
#include "programs_code.h"
#include "transcript.h"

namespace {

std::string quoted(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte > 0x7e) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: web_cases README EXAMPLES MANUAL_PAGE GUIDE\n");
        return 2;
    }
    std::string json = "{\"dialogues\": [";
    const char* separator = "\n";
    for (const Dialogue& dialogue : load_whole_table()) {
        if (!programs_code_gives(dialogue)) {
            std::fprintf(stderr, "%s: left out: the dialogue differs from the program's code\n",
                         dialogue.where.c_str());
            continue;
        }
        json += separator + std::string("{\"id\": ") + quoted(dialogue.id) +
                ", \"where\": " + quoted(dialogue.where) +
                ", \"typed\": " + quoted(dialogue.typed) +
                ", \"written\": " + quoted(dialogue.written) + "}";
        separator = ",\n";
    }
    json += "],\n\"transcripts\": [";
    separator = "\n";
    const std::vector<Transcript> transcripts = all_transcripts(argv[1], argv[2], argv[3], argv[4]);
    for (const Transcript& transcript : transcripts) {
        if (!programs_code_gives(transcript)) {
            std::fprintf(stderr, "%s: left out: the transcript differs from the program's code\n",
                         transcript.where.c_str());
            continue;
        }
        json += separator + std::string("{\"name\": ") + quoted(transcript.name) +
                ", \"where\": " + quoted(transcript.where) + ", \"steps\": [";
        const char* step_separator = "";
        for (const Transcript::Step& step : transcript.steps) {
            json += step_separator + std::string("{\"written\": ") + quoted(step.written) +
                    ", \"typed\": " + quoted(step.typed) + ", \"where\": " + quoted(step.where) +
                    "}";
            step_separator = ", ";
        }
        json += "], \"writtenLast\": " + quoted(transcript.written_last) + "}";
        separator = ",\n";
    }
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}
