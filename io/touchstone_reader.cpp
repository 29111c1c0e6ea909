#include "io/touchstone_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/units.h"
#include "io/whole_file.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

// A refusal found while reading: thrown inside the reader, returned as a LoadDataError.
struct Refusal {
    int Line;
    std::string Message;
};

[[noreturn]] void Refuse(int line, std::string message) { throw Refusal{line, std::move(message)}; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A token as a message shows it: its first 24 bytes, and "..." for the rest,
// so that no message grows with the file.
std::string Cut(std::string_view token) {
    constexpr std::size_t Longest = 24;
    std::string shown(token.substr(0, Longest));
    if (token.size() > Longest) shown += "...";
    return shown;
}

std::string Quoted(std::string_view token) { return "\"" + Cut(token) + "\""; }

// Whether text is word (written in lower case) in any case of letters.
bool SameWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

std::string TooLargeText(std::uintmax_t bytes) {
    return "the file holds " + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(MaximumLoadFileBytes >> 20) + " MiB that load data may have";
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The text of a line before its comment ('!' to the end of the line), without
// blanks at either end.
std::string_view Content(std::string_view line) {
    line = line.substr(0, std::min(line.find('!'), line.size()));
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    return line;
}

// The blank-separated tokens of a line, one at a time: a line may hold
// millions, and each is looked at and counted as it comes, never gathered.
class TokenScanner {
public:
    explicit TokenScanner(std::string_view text) : rest_(text) {}

    // The next token into token; false at the end of the text.
    bool Next(std::string_view& token) {
        if (!Peek(token)) return false;
        rest_.remove_prefix(static_cast<std::size_t>(token.data() + token.size() - rest_.data()));
        return true;
    }

    // The next token without taking it.
    bool Peek(std::string_view& token) const {
        std::size_t start = 0;
        while (start < rest_.size() && IsBlank(rest_[start])) ++start;
        std::size_t end = start;
        while (end < rest_.size() && !IsBlank(rest_[end])) ++end;
        token = rest_.substr(start, end - start);
        return end > start;
    }

private:
    std::string_view rest_;
};

// The tokens of text, counted up to atMost: the count, or atMost where there
// are as many or more.
std::size_t CountTokens(std::string_view text, std::size_t atMost) {
    TokenScanner tokens(text);
    std::size_t count = 0;
    for (std::string_view t; count < atMost && tokens.Next(t);) ++count;
    return count;
}

// A number as the format writes one: a sign, digits with at most one decimal
// point (at least one digit), and an exponent E or e with its own sign and
// digits. Nothing else of the token may follow, and the value must be a
// finite double.
double Number(std::string_view token, int line) {
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
    }
    bool wellFormed = digits > 0;
    if (wellFormed && i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < token.size() && IsDigit(token[i])) ++i, ++exponentDigits;
        wellFormed = exponentDigits > 0;
    }
    if (!wellFormed || i != token.size()) Refuse(line, Quoted(token) + " is not a number");
    // from_chars takes no plus sign: read from the mantissa and give the sign back.
    const bool negative = token[0] == '-';
    double value = 0;
    const auto [end, error] = std::from_chars(token.data() + mantissa, token.data() + token.size(), value);
    if (error != std::errc{} || end != token.data() + token.size() || !std::isfinite(value)) {
        Refuse(line, Quoted(token) + " lies beyond the range of a double");
    }
    return negative ? -value : value;
}

// The powers of ten a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int LargestExactPowerOfTen = 22;

// The value of the eight bytes at p where all are digits (a run of a long
// number's digits taken at once, as the bytes of a little-endian word).
bool EightDigits(const char* p, std::uint64_t& value) {
    if constexpr (std::endian::native != std::endian::little) return false;
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    // Every byte 0x30 to 0x39: its high half 3, and still 3 once 6 is added to it.
    constexpr std::uint64_t High = 0xF0F0F0F0F0F0F0F0;
    if (((x & High) | (((x + 0x0606060606060606) & High) >> 4)) != 0x3333333333333333) return false;
    x -= 0x3030303030303030;
    x = x * 10 + (x >> 8);  // pairs of digits
    constexpr std::uint64_t Pairs = 0x000000FF000000FF;
    value = ((x & Pairs) * (100 + (std::uint64_t{1000000} << 32)) +
             ((x >> 16) & Pairs) * (1 + (std::uint64_t{10000} << 32))) >> 32;
    return true;
}

// The number that starts at p, read and checked in one pass, where it is one
// of the plain form the file's data take almost always: at most 19 digits
// making a whole number of at most 2^53, scaled by an exact power of ten.
// Its value is then that whole number multiplied or divided by the power
// once, the one rounding that makes it the double nearest to the decimal,
// which is what Number gives. p moves past it. False, with p left where it
// was, where the token is of any other form (or no number): Number reads it,
// or says why it is none.
bool PlainNumber(const char*& p, const char* end, double& value) {
    constexpr int MostDigits = 19;  // a whole number of 19 digits fits 64 bits
    constexpr std::uint64_t MostExact = std::uint64_t{1} << 53;
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    std::uint64_t whole = 0;
    // The digits of a run into whole, as many as there are; their count.
    auto run = [&] {
        const char* const from = q;
        for (std::uint64_t eight; end - q >= 8 && EightDigits(q, eight); q += 8) whole = whole * 100000000 + eight;
        for (; q < end && IsDigit(*q); ++q) whole = whole * 10 + static_cast<std::uint64_t>(*q - '0');
        return static_cast<int>(q - from);
    };
    int digits = run();
    int decimals = 0;  // digits after the point
    if (q < end && *q == '.') {
        ++q;
        decimals = run();
        digits += decimals;
    }
    // Leading zeros count too: a number of more digits is left to Number.
    if (digits == 0 || digits > MostDigits) return false;
    int exponent = 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        const bool negativeExponent = q < end && *q == '-';
        if (q < end && (*q == '+' || *q == '-')) ++q;
        int exponentDigits = 0;
        for (; q < end && IsDigit(*q); ++q) {
            // Beyond four digits the scale is no exact power whatever the digits.
            if (++exponentDigits > 4) return false;
            exponent = exponent * 10 + (*q - '0');
        }
        if (exponentDigits == 0) return false;
        if (negativeExponent) exponent = -exponent;
    }
    const int scale = exponent - decimals;
    if (whole > MostExact || scale < -LargestExactPowerOfTen || scale > LargestExactPowerOfTen) return false;
    const double w = static_cast<double>(whole);
    const double magnitude = scale >= 0 ? w * ExactPowersOfTen[scale] : w / ExactPowersOfTen[-scale];
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}

