#pragma once

// Standard component values: the preferred-number series E6 to E192 of
// IEC 60063 as the standard tabulates them, repeated over every decade, and a
// computed element value put onto its series: the two standard values either
// side of it and the nearest of them on a logarithmic scale.

#include <optional>
#include <span>
#include <string_view>

#include "analysis/network/network_analysis.h"
#include "core/enum_names.h"

namespace zembro {

enum class ESeries { E6, E12, E24, E48, E96, E192 };

// Every series, from the coarsest to the finest.
inline constexpr ESeries AllSeries[] = {ESeries::E6, ESeries::E12, ESeries::E24,
                                        ESeries::E48, ESeries::E96, ESeries::E192};

inline constexpr EnumNames<ESeries, 6> SeriesNames = {{
    {ESeries::E6, {"E6"}},
    {ESeries::E12, {"E12"}},
    {ESeries::E24, {"E24"}},
    {ESeries::E48, {"E48"}},
    {ESeries::E96, {"E96"}},
    {ESeries::E192, {"E192"}},
}};

// One decade of the series as the standard's table writes it, in units of the
// last significant digit and rising: two digits for E6 to E24 (10, 15, 22, ...
// for 1.0, 1.5, 2.2, ...), three for E48 to E192 (100, 105, 110, ...). The
// tables are the values: E6 to E24 keep the long-established 2.7, 3.3, 3.9,
// 4.7 and 8.2 where rounding 10^(i/n) would give 2.6, 3.2, 3.8, 4.6 and 8.3,
// and E192 keeps 9.20 where it would give 9.19.
std::span<const int> SeriesSignificands(ESeries series);

// 2 for E6 to E24, 3 for E48 to E192.
int SeriesDigits(ESeries series);

// "E6", "E12", ..., "E192".
std::string_view SeriesName(ESeries series);

// The series that a name such as "E12" or "e12" gives, or nothing.
std::optional<ESeries> SeriesNamed(std::string_view name);

// The standard value significand x 10^exponent, the double nearest to that
// decimal where 10^|exponent| is exact in a double (|exponent| <= 22), as a
// decimal text such as "4.7e-2" reads.
double StandardValue(int significand, int exponent);

// The standard values next to a value: Lower the largest at or below it,
// Upper the smallest at or above it; both are the value itself when it is a
// standard value. A value that is not positive and finite has no standard
// neighbours: both are the value as it is.
struct StandardNeighbours {
    double Lower = 0;
    double Upper = 0;

    bool operator==(const StandardNeighbours&) const = default;
};
StandardNeighbours NeighbouringStandardValues(double value, ESeries series);

// The standard value nearest to value on a logarithmic scale: Lower where
// value / Lower < Upper / value, else Upper (the geometric mean of the two
// goes up). A value that is not positive and finite is returned as it is.
double NearestStandardValue(double value, ESeries series);

// The series of each kind of element (inductors and capacitors often come in
// different ones); nothing leaves that kind's elements at their computed values.
struct SeriesPerKind {
    std::optional<ESeries> Inductors;
    std::optional<ESeries> Capacitors;

    std::optional<ESeries> For(char kind) const { return kind == 'L' ? Inductors : Capacitors; }
    bool Any() const { return Inductors.has_value() || Capacitors.has_value(); }
    bool operator==(const SeriesPerKind&) const = default;
};

// The network with every element at the nearest value of its kind's series.
Network SnapToStandardValues(const Network& network, const SeriesPerKind& series);

}  // namespace zembro
