#pragma once

// The names of the design's enums, to and from text: one table per enum, a
// row per enumerator, a column per way of writing it (the enumerator's own
// name as scripts see it, the word of the command line and the design file).
// Where a file format or a window spells a choice its own way, that spelling
// stays with it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_request.h"
#include "core/network.h"
#include "core/outcome.h"

namespace zembro {

template <typename E, std::size_t Columns = 1>
struct EnumName {
    E Value;
    std::array<std::string_view, Columns> Text;
};

template <typename E, std::size_t Rows, std::size_t Columns = 1>
using EnumNames = std::array<EnumName<E, Columns>, Rows>;

// The text of value in the column, or empty when the table has no row for it.
template <std::size_t Column = 0, typename E, std::size_t Rows, std::size_t Columns>
constexpr std::string_view ToText(const EnumNames<E, Rows, Columns>& table, E value) {
    static_assert(Column < Columns);
    for (const EnumName<E, Columns>& row : table) {
        if (row.Value == value) return row.Text[Column];
    }
    return {};
}

// The enumerator whose text in the column is text, exactly; nothing for any other text.
template <std::size_t Column = 0, typename E, std::size_t Rows, std::size_t Columns>
constexpr std::optional<E> FromText(const EnumNames<E, Rows, Columns>& table, std::string_view text) {
    static_assert(Column < Columns);
    for (const EnumName<E, Columns>& row : table) {
        if (row.Text[Column] == text) return row.Value;
    }
    return std::nullopt;
}

// Every text of the column, in the table's order: the choices of an option.
template <std::size_t Column = 0, typename E, std::size_t Rows, std::size_t Columns>
std::vector<std::string> AllTexts(const EnumNames<E, Rows, Columns>& table) {
    static_assert(Column < Columns);
    std::vector<std::string> texts;
    for (const EnumName<E, Columns>& row : table) texts.emplace_back(row.Text[Column]);
    return texts;
}

// The ladder family as the command line and the design file name it.
inline constexpr EnumNames<Topology, 2> TopologyNames = {{
    {Topology::QuasiLowpass, {"lowpass"}},
    {Topology::QuasiHighpass, {"highpass"}},
}};

// The absorbed load (or a measured load's model): series or shunt R-L or R-C.
inline constexpr EnumNames<LoadType, 4> LoadTypeNames = {{
    {LoadType::SRL, {"SRL"}},
    {LoadType::SRC, {"SRC"}},
    {LoadType::PRL, {"PRL"}},
    {LoadType::PRC, {"PRC"}},
}};

// How the passband offset is read: a loss in dB or a VSWR.
inline constexpr EnumNames<OffsetUnit, 2> OffsetUnitNames = {{
    {OffsetUnit::Decibel, {"db"}},
    {OffsetUnit::Vswr, {"vswr"}},
}};

// The mode of a design: the enumerator's name (DesignModeEnumerator) and the
// command line's word for it (DesignModeOption).
inline constexpr std::size_t DesignModeEnumerator = 0;
inline constexpr std::size_t DesignModeOption = 1;
inline constexpr EnumNames<DesignMode, 3, 2> DesignModeNames = {{
    {DesignMode::NoAbsorption, {"NoAbsorption", "none"}},
    {DesignMode::AutomaticAbsorption, {"AutomaticAbsorption", "auto"}},
    {DesignMode::ManualPlacement, {"ManualPlacement", "manual"}},
}};

// A branch's connection as the element tables, the listings and the windows name it.
inline constexpr EnumNames<BranchPlacement, 2> BranchPlacementNames = {{
    {BranchPlacement::Series, {"series"}},
    {BranchPlacement::Shunt, {"shunt"}},
}};

// How a design run ended, by the enumerator's name.
inline constexpr EnumNames<Outcome, 20> OutcomeNames = {{
    {Outcome::Completed, {"Completed"}},
    {Outcome::MinimumQCase, {"MinimumQCase"}},
    {Outcome::DesiredQTooLarge, {"DesiredQTooLarge"}},
    {Outcome::SolutionOutOfRange, {"SolutionOutOfRange"}},
    {Outcome::NetworkOrderNotOffered, {"NetworkOrderNotOffered"}},
    {Outcome::BandEdgeBeyondRange, {"BandEdgeBeyondRange"}},
    {Outcome::BandEdgeNegative, {"BandEdgeNegative"}},
    {Outcome::BandInverted, {"BandInverted"}},
    {Outcome::HighpassLowerEdgeZero, {"HighpassLowerEdgeZero"}},
    {Outcome::TerminationBeyondRange, {"TerminationBeyondRange"}},
    {Outcome::TerminationNotPositive, {"TerminationNotPositive"}},
    {Outcome::TerminationsEqual, {"TerminationsEqual"}},
    {Outcome::TerminationsSwapped, {"TerminationsSwapped"}},
    {Outcome::OffsetTooLarge, {"OffsetTooLarge"}},
    {Outcome::TerminationsTooClose, {"TerminationsTooClose"}},
    {Outcome::LoadElementZero, {"LoadElementZero"}},
    {Outcome::LoadElementNegative, {"LoadElementNegative"}},
    {Outcome::LoadElementBeyondRange, {"LoadElementBeyondRange"}},
    {Outcome::BeyondPrecision, {"BeyondPrecision"}},
    {Outcome::SearchNotConverged, {"SearchNotConverged"}},
}};

}  // namespace zembro