// A count of things: digits only, up to limit.
long Whole(std::string_view token, int line, long limit, const char* what) {
    long value = 0;
    bool digitsOnly = !token.empty();
    for (char c : token) digitsOnly = digitsOnly && IsDigit(c);
    if (!digitsOnly) Refuse(line, std::string(what) + " " + Quoted(token) + " is not a whole number");
    for (char c : token) {
        value = value * 10 + (c - '0');
        if (value > limit) Refuse(line, std::string(what) + " " + Quoted(token) + " is more than " +
                                            std::to_string(limit));
    }
    return value;
}

double FrequencyInGHz(double value, FrequencyUnit unit) {
    // Divisions by exact powers of ten: a frequency written as a whole number
    // of hertz is the double nearest to its value in GHz.
    switch (unit) {
    case FrequencyUnit::Hz: return value / units::HzPerGhz;
    case FrequencyUnit::KHz: return value / 1e6;
    case FrequencyUnit::MHz: return value / units::MhzPerGhz;
    case FrequencyUnit::GHz: return value;
    }
    return value;
}

// A pair of the file's numbers as the complex parameter it stands for; the
// angles are in degrees.
Complex PairValue(double a, double b, DataFormat format) {
    if (format == DataFormat::RealImaginary) return {a, b};
    const double magnitude = format == DataFormat::DecibelAngle ? std::pow(10.0, a / 20) : a;
    const double radians = b * (Pi / 180);
    return {magnitude * std::cos(radians), magnitude * std::sin(radians)};
}

// x solving m x = e_k by Gaussian elimination with partial pivoting; m is n x
// n in rows. Entries of x are not finite when m is singular.
std::vector<Complex> SolveForUnitColumn(std::vector<Complex> m, int n, int k) {
    std::vector<Complex> x(static_cast<std::size_t>(n), Complex{0, 0});
    x[static_cast<std::size_t>(k)] = 1;
    auto at = [&](int r, int c) -> Complex& { return m[static_cast<std::size_t>(r * n + c)]; };
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::abs(at(r, col)) > std::abs(at(pivot, col))) pivot = r;
        }
        if (pivot != col) {
            for (int c = 0; c < n; ++c) std::swap(at(pivot, c), at(col, c));
            std::swap(x[static_cast<std::size_t>(pivot)], x[static_cast<std::size_t>(col)]);
        }
        const Complex p = at(col, col);
        for (int r = col + 1; r < n; ++r) {
            const Complex factor = at(r, col) / p;
            if (factor == Complex{0, 0}) continue;
            for (int c = col; c < n; ++c) at(r, c) -= factor * at(col, c);
            x[static_cast<std::size_t>(r)] -= factor * x[static_cast<std::size_t>(col)];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        Complex sum = x[static_cast<std::size_t>(r)];
        for (int c = r + 1; c < n; ++c) sum -= at(r, c) * x[static_cast<std::size_t>(c)];
        x[static_cast<std::size_t>(r)] = sum / at(r, r);
    }
    return x;
}

// The impedance port k (0-based) presents with every other port j terminated
// in its reference R_j, from the network's full matrix (row-major, in ohms or
// siemens, or S referred to the ports' references).
Complex PortImpedance(const std::vector<Complex>& matrix, int n, int k, NetworkParameter parameter,
                      const std::vector<double>& reference) {
    const double rk = reference[static_cast<std::size_t>(k)];
    if (parameter == NetworkParameter::S) {
        // A port terminated in its reference sends no wave into the network:
        // port k sees its own reflection S_kk.
        const Complex s = matrix[static_cast<std::size_t>(k * n + k)];
        if (s == Complex{1, 0}) return {std::numeric_limits<double>::infinity(), 0};
        return rk * (1.0 + s) / (1.0 - s);
    }
    if (n == 1) {
        const Complex p = matrix[0];
        if (parameter == NetworkParameter::Z) return p;
        if (p == Complex{0, 0}) return {std::numeric_limits<double>::infinity(), 0};
        return 1.0 / p;
    }
    // The terminations: V_j = -R_j I_j at every other port. With Z, (Z + D) I =
    // V_k e_k for D the diagonal of the R_j (0 at k), so Z_in = 1 / ((Z + D)^-1)_kk.
    // With Y, (Y + G) V = I_k e_k for G the diagonal of the 1 / R_j, so
    // Z_in = ((Y + G)^-1)_kk.
    std::vector<Complex> m = matrix;
    for (int j = 0; j < n; ++j) {
        if (j == k) continue;
        const double r = reference[static_cast<std::size_t>(j)];
        m[static_cast<std::size_t>(j * n + j)] += parameter == NetworkParameter::Z ? r : 1 / r;
    }
    const Complex xk = SolveForUnitColumn(std::move(m), n, k)[static_cast<std::size_t>(k)];
    if (parameter == NetworkParameter::Y) return xk;
    if (xk == Complex{0, 0}) return {std::numeric_limits<double>::infinity(), 0};
    return 1.0 / xk;
}

// The ports an extension ".sNp" names (the letter may be any, in either case).
struct PortsInName {
    bool Named = false;       // the name ends in such an extension
    std::string_view Digits;  // N as written
    int Ports = 0;            // its value, or MaximumLoadPorts + 1 for any larger one
};

PortsInName PortsOfName(std::string_view name) {
    PortsInName named;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return named;
    const std::string_view ext = name.substr(dot + 1);
    const bool letter = ext.size() >= 3 && ((ext[0] >= 'a' && ext[0] <= 'z') || (ext[0] >= 'A' && ext[0] <= 'Z'));
    if (!letter || (ext.back() != 'p' && ext.back() != 'P')) return named;
    const std::string_view digits = ext.substr(1, ext.size() - 2);
    if (!std::all_of(digits.begin(), digits.end(), IsDigit)) return named;
    named.Named = true;
    named.Digits = digits;
    for (char c : digits) named.Ports = std::min(named.Ports * 10 + (c - '0'), MaximumLoadPorts + 1);
    return named;
}

// N of a name's ".sNp" as a message gives it: without leading zeros, cut.
std::string NamedPorts(const PortsInName& named) {
    const std::size_t first = named.Digits.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : Cut(named.Digits.substr(first));
}

enum class MatrixFormat { Full, Lower, Upper };

// The data of one frequency as it is gathered, line by line.
struct Block {
    int Line = 0;          // the line of its frequency
    double FrequencyGHz = 0;
    std::vector<double> Values;  // the pairs' numbers in the file's order
};

// Why a file was not read, in the words of a load file's message.
std::string ReadFaultText(ReadFault fault, int error, mode_t kind, std::uintmax_t size) {
    const std::string cause = error != 0 ? std::string(" (") + std::strerror(error) + ")" : "";
    switch (fault) {
    case ReadFault::None: break;
    case ReadFault::OpenFailed: return "the file cannot be opened" + cause;
    case ReadFault::NotARegularFile: return "it is " + FileKindText(kind) + ", not a plain file";
    case ReadFault::TooLarge: return TooLargeText(size);
    case ReadFault::Grew: return "the file grew while it was read";
    case ReadFault::ReadFailed: return "the file cannot be read" + cause;
    }
    return "";
}

