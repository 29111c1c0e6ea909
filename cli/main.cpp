#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_run.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    return zembro::RunBatch(arguments, std::cout, std::cerr);
}
