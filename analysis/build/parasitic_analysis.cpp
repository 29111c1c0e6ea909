#include "analysis/build/parasitic_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/units.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

constexpr double Infinity = std::numeric_limits<double>::infinity();

std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// One candidate part of a branch: the part and its immittance (the impedance
// of a series branch, the admittance of a shunt one) at every frequency of
// the band, real and imaginary parts apart.
struct Candidate {
    PartChoice Part;
    std::vector<double> Re, Im;
};

// The measured part of a candidate, or why the folder has none of its value.
const MeasuredPart* MeasuredPartOf(const Branch& branch, const PartChoice& part, const PartModels& models,
                                   std::string& problem) {
    const MeasuredPart* measured = models.Measured->Find(branch.Kind, part.Value);
    if (measured == nullptr) {
        problem = "no measured part " + MeasuredParts::FileNameOf(branch.Kind, part.Value) + " in " +
                  models.Measured->Folder.string();
    }
    return measured;
}

// The part's immittance at frequencyGHz: the impedance of a series branch,
// the admittance of a shunt one; nothing where a measured part (measured,
// for a part of that model) has no measurement at that frequency.
std::optional<Complex> PartImmittance(const Branch& branch, const PartChoice& part, const MeasuredPart* measured,
                                      const PartModels& models, const QualityFactors& q, double frequencyGHz) {
    if (part.Model == PartModelKind::Quality) {
        Branch valued = branch;
        valued.Value = part.Value;
        return LossyImmittance(valued, q, AngularFrequency(frequencyGHz));
    }
    Complex z;
    if (measured != nullptr) {
        const std::optional<Complex> at = measured->ImpedanceAt(frequencyGHz);
        if (!at) return std::nullopt;
        z = *at;
    } else if (branch.Kind == 'L') {
        z = InductorImpedance(part.Value, models.Table.For(*part.Case).Inductor, frequencyGHz);
    } else {
        z = CapacitorImpedance(part.Value, models.Table.For(*part.Case).Capacitor, frequencyGHz);
    }
    return branch.Placement == BranchPlacement::Series ? z : 1.0 / z;
}

