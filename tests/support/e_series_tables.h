#pragma once

// The preferred-number series of IEC 60063 as the standard prints them, one
// decade each, written out as the decimal texts of its tables: E6, E12 and
// E24 whole, and runs of consecutive values of E48, E96 and E192.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zembro::testing {

inline const std::vector<std::string> E6Table{"1.0", "1.5", "2.2", "3.3", "4.7", "6.8"};

inline const std::vector<std::string> E12Table{"1.0", "1.2", "1.5", "1.8", "2.2", "2.7",
                                               "3.3", "3.9", "4.7", "5.6", "6.8", "8.2"};

inline const std::vector<std::string> E24Table{"1.0", "1.1", "1.2", "1.3", "1.5", "1.6", "1.8", "2.0",
                                               "2.2", "2.4", "2.7", "3.0", "3.3", "3.6", "3.9", "4.3",
                                               "4.7", "5.1", "5.6", "6.2", "6.8", "7.5", "8.2", "9.1"};

// Runs of consecutive values; "10.0" is the next decade's first.
inline const std::vector<std::vector<std::string>> E48Runs{
    {"1.00", "1.05", "1.10", "1.15"}, {"2.61", "2.74", "2.87", "3.01"}, {"8.66", "9.09", "9.53", "10.0"}};

inline const std::vector<std::vector<std::string>> E96Runs{
    {"1.00", "1.02", "1.05", "1.07", "1.10"}, {"1.96", "2.00", "2.05"}, {"3.09", "3.16", "3.24", "3.32"},
    {"4.42", "4.53", "4.64"}, {"6.65", "6.81", "6.98", "7.15"}, {"9.31", "9.53", "9.76", "10.0"}};

inline const std::vector<std::vector<std::string>> E192Runs{
    {"1.00", "1.01", "1.02", "1.04", "1.05"}, {"1.96", "1.98", "2.00", "2.03"},
    {"2.64", "2.67", "2.71", "2.74"},         {"4.99", "5.05", "5.11"},
    {"8.87", "8.98", "9.09", "9.20", "9.31"}, {"9.65", "9.76", "9.88", "10.0"}};

// The value of a table's text in the decade 10^exponent, as strtod reads "4.7e-2".
inline double TableValue(const std::string& text, int exponent) {
    return std::stod(text + "e" + std::to_string(exponent));
}

// Every value of a whole-decade table from 10^low to below 10^(high + 1), rising.
inline std::vector<double> TableValues(const std::vector<std::string>& table, int low, int high) {
    std::vector<double> values;
    for (int e = low; e <= high; ++e) {
        for (const std::string& t : table) values.push_back(TableValue(t, e));
    }
    return values;
}

// The largest of the rising values at or below v and the smallest at or above it.
struct TableNeighbours {
    double Lower;
    double Upper;
};
inline TableNeighbours NeighboursIn(const std::vector<double>& rising, double v) {
    const auto above = std::lower_bound(rising.begin(), rising.end(), v);
    if (above != rising.end() && *above == v) return {v, v};
    return {*(above - 1), *above};
}

}  // namespace zembro::testing
