#include "core/shortest_number.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zembro {

// A compiler without 128-bit whole numbers writes by the standard library.
#if defined(__SIZEOF_INT128__)

namespace {

// The shortest digits are found as the interval of decimals that round to
// the double is narrowed a digit at a time (the method of Ulf Adams, 2018):
// the interval's ends and the value, scaled by a power of five held to 125
// bits, give three 64-bit whole numbers whose last digits are dropped while
// the ends still differ.

constexpr int MantissaBits = 52;
constexpr int ExponentBias = 1023;
constexpr int Pow5InverseBits = 125;
constexpr int Pow5Bits = 125;
constexpr int Pow5InverseCount = 342;  // 5^-q for q up to 341
constexpr int Pow5Count = 326;         // 5^i for i up to 325

__extension__ typedef unsigned __int128 Uint128;

// ceil(log2(5^e)) for e >= 1, and 1 for e = 0.
int Pow5BitLength(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 1217359) >> 19) + 1; }
// floor(log10(2^e)) and floor(log10(5^e)), e >= 0.
std::uint32_t Log10Pow2(int e) { return (static_cast<std::uint32_t>(e) * 78913) >> 18; }
std::uint32_t Log10Pow5(int e) { return (static_cast<std::uint32_t>(e) * 732923) >> 20; }

// A whole number of any size, in 32-bit limbs from the lowest: only what the
// tables of powers of five need, made once.
struct Big {
    std::vector<std::uint32_t> Limbs;

    void MultiplyBy(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : Limbs) {
            const std::uint64_t p = std::uint64_t{limb} * m + carry;
            limb = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (carry != 0) Limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    // floor(this / d)
    void DivideBy(std::uint32_t d) {
        std::uint64_t rest = 0;
        for (std::size_t i = Limbs.size(); i-- > 0;) {
            const std::uint64_t cur = (rest << 32) | Limbs[i];
            Limbs[i] = static_cast<std::uint32_t>(cur / d);
            rest = cur % d;
        }
        while (!Limbs.empty() && Limbs.back() == 0) Limbs.pop_back();
    }
    // The 128 bits from bit `from` up.
    Uint128 BitsFrom(int from) const {
        Uint128 v = 0;
        for (int b = 127; b >= 0; --b) {
            const int at = from + b;
            const std::size_t limb = static_cast<std::size_t>(at / 32);
            const bool bit = limb < Limbs.size() && ((Limbs[limb] >> (at % 32)) & 1) != 0;
            v = (v << 1) | static_cast<Uint128>(bit);
        }
        return v;
    }
    static Big PowerOfTwo(int e) {
        Big b;
        b.Limbs.assign(static_cast<std::size_t>(e / 32 + 1), 0);
        b.Limbs.back() = std::uint32_t{1} << (e % 32);
        return b;
    }
};

struct Pow5Tables {
    // floor(2^(bits(5^q) - 1 + 125) / 5^q) + 1, and 5^i to its top 125 bits.
    std::array<Uint128, Pow5InverseCount> Inverse{};
    std::array<Uint128, Pow5Count> Power{};

