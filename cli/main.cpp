#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_run.h"
#include "io/temporary_files.h"

int main(int argc, char** argv) {
    // Ctrl+C or a request to end in mid-write leaves no part-written file.
    zembro::InstallTemporaryFileCleanup();
    std::vector<std::string> arguments(argv, argv + argc);
    return zembro::RunBatch(arguments, std::cout, std::cerr);
}