// The part's immittance over the band, or why there is none.
std::optional<std::string> FillImmittance(const Branch& branch, const PartModels& models, const QualityFactors& q,
                                          const BandTermination& band, Candidate& c) {
    const std::size_t count = std::min(band.FrequenciesGHz.size(), band.LoadOhms.size());
    c.Re.resize(count);
    c.Im.resize(count);
    const MeasuredPart* measured = nullptr;
    if (c.Part.Model == PartModelKind::Measured) {
        std::string problem;
        measured = MeasuredPartOf(branch, c.Part, models, problem);
        if (measured == nullptr) return problem;
        if (count > 0 && !(band.FrequenciesGHz.front() >= measured->LowestGHz() &&
                           band.FrequenciesGHz.back() <= measured->HighestGHz())) {
            return measured->File.filename().string() + " measures the part from " + Figure(measured->LowestGHz()) +
                   " to " + Figure(measured->HighestGHz()) + " GHz, not over the band's " +
                   Figure(band.FrequenciesGHz.front()) + " to " + Figure(band.FrequenciesGHz.back()) + " GHz";
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        const Complex x = *PartImmittance(branch, c.Part, measured, models, q, band.FrequenciesGHz[k]);
        c.Re[k] = x.real();
        c.Im[k] = x.imag();
    }
    return std::nullopt;
}

// The power ratios of a ladder at one frequency: |Gamma|^2 at port 1 (the
// source's side) and at port 2 (towards the load), and the inverse transducer gain.
struct LadderRatios {
    double LowSq = 0;
    double HighSq = 0;
    double InverseGain = 1;
};

// A branch's immittance at the frequency at hand: the impedance of a series
// branch, the admittance of a shunt one.
struct BranchImmittance {
    bool Series = true;
    double Re = 0, Im = 0;
};

// The ratios of a ladder of n branches, branchAt(b) giving branch b's
// immittance (counted from the source), between a source of sourceOhms and
// the load: one walk from the load to the source and one back.
template <class BranchAt>
[[gnu::always_inline]] inline LadderRatios RatiosAt(std::size_t n, const BranchAt& branchAt, double sourceOhms,
                                                Complex load) {
    const double rs = sourceOhms;
    const double zlr = load.real();
    const double zli = load.imag();
    // From the load towards the source, a unit current into the load.
    double vr = zlr, vi = zli, ir = 1, ii = 0;
    for (std::size_t b = n; b-- > 0;) {
        const BranchImmittance x = branchAt(b);
        if (x.Series) {
            vr += x.Re * ir - x.Im * ii;
            vi += x.Re * ii + x.Im * ir;
        } else {
            ir += x.Re * vr - x.Im * vi;
            ii += x.Re * vi + x.Im * vr;
        }
    }
    const double er = vr + rs * ir, ei = vi + rs * ii;
    const double rr = vr - rs * ir, ri = vi - rs * ii;
    const double emfSq = er * er + ei * ei;
    LadderRatios ratios;
    ratios.LowSq = (rr * rr + ri * ri) / emfSq;
    ratios.InverseGain = emfSq / (4 * rs * zlr);
    // From the source towards the load, a unit current out of the source resistance.
    double ur = rs, ui = 0, jr = 1, ji = 0;
    for (std::size_t b = 0; b < n; ++b) {
        const BranchImmittance x = branchAt(b);
        if (x.Series) {
            ur += x.Re * jr - x.Im * ji;
            ui += x.Re * ji + x.Im * jr;
        } else {
            jr += x.Re * ur - x.Im * ui;
            ji += x.Re * ui + x.Im * ur;
        }
    }
    // (V - conj(Zload) I) / (V + Zload I): the power wave towards the load.
    const double pr = ur - (zlr * jr + zli * ji), pi = ui - (zlr * ji - zli * jr);
    const double qr = ur + (zlr * jr - zli * ji), qi = ui + (zlr * ji + zli * jr);
    ratios.HighSq = (pr * pr + pi * pi) / (qr * qr + qi * qi);
    // A part that blocks at this frequency (a capacitor at DC) reflects everything.
    if (std::isnan(ratios.LowSq) || std::isnan(ratios.HighSq) || std::isnan(ratios.InverseGain)) {
        ratios.LowSq = ratios.HighSq = 1;
        ratios.InverseGain = Infinity;
    }
    return ratios;
}

// The worst in-band power ratios of a ladder whose branches are the chosen
// candidates: |Gamma|^2 at either port and the inverse transducer gain.
struct PartsWorst {
    double ReflectionSq = 0;
    double InverseGain = 1;
};

class PartsBand {
public:
    PartsBand(const Network& shape, const BandTermination& band) : shape_(shape), band_(band) {
        count_ = std::min(band.FrequenciesGHz.size(), band.LoadOhms.size());
    }

    // branches[i] is the candidate of branch i.
    PartsWorst Evaluate(std::span<const Candidate* const> branches) const {
        PartsWorst worst;
        worst.InverseGain = count_ == 0 ? -Infinity : 0;
        for (std::size_t k = 0; k < count_; ++k) {
            const auto branchAt = [&](std::size_t b) {
                return BranchImmittance{shape_.Branches[b].Placement == BranchPlacement::Series, branches[b]->Re[k],
                                        branches[b]->Im[k]};
            };
            const LadderRatios r = RatiosAt(branches.size(), branchAt, band_.SourceOhms, band_.LoadOhms[k]);
            worst.ReflectionSq = WorseLarger(worst.ReflectionSq, std::max(r.LowSq, r.HighSq));
            worst.InverseGain = WorseLarger(worst.InverseGain, r.InverseGain);
        }
        return worst;
    }

private:
    const Network& shape_;
    const BandTermination& band_;
    std::size_t count_ = 0;
};

ParasiticFigures FiguresOf(const PartsWorst& w) {
    return {-10 * std::log10(w.ReflectionSq), 10 * std::log10(w.InverseGain)};
}

// The standard values of the series around value: the nearest first, then up
// to steps below and above it.
std::vector<double> StandardValuesAround(double value, ESeries series, int steps) {
    const double nearest = NearestStandardValue(value, series);
    std::vector<double> values{nearest};
    if (!(nearest > 0) || !std::isfinite(nearest)) return values;
    double below = nearest, above = nearest;
    for (int s = 0; s < steps; ++s) {
        below = NeighbouringStandardValues(below * (1 - 1e-9), series).Lower;
        above = NeighbouringStandardValues(above * (1 + 1e-9), series).Upper;
        values.push_back(below);
        values.push_back(above);
    }
    return values;
}

// The candidates of every branch, the plain snapping's first.
struct CandidateSets {
    std::vector<std::vector<Candidate>> Branches;
    std::optional<std::string> Problem;
};

CandidateSets RecentringCandidates(const Network& computed, const SeriesPerKind& series, const QualityFactors& q,
                                   const PartModels& models, const BandTermination& band) {
    CandidateSets sets;
    for (const Branch& b : computed.Branches) {
        std::vector<Candidate> candidates;
        const std::optional<ESeries> s = series.For(b.Kind);
        const std::vector<double> values =
            s ? StandardValuesAround(b.Value, *s, RecentringSteps) : std::vector<double>{b.Value};
        const PartChoice plain = PartFor(b, models);
        for (double value : values) {
            std::vector<std::optional<CaseSize>> cases{plain.Case};
            if (plain.Model == PartModelKind::Case && b.Kind == 'L') {
                for (CaseSize c : AllCaseSizes) {
                    if (c != *plain.Case) cases.push_back(c);
                }
            }
            for (const std::optional<CaseSize>& c : cases) {
                Candidate candidate{{value, plain.Model, c}, {}, {}};
                if (auto problem = FillImmittance(b, models, q, band, candidate)) {
                    // A measured kind takes only the values it has a part for; the plain value must be one.
                    if (candidates.empty()) {
                        sets.Problem = *problem;
                        return sets;
                    }
                    continue;
                }
                candidates.push_back(std::move(candidate));
            }
        }
        sets.Branches.push_back(std::move(candidates));
    }
    return sets;
}

// Of the candidates' index sets, the one that reflects least, by a local
// search from start: the best single change of one element, or of two
// neighbours together, taken while it lowers the worst reflection.
struct SearchState {
    std::vector<std::size_t> Index;
    double Worst = Infinity;
};

class RecentringSearch {
public:
    RecentringSearch(const PartsBand& band, const CandidateSets& sets) : band_(band), sets_(sets) {
        chosen_.resize(sets.Branches.size());
    }

    std::size_t Compared() const { return compared_; }

    double Worst(const std::vector<std::size_t>& index) {
        for (std::size_t b = 0; b < index.size(); ++b) chosen_[b] = &sets_.Branches[b][index[b]];
        ++compared_;
        const double w = band_.Evaluate(chosen_).ReflectionSq;
        return std::isnan(w) ? Infinity : w;
    }

    SearchState Exhaustive() {
        const std::size_t n = sets_.Branches.size();
        std::vector<std::size_t> index(n, 0);
        SearchState best{index, Worst(index)};
        std::size_t bestChanged = 0;
        while (true) {
            std::size_t b = 0;
            while (b < n && ++index[b] == sets_.Branches[b].size()) index[b++] = 0;
            if (b == n) break;
            const double w = Worst(index);
            const std::size_t changed =
                static_cast<std::size_t>(std::count_if(index.begin(), index.end(), [](std::size_t i) { return i != 0; }));
            if (w < best.Worst || (w == best.Worst && changed < bestChanged)) {
                best = {index, w};
                bestChanged = changed;
            }
        }
        return best;
    }

    SearchState Local(std::vector<std::size_t> start) {
        SearchState at{start, Worst(start)};
        const std::size_t n = sets_.Branches.size();
        // Each round lowers the worst reflection; the rounds are bounded all the same.
        for (int round = 0; round < 200; ++round) {
            SearchState best = at;
            std::vector<std::size_t> trial = at.Index;
            for (std::size_t b = 0; b < n; ++b) {
                for (std::size_t c = 0; c < sets_.Branches[b].size(); ++c) {
                    if (c == at.Index[b]) continue;
                    trial[b] = c;
                    const double w = Worst(trial);
                    if (w < best.Worst) best = {trial, w};
                }
                trial[b] = at.Index[b];
            }
            if (best.Worst >= at.Worst) {
                for (std::size_t b = 0; b + 1 < n; ++b) {
                    for (std::size_t c = 0; c < sets_.Branches[b].size(); ++c) {
                        for (std::size_t d = 0; d < sets_.Branches[b + 1].size(); ++d) {
                            if (c == at.Index[b] || d == at.Index[b + 1]) continue;
                            trial[b] = c;
                            trial[b + 1] = d;
                            const double w = Worst(trial);
                            if (w < best.Worst) best = {trial, w};
                        }
                    }
                    trial[b] = at.Index[b];
                    trial[b + 1] = at.Index[b + 1];
                }
            }
            if (!(best.Worst < at.Worst)) break;
            at = best;
        }
        return at;
    }

private:
    const PartsBand& band_;
    const CandidateSets& sets_;
    std::vector<const Candidate*> chosen_;
    std::size_t compared_ = 0;
};

// The index of the candidate of that value (and the plain case), or nothing.
std::optional<std::size_t> IndexOfValue(const std::vector<Candidate>& candidates, double value) {
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (candidates[c].Part.Value == value && candidates[c].Part.Case == candidates[0].Part.Case) return c;
    }
    return std::nullopt;
}

}  // namespace

