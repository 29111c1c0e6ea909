#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_run.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    int status = zembro::RunBatch(arguments, std::cout, std::cerr);
    // What was printed has reached standard output only once it is flushed
    // and closed without an error: a full disk or a closed descriptor is a
    // failed run, not a silent one.
    errno = 0;
    std::cout.flush();
    const bool flushed = static_cast<bool>(std::cout) && std::fflush(stdout) == 0;
    const int flushError = errno;
    if (!flushed || std::fclose(stdout) != 0) {
        const int error = flushed ? errno : flushError;
        std::cerr << "zembro-batch: cannot write standard output: "
                  << (error != 0 ? std::strerror(error) : "the write failed") << "\n";
        status = 1;
    }
    return status;
}