// A file's text as its reader takes it from the disk: a block at a time into
// one buffer, which holds the line being read and what follows it in its
// block, never the lines before it.
struct StreamedText {
    explicit StreamedText(const std::filesystem::path& file) : Blocks(file, MaximumLoadFileBytes) {}
    FileBlocks Blocks;
    std::string Buffer;
};

// What a block of a streamed file holds: a mebibyte, a few thousand lines.
constexpr std::size_t StreamBlockBytes = std::size_t{1} << 20;

// The lines of a Touchstone file and what both versions read of them: the
// option line, the references, the frequencies' data and the load they give.
// A version's reader takes it over after the first line.
class TouchstoneData {
public:
    TouchstoneData(std::string_view text, std::string_view fileName, int port)
        : text_(text), fileName_(fileName), port_(port) {
        // Room for as many frequencies as the text can hold, a line of at
        // least six bytes ("0 1 2" and its end) each: the samples are never
        // copied as they grow.
        load_.Samples.reserve(std::min(MaximumLoadFrequencies, text.size() / 6 + 1));
    }
    // A file read from the disk as its lines are: its size was checked when it was opened.
    TouchstoneData(StreamedText& stream, std::string_view fileName, int port)
        : fileName_(fileName), port_(port), stream_(&stream) {
        // Room for the most frequencies at once: only what the file fills is
        // ever touched, and the samples are never copied as they grow.
        load_.Samples.reserve(MaximumLoadFrequencies);
    }

    // Reads up to the first line with content and returns its number.
    int Start() {
        if (text_.size() > MaximumLoadFileBytes) Refuse(0, TooLargeText(text_.size()));
        const int first = NextContentLine();
        if (first < 0) Refuse(0, "the file holds no data");
        return first;
    }

    // A version 2.0 file starts with its [Version] keyword.
    bool StartsVersion2(int first) const {
        const std::string_view head = Content(line_);
        return !head.empty() && head.front() == '[' && KeywordOf(head, first).Name == "version";
    }

protected:
    struct Keyword {
        std::string Name;         // lower case, blanks between words single
        std::string Shown;        // as written, with its brackets
        std::string_view Rest;    // what follows the closing bracket
    };

