#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_run.h"

namespace zembro::testing {

// What one zembro-batch run, in this process, printed and returned.
struct BatchResult {
    int Exit;
    std::string Out;
    std::string Err;
};

inline BatchResult Batch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zembro-batch");
    std::ostringstream out;
    std::ostringstream err;
    const int exit = RunBatch(arguments, out, err);
    return {exit, out.str(), err.str()};
}

// The README's example: 2 to 4 GHz, 50 to 12.5 ohms, order 4.
inline const std::vector<std::string> kExampleDesign = {"--f1", "2", "--f2", "4", "--zhigh", "50",
                                                        "--zlow", "12.5", "--order", "4"};

inline std::vector<std::string> With(std::vector<std::string> arguments, std::initializer_list<std::string> more) {
    arguments.insert(arguments.end(), more);
    return arguments;
}

}  // namespace zembro::testing