    Pow5Tables() {
        for (int q = 0; q < Pow5InverseCount; ++q) {
            Big b = Big::PowerOfTwo(Pow5BitLength(q) - 1 + Pow5InverseBits);
            // Nested floors of divisions by 5 are the floor of the division by 5^q.
            for (int i = 0; i < q; ++i) b.DivideBy(5);
            Inverse[static_cast<std::size_t>(q)] = b.BitsFrom(0) + 1;
        }
        Big p;
        p.Limbs = {1};
        for (int i = 0; i < Pow5Count; ++i) {
            const int shift = Pow5BitLength(i) - Pow5Bits;
            if (shift >= 0) {
                Power[static_cast<std::size_t>(i)] = p.BitsFrom(shift);
            } else {
                Power[static_cast<std::size_t>(i)] = p.BitsFrom(0) << -shift;
            }
            p.MultiplyBy(5);
        }
    }
};

const Pow5Tables& Tables() {
    static const Pow5Tables tables;
    return tables;
}

// (m * mul) >> j, for j of at least 64.
std::uint64_t MulShift(std::uint64_t m, Uint128 mul, int j) {
    const Uint128 low = static_cast<Uint128>(m) * static_cast<std::uint64_t>(mul);
    const Uint128 high = static_cast<Uint128>(m) * static_cast<std::uint64_t>(mul >> 64);
    return static_cast<std::uint64_t>(((low >> 64) + high) >> (j - 64));
}

int Pow5Factor(std::uint64_t v) {
    int count = 0;
    while (v % 5 == 0) {
        v /= 5;
        ++count;
    }
    return count;
}
bool MultipleOfPowerOf5(std::uint64_t v, std::uint32_t p) { return Pow5Factor(v) >= static_cast<int>(p); }
bool MultipleOfPowerOf2(std::uint64_t v, std::uint32_t p) { return (v & ((std::uint64_t{1} << p) - 1)) == 0; }

// The shortest digits of a finite, non-zero double: value = Digits * 10^Exponent.
struct Decimal {
    std::uint64_t Digits;
    int Exponent;
};

Decimal ShortestDecimal(std::uint64_t ieeeMantissa, std::uint32_t ieeeExponent) {
    const Pow5Tables& t = Tables();
    int e2;
    std::uint64_t m2;
    if (ieeeExponent == 0) {
        e2 = 1 - ExponentBias - MantissaBits - 2;
        m2 = ieeeMantissa;
    } else {
        e2 = static_cast<int>(ieeeExponent) - ExponentBias - MantissaBits - 2;
        m2 = (std::uint64_t{1} << MantissaBits) | ieeeMantissa;
    }
    const bool acceptBounds = (m2 & 1) == 0;  // an even mantissa owns its interval's ends

    // The value and its interval's ends, times 4: mv, mv + 2 and mv - 1 - mmShift
    // (the lower end nearer where the mantissa is the lowest of its binade).
    const std::uint64_t mv = 4 * m2;
    const std::uint32_t mmShift = ieeeMantissa != 0 || ieeeExponent <= 1;

    std::uint64_t vr, vp, vm;
    int e10;
    bool vmIsTrailingZeros = false;
    bool vrIsTrailingZeros = false;
    if (e2 >= 0) {
        const std::uint32_t q = Log10Pow2(e2) - (e2 > 3);
        e10 = static_cast<int>(q);
        const int k = Pow5InverseBits + Pow5BitLength(static_cast<int>(q)) - 1;
        const int i = -e2 + static_cast<int>(q) + k;
        const Uint128 mul = t.Inverse[q];
        vr = MulShift(4 * m2, mul, i);
        vp = MulShift(4 * m2 + 2, mul, i);
        vm = MulShift(4 * m2 - 1 - mmShift, mul, i);
        if (q <= 21) {
            // Only one of mp, mv and mm can be a multiple of 5, if any.
            if (mv % 5 == 0) {
                vrIsTrailingZeros = MultipleOfPowerOf5(mv, q);
            } else if (acceptBounds) {
                vmIsTrailingZeros = MultipleOfPowerOf5(mv - 1 - mmShift, q);
            } else {
                vp -= MultipleOfPowerOf5(mv + 2, q);
            }
        }
    } else {
        const std::uint32_t q = Log10Pow5(-e2) - (-e2 > 1);
        e10 = static_cast<int>(q) + e2;
        const int i = -e2 - static_cast<int>(q);
        const int k = Pow5BitLength(i) - Pow5Bits;
        const int j = static_cast<int>(q) - k;
        const Uint128 mul = t.Power[static_cast<std::size_t>(i)];
        vr = MulShift(4 * m2, mul, j);
        vp = MulShift(4 * m2 + 2, mul, j);
        vm = MulShift(4 * m2 - 1 - mmShift, mul, j);
        if (q <= 1) {
            // mv = 4 m2 has at least two trailing zero bits.
            vrIsTrailingZeros = true;
            if (acceptBounds) {
                vmIsTrailingZeros = mmShift == 1;
            } else {
                --vp;
            }
        } else if (q < 63) {
            vrIsTrailingZeros = MultipleOfPowerOf2(mv, q);
        }
    }

    // Drop digits while the interval's ends still differ.
    int removed = 0;
    std::uint64_t output;
    if (vmIsTrailingZeros || vrIsTrailingZeros) {
        // The rare case of an exact decimal at an end or at the value.
        std::uint32_t lastRemovedDigit = 0;
        for (;;) {
            const std::uint64_t vpDiv10 = vp / 10;
            const std::uint64_t vmDiv10 = vm / 10;
            if (vpDiv10 <= vmDiv10) break;
            const std::uint32_t vmMod10 = static_cast<std::uint32_t>(vm - 10 * vmDiv10);
            const std::uint64_t vrDiv10 = vr / 10;
            const std::uint32_t vrMod10 = static_cast<std::uint32_t>(vr - 10 * vrDiv10);
            vmIsTrailingZeros &= vmMod10 == 0;
            vrIsTrailingZeros &= lastRemovedDigit == 0;
            lastRemovedDigit = vrMod10;
            vr = vrDiv10;
            vp = vpDiv10;
            vm = vmDiv10;
            ++removed;
        }
        if (vmIsTrailingZeros) {
            for (;;) {
                const std::uint64_t vmDiv10 = vm / 10;
                const std::uint32_t vmMod10 = static_cast<std::uint32_t>(vm - 10 * vmDiv10);
                if (vmMod10 != 0) break;
                const std::uint64_t vpDiv10 = vp / 10;
                const std::uint64_t vrDiv10 = vr / 10;
                const std::uint32_t vrMod10 = static_cast<std::uint32_t>(vr - 10 * vrDiv10);
                vrIsTrailingZeros &= lastRemovedDigit == 0;
                lastRemovedDigit = vrMod10;
                vr = vrDiv10;
                vp = vpDiv10;
                vm = vmDiv10;
                ++removed;
            }
        }
        // An exact ...50..0 rounds to the even digit.
        if (vrIsTrailingZeros && lastRemovedDigit == 5 && vr % 2 == 0) lastRemovedDigit = 4;
        output = vr + ((vr == vm && (!acceptBounds || !vmIsTrailingZeros)) || lastRemovedDigit >= 5);
    } else {
        bool roundUp = false;
        const std::uint64_t vpDiv100 = vp / 100;
        const std::uint64_t vmDiv100 = vm / 100;
        if (vpDiv100 > vmDiv100) {  // two digits at once, most often
            const std::uint64_t vrDiv100 = vr / 100;
            const std::uint32_t vrMod100 = static_cast<std::uint32_t>(vr - 100 * vrDiv100);
            roundUp = vrMod100 >= 50;
            vr = vrDiv100;
            vp = vpDiv100;
            vm = vmDiv100;
            removed += 2;
        }
        for (;;) {
            const std::uint64_t vpDiv10 = vp / 10;
            const std::uint64_t vmDiv10 = vm / 10;
            if (vpDiv10 <= vmDiv10) break;
            const std::uint64_t vrDiv10 = vr / 10;
            const std::uint32_t vrMod10 = static_cast<std::uint32_t>(vr - 10 * vrDiv10);
            roundUp = vrMod10 >= 5;
            vr = vrDiv10;
            vp = vpDiv10;
            vm = vmDiv10;
            ++removed;
        }
        output = vr + (vr == vm || roundUp);
    }
    return {output, e10 + removed};
}

constexpr std::uint64_t PowersOfTen[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000,
                                         10000000000000000000u};

// The digits of v, v > 0: log10 from its bits (1233 / 4096 is just below
// log10 2), put right by one comparison.
int DecimalLength(std::uint64_t v) {
    const int bits = 64 - std::countl_zero(v);
    const int guess = (bits * 1233) >> 12;
    return guess + (v >= PowersOfTen[guess]);
}

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void PutPair(char* at, std::uint32_t pair) {
    std::memcpy(at, DigitPairs + 2 * static_cast<std::size_t>(pair), 2);
}

// The n digits of v at out.
void WriteDigits(char* out, std::uint64_t v, int n) {
    char* at = out + n;
    // Eight digits at a time in 32-bit arithmetic, two by two.
    while (v >= 100000000) {
        auto eight = static_cast<std::uint32_t>(v % 100000000);
        v /= 100000000;
        const std::uint32_t high = eight / 10000;
        const std::uint32_t low = eight % 10000;
        PutPair(at - 2, low % 100);
        PutPair(at - 4, low / 100);
        PutPair(at - 6, high % 100);
        PutPair(at - 8, high / 100);
        at -= 8;
    }
    auto rest = static_cast<std::uint32_t>(v);
    while (rest >= 100) {
        PutPair(at - 2, rest % 100);
        rest /= 100;
        at -= 2;
    }
    if (rest >= 10) {
        PutPair(at - 2, rest);
    } else {
        at[-1] = static_cast<char>('0' + rest);
    }
}

// The digits of a whole number of up to 39 digits at out; their end.
char* WriteWhole(char* out, Uint128 v) {
    char digits[40];
    char* at = digits + sizeof digits;
    do {
        *--at = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    const auto n = static_cast<std::size_t>(digits + sizeof digits - at);
    std::memcpy(out, at, n);
    return out + n;
}

}  // namespace

char* ShortestNumber(char* out, double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const std::uint64_t ieeeMantissa = bits & ((std::uint64_t{1} << MantissaBits) - 1);
    const auto ieeeExponent = static_cast<std::uint32_t>((bits >> MantissaBits) & 0x7FF);
    if (ieeeExponent == 0x7FF) return std::to_chars(out, out + ShortestNumberMostChars, value).ptr;
    if (negative) *out++ = '-';
    if (ieeeExponent == 0 && ieeeMantissa == 0) {
        *out++ = '0';
        return out;
    }
    const Decimal d = ShortestDecimal(ieeeMantissa, ieeeExponent);
    const int length = DecimalLength(d.Digits);
    const int scientificExponent = d.Exponent + length - 1;
    // The two notations' lengths, the sign aside.
    const int absExponent = scientificExponent < 0 ? -scientificExponent : scientificExponent;
    const int scientificLength = length + (length > 1) + 2 + (absExponent >= 100 ? 3 : 2);
    const int fixedLength = d.Exponent >= 0          ? length + d.Exponent
                            : scientificExponent >= 0 ? length + 1
                                                      : length + 1 - scientificExponent;
    if (fixedLength <= scientificLength) {
        if (d.Exponent > 0) {
            // A whole number (every double the shortest digits leave zeros
            // of is one) is written with all its digits as it is: where it
            // lies beyond 2^53 they are not the shortest digits and zeros.
            const int shift = static_cast<int>(ieeeExponent) - ExponentBias - MantissaBits;
            const Uint128 mantissa = (std::uint64_t{1} << MantissaBits) | ieeeMantissa;
            return WriteWhole(out, shift >= 0 ? mantissa << shift : mantissa >> -shift);
        }
        if (d.Exponent == 0) {
            WriteDigits(out, d.Digits, length);
            return out + length;
        }
        if (scientificExponent >= 0) {
            // The whole part, the point, the fraction with its zeros.
            // Moved in blocks of a fixed size, the most this form has (17
            // digits and the point), past the end of the text into the room
            // out has after a sign.
            constexpr std::size_t Moved = 18;
            const int whole = scientificExponent + 1;
            char digits[2 * Moved] = {};
            char text[2 * Moved + 1];
            WriteDigits(digits, d.Digits, length);
            std::memcpy(text, digits, Moved);
            text[whole] = '.';
            std::memcpy(text + whole + 1, digits + whole, Moved);
            std::memcpy(out, text, Moved);
            return out + length + 1;
        }
        // "0.", the zeros after the point (three at most: more are longer
        // than the scientific notation), the digits.
        const int zeros = -scientificExponent - 1;
        std::memcpy(out, "0.000", 5);
        WriteDigits(out + 2 + zeros, d.Digits, length);
        return out + 2 + zeros + length;
    }
    // d.ddde+XX: the first digit, the point where more follow, the exponent
    // with its sign and at least two digits.
    WriteDigits(out + 1, d.Digits, length);
    out[0] = out[1];
    char* at = out + 1;
    if (length > 1) {
        *at = '.';
        at += length;
    }
    *at++ = 'e';
    *at++ = scientificExponent < 0 ? '-' : '+';
    if (absExponent >= 100) {
        *at++ = static_cast<char>('0' + absExponent / 100);
    }
    const std::size_t pair = static_cast<std::size_t>(absExponent % 100) * 2;
    *at++ = DigitPairs[pair];
    *at++ = DigitPairs[pair + 1];
    return at;
}

#else

char* ShortestNumber(char* out, double value) {
    return std::to_chars(out, out + ShortestNumberMostChars, value).ptr;
}

#endif

}  // namespace zembro
