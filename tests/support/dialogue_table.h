// The table of dialogues: what a user types and the exact bytes the program
// writes in answer. It is plain data under tests/dialogue_table/, one file per
// group of tasks, so the same table can be run in-process and against any
// build of the program.
//
// Each dialogue is three lines, and a fourth where Windows differs:
//   = a short identifier: a sentence that says what the dialogue shows
//   < the bytes typed
//   > the bytes written
//   W the bytes written by the Windows program, where its C library writes
//     a value otherwise (before its newlines become CR LF)
// Values stand after "< ", "> " and "W " and use the escapes \n \r \t
// \\ \xHH; a line may not end in white space (write \x20 for a final space).
// Lines starting with # are comments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct Dialogue {
    std::string id;  // a test name: letters, digits and underscores
    std::string name;
    std::string typed;
    std::string written;
    std::string written_on_windows;  // empty where it is the same
    std::string where;               // its file and line, "tests/dialogue_table/geometry.txt:12"
};

// Shows a dialogue in test reports by its sentence.
void PrintTo(const Dialogue& dialogue, std::ostream* report);

// Reads one table file; throws std::runtime_error naming the file and line
// of anything malformed.
std::vector<Dialogue> load_dialogues(const std::string& path);

// Every table file under tests/dialogue_table/, in the order of their names, and
// last the number past the catalogue's last task, which selects none.
std::vector<Dialogue> load_whole_table();

// The expected bytes with each not-a-number spelled as the written bytes
// spell it at the same place. Processors differ in the sign of the NaN an
// invalid operation makes (x86 sets it; ARM, POWER, s390x, RISC-V and MIPS
// do not), and the C library writes that sign: "-nan" or "nan". Nothing but
// a NaN spelling is taken over from the written bytes.
std::string with_nan_spelled_as_written(const std::string& expected, const std::string& written);

// Names each test of a dialogue by the dialogue's identifier.
template <typename ParamInfo>
std::string dialogue_id(const ParamInfo& info) {
    return info.param.id;
}