PartsBandEvaluator::PartsBandEvaluator(const Network& built, std::span<const PartChoice> parts,
                                       const PartModels& models, const QualityFactors& q, const BandTermination& band)
    : sourceOhms_(band.SourceOhms) {
    const std::size_t count = std::min(band.FrequenciesGHz.size(), band.LoadOhms.size());
    load_.assign(band.LoadOhms.begin(), band.LoadOhms.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t b = 0; b < built.Branches.size(); ++b) {
        const Branch& branch = built.Branches[b];
        const PartChoice& part = parts[b];
        Scaling s;
        s.Series = branch.Placement == BranchPlacement::Series;
        s.Nominal = part.Value;
        s.A.assign(count, Complex{0, 0});
        s.B.assign(count, Complex{0, 0});
        if (part.Model == PartModelKind::Measured) {
            Candidate fixed{part, {}, {}};
            if (auto problem = FillImmittance(branch, models, q, band, fixed)) {
                problem_ = problem;
                return;
            }
            for (std::size_t k = 0; k < count; ++k) s.A[k] = {fixed.Re[k], fixed.Im[k]};
        } else if (part.Model == PartModelKind::Quality) {
            // A series inductor's impedance and a shunt capacitor's admittance
            // grow with the value, the other two fall with it.
            s.Grows = (branch.Kind == 'L') == s.Series;
            Branch valued = branch;
            valued.Value = part.Value;
            for (std::size_t k = 0; k < count; ++k) {
                s.B[k] = LossyImmittance(valued, q, AngularFrequency(band.FrequenciesGHz[k]));
            }
        } else if (branch.Kind == 'L') {
            // The winding's admittance falls with L; Cp stays across it.
            const InductorParasitics& figures = models.Table.For(*part.Case).Inductor;
            s.Grows = false;
            s.Invert = s.Series;
            for (std::size_t k = 0; k < count; ++k) {
                const double f = band.FrequenciesGHz[k];
                const Complex winding = InductorImpedance(part.Value, {figures.QAt1GHz, 0}, f);
                s.A[k] = {0, AngularFrequency(f) * figures.ParallelPf * units::FaradPerPicofarad};
                s.B[k] = 1.0 / winding;
            }
        } else {
            // The capacitance's impedance falls with C; ESL and ESR stay in series.
            const CapacitorParasitics& figures = models.Table.For(*part.Case).Capacitor;
            s.Grows = false;
            s.Invert = !s.Series;
            for (std::size_t k = 0; k < count; ++k) {
                const double f = band.FrequenciesGHz[k];
                const double w = AngularFrequency(f);
                s.A[k] = {figures.EsrOhms, w * figures.EslNh * units::HenryPerNanohenry};
                s.B[k] = {0, -1 / (w * part.Value * units::FaradPerPicofarad)};
            }
        }
        branches_.push_back(std::move(s));
    }
}

