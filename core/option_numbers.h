#pragma once

// How a setting's text becomes a number: the command line's options and the
// boxes of the analysis windows (the parts' settings, a marker, a source
// resistance). The design's own texts keep their reading rule
// (ParseLeadingNumber); a setting is read strictly, so that a text that is
// not one plain decimal number is refused instead of read as something else.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zembro {

// A decimal number that is the whole text, blanks (spaces and tabs) around it
// aside: an optional sign, digits with at most one period among or around
// them (at least one digit), and an optional exponent, E or e with an
// optional sign and digits. Nothing else is a number: no hexadecimal, no
// "inf" or "nan", no comma for the point, nothing after the number.
// A number beyond a double's range reads as an infinity of its sign, one too
// small to hold as a zero of its sign, so that a range check refuses the one
// and the other keeps its sign's meaning.
std::optional<double> ReadOptionNumber(std::string_view text);

// A count or a seed: decimal digits only (no sign), the whole text, blanks
// around it aside, at most 2^64 - 1.
std::optional<std::uint64_t> ReadOptionCount(std::string_view text);

// A whole number with an optional sign, in decimal digits, the whole text,
// blanks around it aside, within the range of a 64-bit signed integer.
std::optional<std::int64_t> ReadOptionInteger(std::string_view text);

}  // namespace zembro