    // Refuses bytes that are not text outside comments: only printable ASCII and tabs.
    void CheckCharacters() const {
        const void* bang = std::memchr(line_.data(), '!', line_.size());
        const std::size_t end =
            bang == nullptr ? line_.size() : static_cast<std::size_t>(static_cast<const char*>(bang) - line_.data());
        // Most lines are all text: a pass without a branch per byte finds
        // whether any is not, and only then is it looked for.
        bool allText = true;
        for (std::size_t i = 0; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(line_[i]);
            allText &= (byte >= 0x20 && byte <= 0x7e) || byte == '\t';
        }
        if (allText) return;
        for (std::size_t i = 0; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(line_[i]);
            if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) {
                char shown[8];
                std::snprintf(shown, sizeof shown, "0x%02X", byte);
                Refuse(lineNumber_, std::string("the byte ") + shown + " in column " + std::to_string(i + 1) +
                                        " is not text");
            }
        }
    }

    // Moves on to the next line with something before its comment (a line
    // ends in LF, CR LF or CR) and returns its number, or -1 at the end of the
    // file. The lines are read one at a time: nothing grows with their count.
    int NextContentLine() {
        while (next_ < text_.size() || Refill()) {
            const std::size_t end = std::min(NextAtOrAfter('\n', next_, nextLineFeed_),
                                             NextAtOrAfter('\r', next_, nextReturn_));
            // A line whose end is not read yet, or a CR whose LF may open the
            // next block: the file is read on first.
            const bool unfinished = end == text_.size() || (end + 1 == text_.size() && text_[end] == '\r');
            if (unfinished && stream_ != nullptr && !stream_->Blocks.Ended()) {
                Refill();
                continue;
            }
            line_ = text_.substr(next_, end - next_);
            next_ = end + (end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n' ? 2 : 1);
            ++lineNumber_;
            CheckCharacters();
            if (!Content(line_).empty()) return lineNumber_;
        }
        return -1;
    }

    // Reads on in a streamed file: the lines before the one being read
    // leave the buffer, and the next block joins what is left of it. A line
    // longer than a block takes the rest of the file at once (one buffer of
    // at most the file's size, as a text read whole). False when nothing more
    // came: the text in memory, or the file, has ended.
    bool Refill() {
        if (stream_ == nullptr || stream_->Blocks.Ended()) return false;
        std::string& buffer = stream_->Buffer;
        buffer.erase(0, next_);
        next_ = 0;
        nextLineFeed_ = nextReturn_ = NotSearched;
        std::size_t most = StreamBlockBytes;
        if (buffer.size() >= StreamBlockBytes / 2) {
            const std::uintmax_t left = stream_->Blocks.Left();
            most = static_cast<std::size_t>(std::min<std::uintmax_t>(left + 1, MaximumLoadFileBytes + 1));
            buffer.reserve(buffer.size() + most);
        } else if (buffer.capacity() < StreamBlockBytes + StreamBlockBytes / 2) {
            buffer.reserve(StreamBlockBytes + StreamBlockBytes / 2);
        }
        const bool more = stream_->Blocks.ReadMore(buffer, most);
        text_ = buffer;
        if (stream_->Blocks.Fault() != ReadFault::None) {
            Refuse(0, ReadFaultText(stream_->Blocks.Fault(), stream_->Blocks.Error(), 0, 0));
        }
        return more;
    }

    // Where the next byte c at or after from stands (the end of the text
    // where there is none), by memchr; found keeps the last answer, so that
    // the text is searched once for each of the two line-end bytes, however
    // its lines end.
    std::size_t NextAtOrAfter(char c, std::size_t from, std::size_t& found) {
        if (found != NotSearched && found >= from) return found;
        const void* at = std::memchr(text_.data() + from, c, text_.size() - from);
        found = at == nullptr ? text_.size() : static_cast<std::size_t>(static_cast<const char*>(at) - text_.data());
        return found;
    }

    Keyword KeywordOf(std::string_view content, int line) const {
        // Longer than any keyword's name, which a name so long cannot be:
        // only so much is kept of it, and shown.
        constexpr std::size_t LongestName = 40;
        const std::size_t close = content.find(']');
        if (close == std::string_view::npos) Refuse(line, "a keyword's \"]\" is missing");
        Keyword k;
        bool blank = false;
        for (char c : content.substr(1, close - 1)) {
            if (IsBlank(c)) {
                blank = !k.Name.empty();
                continue;
            }
            if (k.Name.size() >= LongestName) {
                k.Name += "...";
                break;
            }
            if (blank) k.Name.push_back(' ');
            blank = false;
            k.Name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        k.Shown = close + 1 <= LongestName ? std::string(content.substr(0, close + 1))
                                           : std::string(content.substr(0, LongestName)) + "...]";
        k.Rest = Content(content.substr(close + 1));
        return k;
    }

    // --- the option line: # [unit] [parameter] [format] [R n], in any order.

    void ReadOptionLine(std::string_view content, int line, bool perPortReference) {
        if (optionLine_ != 0) Refuse(line, "a second option line (the first is on line " + std::to_string(optionLine_) + ")");
        optionLine_ = line;
        TokenScanner tokens(content.substr(1));
        bool unit = false, parameter = false, format = false, reference = false;
        auto once = [&](bool& seen, std::string_view token) {
            if (seen) Refuse(line, "the option line gives " + Quoted(token) + " where it gave that kind before");
            seen = true;
        };
        TouchstoneOptions& o = load_.Options;
        for (std::string_view token; tokens.Next(token);) {
            // No word of the option line is longer than three letters.
            const std::string t = token.size() <= 3 ? Lower(token) : std::string();
            if (t == "hz" || t == "khz" || t == "mhz" || t == "ghz") {
                once(unit, token);
                o.Unit = t == "hz" ? FrequencyUnit::Hz : t == "khz" ? FrequencyUnit::KHz
                                                       : t == "mhz" ? FrequencyUnit::MHz : FrequencyUnit::GHz;
            } else if (t == "s" || t == "y" || t == "z") {
                once(parameter, token);
                o.Parameter = t == "s" ? NetworkParameter::S : t == "y" ? NetworkParameter::Y : NetworkParameter::Z;
            } else if (t == "g" || t == "h") {
                Refuse(line, "hybrid parameters (" + std::string(token) + ") are not read: S, Y and Z are");
            } else if (t == "ma" || t == "db" || t == "ri") {
                once(format, token);
                o.Format = t == "ma" ? DataFormat::MagnitudeAngle : t == "db" ? DataFormat::DecibelAngle
                                                                             : DataFormat::RealImaginary;
            } else if (t == "r") {
                once(reference, token);
                optionReference_.clear();
                // As many resistances as the file has ports (one in version
                // 2.0, whose [Reference] gives one per port); the first beyond
                // them is refused where it stands.
                const std::size_t most = perPortReference ? static_cast<std::size_t>(o.Ports) : 1;
                for (std::string_view r; tokens.Peek(r) && (IsDigit(r[0]) || r[0] == '.' || r[0] == '+' || r[0] == '-');) {
                    if (optionReference_.size() == most) {
                        Refuse(line, perPortReference ? "the option line gives more reference resistances than the " +
                                                            Count(most, "port", "ports")
                                                      : "the option line gives more than one reference resistance: "
                                                        "[Reference] gives one per port");
                    }
                    tokens.Next(r);
                    optionReference_.push_back(Resistance(r, line));
                }
                if (optionReference_.empty()) Refuse(line, "the option line's R gives no resistance");
            } else {
                Refuse(line, "the option line's " + Quoted(token) + " is none of the units (Hz, kHz, MHz, GHz), "
                             "parameters (S, Y, Z), formats (MA, DB, RI) or R");
            }
        }
    }

    static double Resistance(std::string_view token, int line) {
        const double r = Number(token, line);
        if (!(r > 0)) Refuse(line, "a reference resistance of " + Cut(token) + " ohm: it must be above 0");
        return r;
    }

    // The option line's references as one per port.
    void SetReferenceFromOptionLine() {
        TouchstoneOptions& o = load_.Options;
        if (optionReference_.size() > 1 && optionReference_.size() != static_cast<std::size_t>(o.Ports)) {
            Refuse(optionLine_, "the option line gives " + std::to_string(optionReference_.size()) +
                                    " reference resistances for " + Count(o.Ports, "port", "ports"));
        }
        o.ReferenceOhms.assign(static_cast<std::size_t>(o.Ports), optionReference_.front());
        if (optionReference_.size() > 1) o.ReferenceOhms = optionReference_;
    }

    void CheckPort() const {
        const int ports = load_.Options.Ports;
        if (port_ < 1 || port_ > ports) {
            Refuse(0, "port " + std::to_string(port_) + " was asked of a file of " + Count(ports, "port", "ports"));
        }
    }

    // Y and Z of a version 1 file are normalised to the reference; the
    // data of a version 2 file are in ohms and siemens.
    void CheckNormalisation() const {
        const TouchstoneOptions& o = load_.Options;
        if (o.Version != 1 || o.Parameter == NetworkParameter::S) return;
        for (double r : o.ReferenceOhms) {
            if (r != o.ReferenceOhms.front()) {
                Refuse(optionLine_, "Y or Z data normalised to different references at the ports are not read");
            }
        }
    }

    // --- the data

    std::size_t PairsPerFrequency() const {
        const auto n = static_cast<std::size_t>(load_.Options.Ports);
        return matrixFormat_ == MatrixFormat::Full ? n * n : n * (n + 1) / 2;
    }

    // The pairs of matrix row r (0-based) in the file's layout.
    std::size_t PairsOfRow(int r) const {
        const int n = load_.Options.Ports;
        switch (matrixFormat_) {
        case MatrixFormat::Full: return static_cast<std::size_t>(n);
        case MatrixFormat::Lower: return static_cast<std::size_t>(r + 1);
        case MatrixFormat::Upper: return static_cast<std::size_t>(n - r);
        }
        return static_cast<std::size_t>(n);
    }

    // One data line. Returns false when it is not network data (version 1
    // noise parameters, which follow a two-port's data from a lower frequency).
    // Its values are counted as they are read: the first beyond what the
    // frequency's data, or the matrix row, has room for is refused at once.
    bool DataLine(std::string_view content, int line) {
        const TouchstoneOptions& o = load_.Options;
        const int n = o.Ports;
        const std::size_t blockValues = 2 * PairsPerFrequency();
        // Version 1 starts each row of a matrix of three or more ports on a line of its own.
        const bool rowsOnLines = o.Version == 1 && n > 2;
        TokenScanner tokens(content);
        const bool opens = !open_;
        if (opens) {
            if (!OpenBlock(tokens, content, line)) return false;
        } else if (rowsOnLines && rowLeft_ == 0) {
            rowLeft_ = 2 * PairsOfRow(++row_);
        }
        const std::size_t before = block_.Values.size();
        for (std::string_view token; tokens.Next(token);) {
            const std::size_t onLine = block_.Values.size() - before;
            if (block_.Values.size() == blockValues) {
                const std::string room = Count(static_cast<std::size_t>(n), "port takes ", "ports take ") +
                                         std::to_string(blockValues);
                Refuse(line, opens ? "more than " + std::to_string(onLine) + " values after the frequency where " + room
                                   : "more than " + std::to_string(blockValues) + " values for the frequency on line " +
                                         std::to_string(block_.Line) + " where " + room);
            }
            if (rowsOnLines && onLine == rowLeft_) {
                Refuse(line, "the values of matrix row " + std::to_string(row_ + 1) + " of the frequency on line " +
                                 std::to_string(block_.Line) + " run on into row " + std::to_string(row_ + 2) +
                                 ": each row starts a line");
            }
            block_.Values.push_back(Number(token, line));
        }
        const std::size_t onLine = block_.Values.size() - before;
        if (opens) {
            // One- and two-port data stand on one line in version 1.
            if (o.Version == 1 && n <= 2 && onLine != blockValues) {
                Refuse(line, Count(onLine, "value", "values") + " after the frequency where " +
                                 Count(static_cast<std::size_t>(n), "port takes ", "ports take ") +
                                 std::to_string(blockValues));
            }
            if (onLine % 2 != 0) {
                Refuse(line, Count(onLine, "value", "values") + " after the frequency: values come in pairs");
            }
        } else if (onLine % 2 != 0) {
            Refuse(line, Count(onLine, "value", "values") + " where the data of the frequency on line " +
                             std::to_string(block_.Line) + " go on in pairs (" +
                             std::to_string(blockValues - before) + " values to come)");
        }
        if (rowsOnLines) rowLeft_ -= onLine;
        if (block_.Values.size() == blockValues) CloseBlock();
        return true;
    }

    // The line that starts a frequency's data: its first token, the
    // frequency, taken from tokens. Returns false for a version 1 noise
    // parameter line.
    bool OpenBlock(TokenScanner& tokens, std::string_view content, int line) {
        const TouchstoneOptions& o = load_.Options;
        const int n = o.Ports;
        const std::size_t blockValues = 2 * PairsPerFrequency();
        std::string_view frequency;
        tokens.Next(frequency);
        const double value = Number(frequency, line);
        const double f = FrequencyInGHz(value, o.Unit);
        // A noise parameter line holds five numbers, the first its frequency.
        if (o.Version == 1 && n == 2 && !load_.Samples.empty() && f <= load_.Samples.back().FrequencyGHz &&
            CountTokens(content, 6) == 5) {
            return false;
        }
        if (value < 0) Refuse(line, "the frequency " + Cut(frequency) + " is below 0");
        if (!load_.Samples.empty() && !(f > load_.Samples.back().FrequencyGHz)) {
            Refuse(line, "the frequency " + Cut(frequency) + " is not above the one on line " +
                             std::to_string(load_.Samples.back().Line) + ": frequencies must increase");
        }
        if (load_.Samples.size() == MaximumLoadFrequencies) {
            Refuse(line, "more than " + std::to_string(MaximumLoadFrequencies) + " frequencies");
        }
        if (expectedFrequencies_ > 0 && load_.Samples.size() == expectedFrequencies_) {
            Refuse(line, "more frequencies than the " + std::to_string(expectedFrequencies_) +
                             " that [Number of Frequencies] on line " + std::to_string(frequenciesLine_) + " gives");
        }
        open_ = true;
        block_.Line = line;
        block_.FrequencyGHz = f;
        block_.Values.clear();
        block_.Values.reserve(blockValues);
        row_ = 0;
        rowLeft_ = 2 * PairsOfRow(0);
        return true;
    }

    void CloseBlock() {
        open_ = false;
        const TouchstoneOptions& o = load_.Options;
        const int n = o.Ports;
        // One matrix for every frequency, filled afresh.
        std::vector<Complex>& m = matrix_;
        m.assign(static_cast<std::size_t>(n * n), Complex{0, 0});
        std::size_t v = 0;
        auto next = [&] {
            const Complex p = PairValue(block_.Values[v], block_.Values[v + 1], o.Format);
            v += 2;
            return p;
        };
        auto at = [&](int r, int c) -> Complex& { return m[static_cast<std::size_t>(r * n + c)]; };
        if (n == 2 && matrixFormat_ == MatrixFormat::Full && !twoPortRowOrder_) {
            // The classic two-port order: 11, 21, 12, 22.
            at(0, 0) = next();
            at(1, 0) = next();
            at(0, 1) = next();
            at(1, 1) = next();
        } else {
            for (int r = 0; r < n; ++r) {
                const int from = matrixFormat_ == MatrixFormat::Upper ? r : 0;
                const int to = matrixFormat_ == MatrixFormat::Lower ? r : n - 1;
                for (int c = from; c <= to; ++c) {
                    at(r, c) = next();
                    at(c, r) = at(r, c);  // a triangle stands for a symmetric matrix
                }
            }
        }
        // Version 1 writes Y and Z normalised to the reference resistance.
        if (o.Version == 1 && o.Parameter != NetworkParameter::S) {
            const double r = o.ReferenceOhms.front();
            for (Complex& p : m) p = o.Parameter == NetworkParameter::Z ? p * r : p / r;
        }
        const Complex z = PortImpedance(m, n, load_.Port - 1, o.Parameter, o.ReferenceOhms);
        load_.Samples.push_back({block_.FrequencyGHz, z, block_.Line});
    }

    void CheckDataEnd(int lastLine) const {
        if (open_) {
            Refuse(lastLine, "the file ends within the data of the frequency on line " + std::to_string(block_.Line));
        }
        if (load_.Samples.empty()) Refuse(0, "the file holds no network data");
    }

    // Reads the next line where it holds a whole frequency's data in the
    // plainest form, as nearly every line of a network analyser's file does:
    // the frequency and its values in plain numbers (PlainNumber) separated
    // by blanks, nothing else on the line, no comment, the line's end read,
    // and the frequency one that OpenBlock takes. The line is then read in one
    // pass over its bytes, to the same effect as NextContentLine, DataLine
    // and CloseBlock, and its number is returned. Any other line is left as
    // it is for them, which read it or say why not (0 is returned): a line
    // is read by one or the other, never in part.
    int PlainDataLine() {
        const TouchstoneOptions& o = load_.Options;
        if (open_ || (o.Version == 1 && o.Ports > 2)) return 0;
        const std::size_t blockValues = 2 * PairsPerFrequency();
        if (blockValues > PlainValuesMost) return 0;
        const char* const start = text_.data() + next_;
        const char* const end = text_.data() + text_.size();
        const char* p = start;
        while (p < end && IsBlank(*p)) ++p;
        double frequency = 0;
        if (!PlainNumber(p, end, frequency)) return 0;
        double values[PlainValuesMost];
        for (std::size_t v = 0; v < blockValues; ++v) {
            if (p == end || !IsBlank(*p)) return 0;
            while (p < end && IsBlank(*p)) ++p;
            if (!PlainNumber(p, end, values[v])) return 0;
        }
        while (p < end && IsBlank(*p)) ++p;
        // The line's end, with the byte after a CR read: a CR LF is one end.
        if (end - p < 2 || (*p != '\n' && *p != '\r')) return 0;
        const double f = FrequencyInGHz(frequency, o.Unit);
        if (frequency < 0 || load_.Samples.size() == MaximumLoadFrequencies ||
            (!load_.Samples.empty() && !(f > load_.Samples.back().FrequencyGHz)) ||
            (expectedFrequencies_ > 0 && load_.Samples.size() == expectedFrequencies_)) {
            return 0;
        }
        const std::size_t lineEnd = static_cast<std::size_t>(p - text_.data());
        line_ = text_.substr(next_, lineEnd - next_);
        next_ = lineEnd + (p[0] == '\r' && p[1] == '\n' ? 2 : 1);
        ++lineNumber_;
        block_.Line = lineNumber_;
        block_.FrequencyGHz = f;
        block_.Values.assign(values, values + blockValues);
        row_ = 0;
        rowLeft_ = 2 * PairsOfRow(0);
        CloseBlock();
        return lineNumber_;
    }

    // The most values after the frequency that PlainDataLine reads: a
    // four-port's full matrix on one line.
    static constexpr std::size_t PlainValuesMost = 32;

    // A noise parameter line: frequency, minimum noise figure, the optimum
    // source reflection as magnitude and angle, and the noise resistance. Read
    // for its form only.
    void NoiseLine(std::string_view content, int line) {
        constexpr std::size_t NoiseValues = 5;
        TokenScanner tokens(content);
        std::size_t count = 0;
        for (std::string_view t; tokens.Next(t); ++count) {
            if (count == NoiseValues) Refuse(line, "more than 5 values on a noise parameter line, which holds 5");
            Number(t, line);
        }
        if (count != NoiseValues) {
            Refuse(line, Count(count, "value", "values") + " on a noise parameter line, which holds 5");
        }
    }

    std::string_view text_;
    std::string_view fileName_;
    int port_;
    StreamedText* stream_ = nullptr;  // where more of the text comes from; none for a text in memory
    std::size_t next_ = 0;   // where the next line starts
    static constexpr std::size_t NotSearched = std::numeric_limits<std::size_t>::max();
    std::size_t nextLineFeed_ = NotSearched;  // the next LF and CR at or after a line's start, as last found
    std::size_t nextReturn_ = NotSearched;
    int lineNumber_ = 0;     // the number of line_
    std::string_view line_;  // the line read last
    MeasuredLoad load_;
    int optionLine_ = 0;
    std::vector<double> optionReference_{50.0};
    std::vector<Complex> matrix_;  // the frequency's matrix as CloseBlock gathers it
    MatrixFormat matrixFormat_ = MatrixFormat::Full;
    bool twoPortRowOrder_ = false;  // 12_21: the two-port matrix row by row
    std::size_t expectedFrequencies_ = 0;
    int frequenciesLine_ = 0;
    bool open_ = false;
    Block block_;
    int row_ = 0;
    std::size_t rowLeft_ = 0;
};

// --- version 1: an option line, then data; the ports from the file's name.

class Version1Reader : public TouchstoneData {
public:
    explicit Version1Reader(TouchstoneData start) : TouchstoneData(std::move(start)) {}

    MeasuredLoad Read(int first) {
        load_.Options.Version = 1;
        const PortsInName named = PortsOfName(fileName_);
        if (!named.Named) {
            Refuse(0, "the file's name " + Quoted(fileName_) +
                          " does not end in .sNp, which gives a version 1 file's number of ports N");
        }
        if (named.Ports == 0) Refuse(0, "the file's name " + Quoted(fileName_) + " gives a file of 0 ports");
        if (named.Ports > MaximumLoadPorts) {
            Refuse(0, "the file's name gives " + NamedPorts(named) + " ports, more than " +
                          std::to_string(MaximumLoadPorts));
        }
        load_.Options.Ports = named.Ports;
        load_.Port = port_;
        CheckPort();
        bool noise = false;
        int last = first;
        for (int i = first; i >= 0; i = NextContentLine()) {
            last = i;
            const std::string_view content = Content(line_);
            if (content.front() == '#') {
                ReadOptionLine(content, i, true);
                SetReferenceFromOptionLine();
                CheckNormalisation();
                continue;
            }
            if (content.front() == '[') {
                Refuse(i, "a keyword in a file without [Version] 2.0 on its first line");
            }
            if (optionLine_ == 0) Refuse(i, "data before the option line (\"# GHz S MA R 50\")");
            if (noise) {
                NoiseLine(content, i);
                continue;
            }
            if (!DataLine(content, i)) {
                noise = true;
                NoiseLine(content, i);
                continue;
            }
            for (int plain = PlainDataLine(); plain > 0; plain = PlainDataLine()) last = plain;
        }
        if (optionLine_ == 0) Refuse(0, "the file has no option line (\"# GHz S MA R 50\")");
        CheckDataEnd(last);
        return std::move(load_);
    }
};

// --- version 2.0: keywords, then [Network Data], then [End].

class Version2Reader : public TouchstoneData {
public:
    explicit Version2Reader(TouchstoneData start) : TouchstoneData(std::move(start)) {}

    MeasuredLoad Read(int first) {
        load_.Options.Version = 2;
        const Keyword version = KeywordOf(Content(line_), first);
        if (version.Rest != "2.0") {
            Refuse(first, "Touchstone version " + Quoted(version.Rest) + " is not read: 1 and 2.0 are");
        }
        int last = first;
        for (int i = NextContentLine(); i >= 0; i = NextContentLine()) {
            last = i;
            Version2Line(Content(line_), i);
            if (v2_.At != Part::Network || ReferencesToCome()) continue;
            for (int plain = PlainDataLine(); plain > 0; plain = PlainDataLine()) last = plain;
        }
        if (v2_.At != Part::Ended) Refuse(last, "the file ends without [End]");
        CheckNormalisation();
        return std::move(load_);
    }

private:

    enum class Part { Header, Information, Network, Noise, Ended };

    // What the keywords of a version 2.0 file have said so far.
    struct Version2State {
        Part At = Part::Header;
        std::vector<std::string> Seen;  // the keywords' names, each allowed once
        int ReferenceLine = 0;
        int NoiseLines = 0;
        long NoiseFrequencies = -1;  // -1: no [Number of Noise Frequencies]
        int NoiseFrequenciesLine = 0;
    };

    using KeywordHandler = void (Version2Reader::*)(const Keyword&, int line);

    struct KeywordEntry {
        std::string_view Name;  // lower case, blanks between words single
        KeywordHandler Handle;
    };

    // One line of a version 2.0 file after [Version].
    void Version2Line(std::string_view content, int line) {
        const TouchstoneOptions& o = load_.Options;
        if (v2_.At == Part::Ended) Refuse(line, "text after [End]");
        const bool referencesToCome = ReferencesToCome();
        if (referencesToCome && content.front() != '[' && content.front() != '#') {
            TokenScanner tokens(content);
            for (std::string_view t; tokens.Next(t);) AddReference(t, line);
            return;
        }
        if (referencesToCome) {
            Refuse(line, "[Reference] on line " + std::to_string(v2_.ReferenceLine) + " gives " +
                             Count(o.ReferenceOhms.size(), "resistance", "resistances") + " for " +
                             Count(o.Ports, "port", "ports"));
        }
        if (v2_.At == Part::Information) {
            if (content.front() == '[' && KeywordOf(content, line).Name == "end information") v2_.At = Part::Header;
            return;
        }
        if (content.front() == '#') {
            if (v2_.At != Part::Header || o.Ports != 0) {
                Refuse(line, "the option line stands after [Version], before [Number of Ports]");
            }
            ReadOptionLine(content, line, false);
        } else if (content.front() != '[') {
            Version2DataLine(content, line);
        } else {
            Version2Keyword(KeywordOf(content, line), line);
        }
    }

    // The reference resistances may go on over the lines after [Reference].
    bool ReferencesToCome() const {
        const TouchstoneOptions& o = load_.Options;
        return v2_.ReferenceLine != 0 && o.ReferenceOhms.size() < static_cast<std::size_t>(o.Ports);
    }

    void Version2DataLine(std::string_view content, int line) {
        if (v2_.At == Part::Network) {
            DataLine(content, line);
        } else if (v2_.At == Part::Noise) {
            NoiseLine(content, line);
            ++v2_.NoiseLines;
        } else {
            Refuse(line, "data before [Network Data]");
        }
    }

    void Version2Keyword(const Keyword& k, int line) {
        if (SeenKeyword(k.Name)) Refuse(line, k.Shown + " a second time");
        v2_.Seen.push_back(k.Name);
        // The keywords of Touchstone 2.0 that a load's file may hold, and what each does.
        static constexpr KeywordEntry Keywords[] = {
            {"number of ports", &Version2Reader::NumberOfPorts},
            {"two-port data order", &Version2Reader::TwoPortDataOrder},
            {"number of frequencies", &Version2Reader::NumberOfFrequencies},
            {"number of noise frequencies", &Version2Reader::NumberOfNoiseFrequencies},
            {"reference", &Version2Reader::Reference},
            {"matrix format", &Version2Reader::MatrixFormatKeyword},
            {"mixed-mode order", &Version2Reader::MixedModeOrder},
            {"begin information", &Version2Reader::BeginInformation},
            {"network data", &Version2Reader::NetworkData},
            {"noise data", &Version2Reader::NoiseData},
            {"end", &Version2Reader::End},
            {"end information", &Version2Reader::EndInformationAlone},
        };
        for (const KeywordEntry& entry : Keywords) {
            if (entry.Name == k.Name) return (this->*entry.Handle)(k, line);
        }
        Refuse(line, "the keyword " + k.Shown + " is not one of Touchstone 2.0");
    }

    bool SeenKeyword(std::string_view name) const {
        return std::find(v2_.Seen.begin(), v2_.Seen.end(), name) != v2_.Seen.end();
    }

    void NeedsHeader(const Keyword& k, int line) const {
        if (v2_.At != Part::Header) Refuse(line, k.Shown + " after [Network Data]");
    }

    void NeedsPorts(const Keyword& k, int line) const {
        if (load_.Options.Ports == 0) Refuse(line, k.Shown + " before [Number of Ports]");
    }

    void NumberOfPorts(const Keyword& k, int line) {
        TouchstoneOptions& o = load_.Options;
        NeedsHeader(k, line);
        if (optionLine_ == 0) Refuse(line, "[Number of Ports] before the option line");
        o.Ports = static_cast<int>(Whole(k.Rest, line, MaximumLoadPorts, "the number of ports"));
        if (o.Ports < 1) Refuse(line, "a file of 0 ports");
        const PortsInName named = PortsOfName(fileName_);
        if (named.Named && named.Ports != o.Ports) {
            Refuse(line, "[Number of Ports] " + std::to_string(o.Ports) + " where the file's name says " +
                             NamedPorts(named));
        }
        load_.Port = port_;
        CheckPort();
    }

    void TwoPortDataOrder(const Keyword& k, int line) {
        const int ports = load_.Options.Ports;
        NeedsHeader(k, line);
        NeedsPorts(k, line);
        if (ports != 2) Refuse(line, "[Two-Port Data Order] in a file of " + Count(ports, "port", "ports"));
        const std::string_view order = k.Rest;
        if (order != "12_21" && order != "21_12") {
            Refuse(line, "the two-port data order " + Quoted(k.Rest) + " is neither 12_21 nor 21_12");
        }
        twoPortRowOrder_ = order == "12_21";
    }

    void NumberOfFrequencies(const Keyword& k, int line) {
        NeedsHeader(k, line);
        expectedFrequencies_ = static_cast<std::size_t>(
            Whole(k.Rest, line, static_cast<long>(MaximumLoadFrequencies), "the number of frequencies"));
        if (expectedFrequencies_ == 0) Refuse(line, "a file of 0 frequencies");
        frequenciesLine_ = line;
    }

    void NumberOfNoiseFrequencies(const Keyword& k, int line) {
        NeedsHeader(k, line);
        v2_.NoiseFrequencies =
            Whole(k.Rest, line, static_cast<long>(MaximumLoadFrequencies), "the number of noise frequencies");
        v2_.NoiseFrequenciesLine = line;
    }

    void Reference(const Keyword& k, int line) {
        NeedsHeader(k, line);
        NeedsPorts(k, line);
        v2_.ReferenceLine = line;
        TokenScanner tokens(k.Rest);
        for (std::string_view t; tokens.Next(t);) AddReference(t, line);
    }

    void MatrixFormatKeyword(const Keyword& k, int line) {
        NeedsHeader(k, line);
        const std::string_view format = k.Rest;
        if (SameWord(format, "full")) {
            matrixFormat_ = MatrixFormat::Full;
        } else if (SameWord(format, "lower")) {
            matrixFormat_ = MatrixFormat::Lower;
        } else if (SameWord(format, "upper")) {
            matrixFormat_ = MatrixFormat::Upper;
        } else {
            Refuse(line, "the matrix format " + Quoted(k.Rest) + " is none of Full, Lower and Upper");
        }
    }

    void MixedModeOrder(const Keyword&, int line) {
        Refuse(line, "mixed-mode data are not read: single-ended data are");
    }

    void BeginInformation(const Keyword& k, int line) {
        NeedsHeader(k, line);
        v2_.At = Part::Information;
    }

    void NetworkData(const Keyword& k, int line) {
        const TouchstoneOptions& o = load_.Options;
        NeedsHeader(k, line);
        if (optionLine_ == 0) Refuse(line, "[Network Data] before the option line");
        if (o.Ports == 0) Refuse(line, "[Network Data] without [Number of Ports]");
        if (o.Ports == 2 && !SeenKeyword("two-port data order")) {
            Refuse(line, "[Network Data] of a two-port without [Two-Port Data Order]");
        }
        if (expectedFrequencies_ == 0) Refuse(line, "[Network Data] without [Number of Frequencies]");
        if (o.ReferenceOhms.empty()) {
            optionReference_.resize(1, 50.0);
            SetReferenceFromOptionLine();
        }
        v2_.At = Part::Network;
    }

    void NoiseData(const Keyword&, int line) {
        if (v2_.At != Part::Network) Refuse(line, "[Noise Data] before [Network Data]");
        CheckDataEnd(line);
        if (v2_.NoiseFrequencies < 0) Refuse(line, "[Noise Data] without [Number of Noise Frequencies]");
        v2_.At = Part::Noise;
    }

    void End(const Keyword&, int line) {
        if (v2_.At != Part::Network && v2_.At != Part::Noise) Refuse(line, "[End] before [Network Data]");
        if (v2_.At == Part::Network) CheckDataEnd(line);
        v2_.At = Part::Ended;
        if (load_.Samples.size() != expectedFrequencies_) {
            Refuse(line, Count(load_.Samples.size(), "frequency", "frequencies") +
                             " where [Number of Frequencies] on line " + std::to_string(frequenciesLine_) +
                             " gives " + std::to_string(expectedFrequencies_));
        }
        if (v2_.NoiseFrequencies >= 0 && v2_.NoiseLines != v2_.NoiseFrequencies) {
            Refuse(line, Count(static_cast<std::size_t>(v2_.NoiseLines), "noise frequency", "noise frequencies") +
                             " where [Number of Noise Frequencies] on line " +
                             std::to_string(v2_.NoiseFrequenciesLine) + " gives " +
                             std::to_string(v2_.NoiseFrequencies));
        }
    }

    void EndInformationAlone(const Keyword&, int line) {
        Refuse(line, "[End Information] without [Begin Information]");
    }

    void AddReference(std::string_view token, int line) {
        TouchstoneOptions& o = load_.Options;
        if (o.ReferenceOhms.size() == static_cast<std::size_t>(o.Ports)) {
            Refuse(line, "[Reference] gives more resistances than the " + Count(o.Ports, "port", "ports"));
        }
        o.ReferenceOhms.push_back(Resistance(token, line));
    }

    Version2State v2_;
};

}  // namespace