BandWorst PartsBandEvaluator::Evaluate(std::span<const double> values) const {
    BandWorst worst;
    worst.InverseGain = load_.empty() ? -Infinity : 0;
    const std::size_t n = branches_.size();
    std::vector<double> g(n);
    for (std::size_t b = 0; b < n; ++b) {
        g[b] = branches_[b].Grows ? values[b] / branches_[b].Nominal : branches_[b].Nominal / values[b];
    }
    std::vector<Complex> x(n);
    for (std::size_t k = 0; k < load_.size(); ++k) {
        for (std::size_t b = 0; b < n; ++b) {
            const Scaling& s = branches_[b];
            const Complex a{s.A[k].real() + g[b] * s.B[k].real(), s.A[k].imag() + g[b] * s.B[k].imag()};
            if (s.Invert) {
                const double m = a.real() * a.real() + a.imag() * a.imag();
                x[b] = {a.real() / m, -a.imag() / m};
            } else {
                x[b] = a;
            }
        }
        const auto branchAt = [&](std::size_t b) {
            return BranchImmittance{branches_[b].Series, x[b].real(), x[b].imag()};
        };
        const LadderRatios r = RatiosAt(n, branchAt, sourceOhms_, load_[k]);
        worst.ReflectionLowSq = WorseLarger(worst.ReflectionLowSq, r.LowSq);
        worst.ReflectionHighSq = WorseLarger(worst.ReflectionHighSq, r.HighSq);
        worst.InverseGain = WorseLarger(worst.InverseGain, r.InverseGain);
    }
    return worst;
}

