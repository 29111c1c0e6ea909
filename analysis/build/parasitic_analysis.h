#pragma once

// The ladder as built from parts with their parasitics (part_models.h): its
// worst in-band return loss and insertion loss, and the re-centring that
// chooses, around the computed values, the standard values (and the
// inductors' case) whose parts match best with their parasitics included.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/build/band_evaluator.h"
#include "analysis/build/lossy_analysis.h"
#include "analysis/build/part_models.h"
#include "analysis/build/standard_values.h"
#include "analysis/network/network_analysis.h"

namespace zembro {

// How an element's part is modelled, as PartModels decides by its kind.
enum class PartModelKind {
    Quality,   // the constant Q of its kind (lossless at an infinite Q)
    Case,      // the table's figures of a case size
    Measured,  // the measured part's file of its value
};

// One element's part: its value (nH or pF), and its case where the table models it.
struct PartChoice {
    double Value = 0;
    PartModelKind Model = PartModelKind::Quality;
    std::optional<CaseSize> Case;
};

// The part of a branch at a value, as the models give it: the case's figures
// for a case-modelled kind (the inductor's case given, else the models' case).
PartChoice PartFor(const Branch& branch, const PartModels& models, std::optional<CaseSize> inductorCase = {});

// The worst in-band figures with the parasitics, dB.
struct ParasiticFigures {
    double WorstReturnLossDb = 0;   // the smaller of the two ports'
    double MaxInsertionLossDb = 0;
};

// One element of the re-centred set, counted as the build counts its elements.
struct RecentredElement {
    std::size_t Position = 0;
    char Kind = 'L';
    BranchPlacement Placement = BranchPlacement::Series;
    PartChoice Part;
};

struct Recentring {
    std::vector<RecentredElement> Elements;
    ParasiticFigures Figures;
    std::size_t Compared = 0;   // the sets of parts evaluated
    bool Exhaustive = false;    // every set of the candidates compared
};

// The most sets of parts that the re-centring compares all of; beyond it, a
// local search from the plain snapping (and from the best combination) moves
// one element, or two neighbours together, as long as the worst reflection falls.
inline constexpr std::size_t MostExhaustiveRecentring = 20000;

// The standard values either side of the nearest one an element may take.
inline constexpr int RecentringSteps = 2;

struct ParasiticBuild {
    // Why the parasitics could not be analysed (a measured part missing or
    // not covering the band), a sentence; the figures are then not set.
    std::optional<std::string> Problem;
    ParasiticFigures WithParasitics;      // of the values built before re-centring
    std::vector<PartChoice> Parts;        // those parts, one per branch of the ladder
    std::optional<Recentring> Recentred;  // with the re-centring asked for
};

// The ladder's figures with these parts (one per branch) over the band; the
// problem when a measured part does not cover it.
struct PartsFigures {
    ParasiticFigures Figures;
    std::optional<std::string> Problem;
};
PartsFigures AnalyseWithParts(const Network& ladder, std::span<const PartChoice> parts, const PartModels& models,
                              const QualityFactors& q, const BandTermination& band);

// The ladder's figures with these parts (one per branch) at each frequency
// of the termination, dB; not numbers at a frequency that a measured part's
// file does not reach, where nothing says what the part does.
struct PartsResponse {
    double FrequencyGHz = 0;
    double ReturnLossLowDb = 0;   // at port 1
    double ReturnLossHighDb = 0;  // at port 2, towards the load
    double InsertionLossDb = 0;
};
struct PartsSweep {
    std::vector<PartsResponse> Points;
    std::optional<std::string> Problem;  // a measured part missing from the folder: no points
};
PartsSweep SweepWithParts(const Network& ladder, std::span<const PartChoice> parts, const PartModels& models,
                          const QualityFactors& q, const BandTermination& termination);

// The parasitics of the built ladder (its values those of the computed one
// snapped or chosen) and, with models.Recentre, the re-centring around the
// computed values within the kinds' series. Every element of a kind with a
// series takes the nearest standard value and up to RecentringSteps either
// side (a measured kind those with a file that covers the band), every
// case-modelled inductor any case; the set whose worst in-band reflection at
// either port is the smallest wins, of equals the one with the fewest
// elements changed from the plain snapping, which therefore wins a tie.
ParasiticBuild AnalyseParasitics(const Network& computed, const Network& built, const SeriesPerKind& series,
                                 const QualityFactors& q, const PartModels& models, const BandTermination& band,
                                 std::size_t mostExhaustive = MostExhaustiveRecentring);

// The ladder of these parts (one per branch) at other values, as a Monte
// Carlo analysis or a sensitivity draws them: a value v of a part of nominal
// value v0 scales what the value sets (the winding of an inductor, L and its
// resistance; the capacitance of a capacitor) by v / v0 and leaves the rest
// (Cp; ESL and ESR) as it is. A measured part is its measurement at every
// value: the file says nothing of another part. Evaluations only read the
// evaluator, so that threads may share one.
class PartsBandEvaluator {
public:
    PartsBandEvaluator(const Network& built, std::span<const PartChoice> parts, const PartModels& models,
                       const QualityFactors& q, const BandTermination& band);

    // Why the parts cannot be evaluated over the band (a measured part missing or not covering it).
    const std::optional<std::string>& Problem() const { return problem_; }

    // The worst figures with these values, nH and pF, one per branch.
    BandWorst Evaluate(std::span<const double> values) const;

private:
    // A branch's immittance at a value v is A + B g, g = v / v0 or v0 / v,
    // taken as its inverse where Invert is set; A and B per frequency.
    struct Scaling {
        bool Series = true;
        bool Grows = true;    // g = v / v0; otherwise v0 / v
        bool Invert = false;
        double Nominal = 1;   // v0
        std::vector<std::complex<double>> A, B;
    };
    std::vector<Scaling> branches_;
    std::vector<std::complex<double>> load_;
    double sourceOhms_ = 0;
    std::optional<std::string> problem_;
};

}  // namespace zembro