std::string LoadDataError::Text() const {
    return Line > 0 ? "line " + std::to_string(Line) + ": " + Message : Message;
}

namespace {

LoadReading ReadFrom(TouchstoneData start) {
    LoadReading reading;
    try {
        const int first = start.Start();
        reading.Load = start.StartsVersion2(first) ? Version2Reader(std::move(start)).Read(first)
                                                   : Version1Reader(std::move(start)).Read(first);
    } catch (const Refusal& refusal) {
        reading.Load = MeasuredLoad{};
        reading.Error = LoadDataError{refusal.Line, refusal.Message};
    }
    return reading;
}

}  // namespace

LoadReading ReadTouchstone(std::string_view text, std::string_view fileName, int port) {
    return ReadFrom(TouchstoneData(text, fileName, port));
}

LoadReading ReadTouchstoneFile(const std::filesystem::path& file, int port) {
    StreamedText stream(file);
    const WholeFileReading& opened = stream.Blocks.Opening();
    if (opened.Read()) return ReadFrom(TouchstoneData(stream, file.filename().string(), port));
    LoadReading reading;
    reading.Error = LoadDataError{0, ReadFaultText(opened.Fault, opened.Error, opened.Kind, opened.Size)};
    return reading;
}

BandSamples SamplesInBand(const MeasuredLoad& load, double f1GHz, double f2GHz) {
    BandSamples band;
    auto refuse = [&](int line, std::string message) {
        band.Samples.clear();
        band.Error = LoadDataError{line, std::move(message)};
        return band;
    };
    auto ghz = [](double f) {
        char text[40];
        const auto [end, error] = std::to_chars(text, text + sizeof text, f, std::chars_format::general, 12);
        return (error == std::errc{} ? std::string(text, end) : std::string("?")) + " GHz";
    };
    if (!(f1GHz >= 0) || !(f2GHz > f1GHz) || !std::isfinite(f2GHz)) {
        return refuse(0, "the band " + ghz(f1GHz) + " to " + ghz(f2GHz) + " is no band");
    }
    if (load.Samples.empty()) return refuse(0, "the file holds no frequencies");
    const double slack = 1e-12 * f2GHz;
    const LoadSample& first = load.Samples.front();
    const LoadSample& last = load.Samples.back();
    if (first.FrequencyGHz > f1GHz + slack || last.FrequencyGHz < f2GHz - slack) {
        return refuse(0, "the file's frequencies, " + ghz(first.FrequencyGHz) + " (line " + std::to_string(first.Line) +
                             ") to " + ghz(last.FrequencyGHz) + " (line " + std::to_string(last.Line) +
                             "), do not cover the band " + ghz(f1GHz) + " to " + ghz(f2GHz));
    }
    for (const LoadSample& s : load.Samples) {
        if (s.FrequencyGHz < f1GHz - slack || s.FrequencyGHz > f2GHz + slack) continue;
        if (!std::isfinite(s.ImpedanceOhms.real()) || !std::isfinite(s.ImpedanceOhms.imag())) {
            return refuse(s.Line, "the load has no finite impedance at " + ghz(s.FrequencyGHz));
        }
        band.Samples.push_back(s);
    }
    if (band.Samples.size() < MinimumPointsInBand) {
        return refuse(0, "the band " + ghz(f1GHz) + " to " + ghz(f2GHz) + " holds " +
                             Count(band.Samples.size(), "frequency", "frequencies") + " of the file, fewer than " +
                             std::to_string(MinimumPointsInBand));
    }
    return band;
}

}  // namespace zembro
