// Writes the typed bytes of every dialogue in the table as one file each,
// the fuzzer's seed corpus.
#include <fstream>
#include <iostream>
#include <string>

#include "dialogue_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_seed_corpus DIRECTORY\n";
        return 2;
    }
    int written = 0;
    for (const Dialogue& dialogue : load_whole_table()) {
        std::ofstream file(std::string(argv[1]) + "/" + dialogue.id, std::ios::binary);
        file << dialogue.typed;
        if (!file) {
            std::cerr << "make_seed_corpus: cannot write into " << argv[1] << "\n";
            return 1;
        }
        ++written;
    }
    std::cout << written << " seeds in " << argv[1] << "\n";
    return 0;
}
