// The table of dialogues: what a user types and the exact bytes the program
// writes in answer. It is plain data under tests/dialogues/, one file per
// group of tasks, so the same table can be run in-process and against any
// build of the program.
//
// Each dialogue is three lines:
//   = a name that says what the dialogue shows
//   < the bytes typed
//   > the bytes written
// Values stand after "< " and "> " and use the escapes \n \r \t \\ \xHH;
// a line may not end in white space (write \x20 for a final space). Lines
// starting with # are comments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct Dialogue {
    std::string name;
    std::string typed;
    std::string written;
};

// Shows a dialogue in test reports by its name.
void PrintTo(const Dialogue& dialogue, std::ostream* report);

// Reads one table file; throws std::runtime_error naming the file and line
// of anything malformed.
std::vector<Dialogue> load_dialogues(const std::string& path);

// Every table file under tests/dialogues/, in the order of their names.
std::vector<Dialogue> load_whole_table();

// A name made only of letters, digits and underscores, for test names.
std::string identifier_for(const std::string& name);