PartChoice PartFor(const Branch& branch, const PartModels& models, std::optional<CaseSize> inductorCase) {
    PartChoice part;
    part.Value = branch.Value;
    if (models.Measured && models.Measured->Measures(branch.Kind)) {
        part.Model = PartModelKind::Measured;
    } else if (models.Case) {
        part.Model = PartModelKind::Case;
        part.Case = branch.Kind == 'L' && inductorCase ? *inductorCase : *models.Case;
    }
    return part;
}

PartsFigures AnalyseWithParts(const Network& ladder, std::span<const PartChoice> parts, const PartModels& models,
                              const QualityFactors& q, const BandTermination& band) {
    PartsFigures result;
    std::vector<Candidate> candidates(ladder.Branches.size());
    std::vector<const Candidate*> chosen;
    for (std::size_t b = 0; b < ladder.Branches.size(); ++b) {
        candidates[b].Part = parts[b];
        if (auto problem = FillImmittance(ladder.Branches[b], models, q, band, candidates[b])) {
            result.Problem = *problem;
            return result;
        }
        chosen.push_back(&candidates[b]);
    }
    result.Figures = FiguresOf(PartsBand(ladder, band).Evaluate(chosen));
    return result;
}

PartsSweep SweepWithParts(const Network& ladder, std::span<const PartChoice> parts, const PartModels& models,
                          const QualityFactors& q, const BandTermination& termination) {
    PartsSweep sweep;
    const std::size_t n = ladder.Branches.size();
    std::vector<const MeasuredPart*> measured(n, nullptr);
    for (std::size_t b = 0; b < n; ++b) {
        if (parts[b].Model != PartModelKind::Measured) continue;
        std::string problem;
        measured[b] = MeasuredPartOf(ladder.Branches[b], parts[b], models, problem);
        if (measured[b] == nullptr) {
            sweep.Problem = problem;
            return sweep;
        }
    }
    const std::size_t count = std::min(termination.FrequenciesGHz.size(), termination.LoadOhms.size());
    constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
    std::vector<BranchImmittance> x(n);
    for (std::size_t k = 0; k < count; ++k) {
        PartsResponse response{termination.FrequenciesGHz[k], NotANumber, NotANumber, NotANumber};
        bool measuredHere = true;
        for (std::size_t b = 0; b < n && measuredHere; ++b) {
            const std::optional<Complex> at =
                PartImmittance(ladder.Branches[b], parts[b], measured[b], models, q, termination.FrequenciesGHz[k]);
            measuredHere = at.has_value();
            if (at) x[b] = {ladder.Branches[b].Placement == BranchPlacement::Series, at->real(), at->imag()};
        }
        if (measuredHere) {
            const auto branchAt = [&x](std::size_t b) { return x[b]; };
            const LadderRatios r = RatiosAt(n, branchAt, termination.SourceOhms, termination.LoadOhms[k]);
            response.ReturnLossLowDb = -10 * std::log10(r.LowSq);
            response.ReturnLossHighDb = -10 * std::log10(r.HighSq);
            response.InsertionLossDb = 10 * std::log10(r.InverseGain);
        }
        sweep.Points.push_back(response);
    }
    return sweep;
}

ParasiticBuild AnalyseParasitics(const Network& computed, const Network& built, const SeriesPerKind& series,
                                 const QualityFactors& q, const PartModels& models, const BandTermination& band,
                                 std::size_t mostExhaustive) {
    ParasiticBuild result;
    for (const Branch& b : built.Branches) result.Parts.push_back(PartFor(b, models));
    const PartsFigures withParts = AnalyseWithParts(built, result.Parts, models, q, band);
    if (withParts.Problem) {
        result.Problem = withParts.Problem;
        return result;
    }
    result.WithParasitics = withParts.Figures;
    if (!models.Recentre) return result;

    const CandidateSets sets = RecentringCandidates(computed, series, q, models, band);
    if (sets.Problem) {
        result.Problem = sets.Problem;
        return result;
    }
    const PartsBand partsBand(computed, band);
    RecentringSearch search(partsBand, sets);
    std::size_t combinations = 1;
    for (const std::vector<Candidate>& c : sets.Branches) {
        combinations = combinations > mostExhaustive ? combinations : combinations * c.size();
    }
    Recentring recentring;
    SearchState best;
    if (combinations <= mostExhaustive) {
        best = search.Exhaustive();
        recentring.Exhaustive = true;
    } else {
        // From the plain snapping, and from the values built where they differ (the best combination).
        best = search.Local(std::vector<std::size_t>(sets.Branches.size(), 0));
        std::vector<std::size_t> fromBuilt(sets.Branches.size(), 0);
        bool differs = false;
        for (std::size_t b = 0; b < sets.Branches.size(); ++b) {
            if (const std::optional<std::size_t> c = IndexOfValue(sets.Branches[b], built.Branches[b].Value)) {
                fromBuilt[b] = *c;
                differs = differs || *c != 0;
            }
        }
        if (differs) {
            const SearchState other = search.Local(fromBuilt);
            if (other.Worst < best.Worst) best = other;
        }
    }
    std::vector<const Candidate*> chosen;
    for (std::size_t b = 0; b < sets.Branches.size(); ++b) {
        const Candidate& c = sets.Branches[b][best.Index[b]];
        chosen.push_back(&c);
        const Branch& branch = computed.Branches[b];
        recentring.Elements.push_back({b + 1, branch.Kind, branch.Placement, c.Part});
    }
    recentring.Figures = FiguresOf(partsBand.Evaluate(chosen));
    recentring.Compared = search.Compared();
    result.Recentred = std::move(recentring);
    return result;
}

}  // namespace zembro
