#include "analysis/network/exports.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <future>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/network/export_numbers.h"
#include "analysis/network/ladder_writers.h"
#include "analysis/network/network_analysis.h"
#include "core/design_inputs.h"
#include "core/worker_threads.h"
#include "core/units.h"

namespace zembro {

namespace {

using export_detail::AnalysisRange;
using export_detail::ExportNumbers;
using export_detail::Finish;
using export_detail::TerminationRange;

constexpr double FiftyOhms = 50;  // the reference of the Touchstone 1.1 form, both ports

std::string_view TopologyName(Topology t) {
    return t == Topology::QuasiHighpass ? "quasi-highpass" : "quasi-lowpass";
}

// The design in one comment line, in the words of the report.
std::string DesignSummary(const LadderHeading& heading, const Network& ladder, ExportNumbers& number) {
    return "Zembro matching ladder, " + std::string(TopologyName(heading.Topology)) + ", N=" +
           std::to_string(heading.Order) + ", " + number(heading.LowerGHz) + " to " + number(heading.UpperGHz) +
           " GHz, " + number(ladder.SourceOhms) + " to " + number(ladder.LoadOhms) + " ohm";
}

// The comment lines that open a design's Touchstone file.
std::string TouchstoneComments(const Network& network, const LadderHeading& heading, bool atTerminations,
                               ExportNumbers& number) {
    std::string comments = "! " + DesignSummary(heading, network, number) + "\n";
    comments += "! Port 1: the low-impedance end (" + number(network.SourceOhms) +
                " ohm termination); port 2: the high-impedance end (" + number(network.LoadOhms) + " ohm)\n";
    if (atTerminations) {
        comments += "! The bare ladder, each port referred to its own termination\n";
    } else {
        comments += "! The bare ladder, referred to " + number(FiftyOhms) + " ohm at both ports\n";
    }
    return comments;
}

// Why a design's Touchstone file is refused before a row is made, and the
// form it is written in.
ExportRefusal TouchstoneRange(const Network& network, TouchstoneReference reference, std::span<const double> sweep,
                              export_detail::TouchstoneForm& form) {
    const bool atTerminations = reference == TouchstoneReference::Terminations;
    // Referred to the terminations, every S-parameter divides by the root of
    // their product: its range first, as the response's.
    if (atTerminations) {
        if (const ExportRefusal range = TerminationRange(network); range != ExportRefusal::None) return range;
    }
    if (const ExportRefusal range = AnalysisRange(network, sweep); range != ExportRefusal::None) return range;
    form = {atTerminations, atTerminations ? network.SourceOhms : FiftyOhms,
            atTerminations ? network.LoadOhms : FiftyOhms};
    return ExportRefusal::None;
}

}  // namespace

LadderHeading HeadingOf(const DesignRequest& request, const DesignState& state) {
    return {request.Topology, 2 * state.HalfOrder, state.LowerFreqMHz / units::MhzPerGhz,
            state.UpperFreqMHz / units::MhzPerGhz};
}

DesignedLadder DesignedLadderOf(const Network& ladder, const DesignRequest& request, const DesignState& state,
                                std::span<const double> elementValues) {
    const std::size_t count = std::min(elementValues.size(), ladder.Branches.size() + 2);
    return {ladder, HeadingOf(request, state), PassbandOf(request, state),
            std::vector<double>(elementValues.begin(), elementValues.begin() + static_cast<std::ptrdiff_t>(count)),
            ResponseSweepGHz(state)};
}

std::string_view ExportRefusalText(ExportRefusal refusal) {
    switch (refusal) {
    case ExportRefusal::None: return "";
    case ExportRefusal::FrequenciesBeyondRange:
        return "the band's frequencies are beyond what the analysis can represent";
    case ExportRefusal::TerminationsBeyondRange:
        return "the terminations are beyond what the analysis can represent";
    case ExportRefusal::ElementsBeyondRange:
        return "the element values are beyond what the analysis can represent";
    case ExportRefusal::ResponseBeyondRange:
        return "the response is beyond what the analysis can represent";
    }
    return "";
}

std::string ExactNumber(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

ExportText SpiceSubcircuit(const Network& network, const LadderHeading& heading, std::span<const double> sweep,
                           std::string_view name) {
    if (sweep.empty()) return {"", ExportRefusal::FrequenciesBeyondRange};
    if (const ExportRefusal range = AnalysisRange(network, sweep); range != ExportRefusal::None) return {"", range};
    ExportNumbers number;
    const std::string subcircuit(name);
    const std::string rLow = number(network.SourceOhms);
    const std::string rHigh = number(network.LoadOhms);
    std::ostringstream out;
    out << "* " << DesignSummary(heading, network, number) << "\n";
    out << "* LO: the low-impedance port (" << rLow << " ohm), HI: the high-impedance port (" << rHigh
        << " ohm), 0: ground\n";
    out << "*\n";
    out << "* Test bench: a 1 V AC source behind the low-impedance termination drives the\n";
    out << "* ladder loaded by the high-impedance one. Remove \"" << SpiceBenchPrefix
        << "\" from each of its lines to use it.\n";
    out << "* Transducer gain |S21|^2 = 4 * " << rLow << " / " << rHigh << " * |V(HI) / V(SRC)|^2\n";
    out << SpiceBenchPrefix << "VSRC SRC 0 DC 0 AC 1\n";
    out << SpiceBenchPrefix << "RLOW SRC LO " << rLow << "\n";
    out << SpiceBenchPrefix << "XLADDER LO HI " << subcircuit << "\n";
    out << SpiceBenchPrefix << "RHIGH HI 0 " << rHigh << "\n";
    out << SpiceBenchPrefix << ".AC LIN " << sweep.size() << " " << number(sweep.front() * units::HzPerGhz) << " "
        << number(sweep.back() * units::HzPerGhz) << "\n";
    out << "*\n";
    out << ".SUBCKT " << subcircuit << " LO HI\n";
    out << export_detail::SpiceElementLines(network, {false, "LO", "HI"}, number);
    out << ".ENDS " << subcircuit << "\n";
    return Finish(out.str(), number);
}

std::string SpiceTestBench(std::string_view text) {
    std::string bench;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.substr(0, SpiceBenchPrefix.size()) == SpiceBenchPrefix) {
            bench += line.substr(SpiceBenchPrefix.size());
            bench += "\n";
        }
        start = end + 1;
    }
    return bench;
}

ExportText TouchstoneFile(const Network& network, const LadderHeading& heading, TouchstoneReference reference,
                          std::span<const double> sweep) {
    export_detail::TouchstoneForm form;
    if (const ExportRefusal range = TouchstoneRange(network, reference, sweep, form); range != ExportRefusal::None) {
        return {"", range};
    }
    ExportNumbers number;
    const std::string comments = TouchstoneComments(network, heading, form.Version2, number);
    // The listed ladder has no element of 0: a branch that blocks it is one
    // beyond a double, and the writer refuses it.
    return export_detail::TouchstoneText(network, sweep, form, comments, number);
}

ExportText ElementTableCsv(const Network& network, std::span<const double> elementValues) {
    const std::size_t last = network.Branches.size() + 1;
    // A normalised value for each termination and each branch.
    if (elementValues.size() <= last) return {"", ExportRefusal::ElementsBeyondRange};
    ExportNumbers number;
    std::ostringstream out;
    out << "position,placement,kind,value,unit,normalized\n";
    out << "0,termination,R," << number(network.SourceOhms) << ",ohm," << number(elementValues[0]) << "\n";
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        out << export_detail::ElementRow(i + 1, network.Branches[i], number) << "," << number(elementValues[i + 1])
            << "\n";
    }
    out << last << ",termination,R," << number(network.LoadOhms) << ",ohm," << number(elementValues[last]) << "\n";
    return Finish(out.str(), number);
}

namespace {

constexpr std::string_view ResponseHeader =
    "frequency_ghz,designed_insertion_loss_db,insertion_loss_db,return_loss_low_db,vswr_low,"
    "return_loss_high_db,vswr_high,s21_phase_deg,group_delay_ns,printed_insertion_loss_db,"
    "printed_return_loss_low_db,printed_vswr_low,printed_return_loss_high_db,printed_vswr_high,"
    "printed_s21_phase_deg,printed_group_delay_ns\n";

// An upper bound of a row's text: 16 numbers of at most 24 characters, each
// with its separator.
constexpr std::size_t ResponseRowWidth = 16 * 25;

// The table's rows at frequenciesGHz, appended to text; false where a figure
// came out unbounded (its cell is empty). Each row is made in a buffer of
// its own by the conversions and joins the text whole.
bool AppendResponseRows(std::string& text, const Network& computed, const Network& printed,
                        const DesignedPassband& passband, std::span<const double> frequenciesGHz) {
    bool allFinite = true;
    char row[ResponseRowWidth + 16];
    char* at = row;
    // A figure with no finite value is an empty cell, and is told.
    auto cell = [&](double value) {
        if (!std::isfinite(value)) {
            allFinite = false;
            return;
        }
        const auto [end, ec] = std::to_chars(at, row + sizeof row, value);
        if (ec != std::errc{}) {
            *at++ = '0';
            return;
        }
        at = end;
    };
    auto put = [&](std::string_view separators) {
        for (char c : separators) *at++ = c;
    };
    for (double f : frequenciesGHz) {
        at = row;
        cell(f);
        put(",");
        cell(10 * std::log10(1 + DesignedLossFunction(passband, f)));
        for (const Network* network : {&computed, &printed}) {
            const NetworkResponse r = AnalyseNetwork(*network, f);
            if (r.Blocked) {
                // Nothing passes: loss and VSWR unbounded, phase and delay
                // undefined, both ports reflect everything.
                put(",,");
                cell(r.ReturnLossLowDb);
                put(",,");
                cell(r.ReturnLossHighDb);
                put(",,,");
                continue;
            }
            for (double x : {r.InsertionLossDb, r.ReturnLossLowDb, r.VswrLow, r.ReturnLossHighDb, r.VswrHigh,
                             r.PhaseS21Deg, r.GroupDelayNs}) {
                put(",");
                cell(x);
            }
        }
        put("\n");
        text.append(row, at);
    }
    return allFinite;
}

// The range of a response export: the terminations first, whose product
// scales every figure. The printed ladder may hold an element of 0 on
// purpose: the computed one stands for both in the range of the element values.
ExportRefusal ResponseRange(const Network& computed, std::span<const double> sweep) {
    for (const ExportRefusal range : {TerminationRange(computed), AnalysisRange(computed, sweep)}) {
        if (range != ExportRefusal::None) return range;
    }
    return ExportRefusal::None;
}

// The response export a piece at a time: the header, then the rows of a
// block of frequencies per piece; given up at a figure that is not finite.
// A long sweep on a machine of several cores has its rows made by several
// threads, each a run of a block's rows in a buffer of its own, the runs
// written in order; and a block is made while the one before it is written.
// Every row is the text it is made alone, so the file is the same.
class ResponsePieces : public PieceMaker {
public:
    ResponsePieces(const Network& computed, const DesignedPassband& passband, std::span<const double> sweep)
        : computed_(computed), printed_(PrintedNetwork(computed)), passband_(passband), sweep_(sweep),
          threads_(std::min(MostThreads, WorkerThreads(0, sweep.size() / RowsPerThread))) {}

    PieceStep Next(std::string& piece) override {
        if (!started_) {
            started_ = true;
            piece += ResponseHeader;
            return sweep_.empty() ? PieceStep::Last : PieceStep::More;
        }
        if (threads_ > 1) return NextBlock(piece);
        const std::size_t count = std::min(export_detail::RowsPerPiece, sweep_.size() - next_);
        piece.reserve(count * ResponseRowWidth);
        if (!AppendResponseRows(piece, computed_, printed_, passband_, sweep_.subspan(next_, count))) {
            return PieceStep::Abandon;
        }
        next_ += count;
        return next_ < sweep_.size() ? PieceStep::More : PieceStep::Last;
    }

private:
    // The rows of a thread's run, the least for a thread of its own; the
    // most threads; the rows of a block, a few megabytes of text.
    static constexpr std::size_t RowsPerThread = 2048;
    static constexpr unsigned MostThreads = 8;
    static constexpr std::size_t RowsPerBlock = RowsPerThread * MostThreads;

    // A block's rows: the text of each thread's run, in order, each a piece.
    struct Block {
        std::vector<std::string> Runs;
        std::size_t Rows = 0;
        bool AllFinite = true;
    };

    PieceStep NextBlock(std::string& piece) {
        if (run_ == block_.Runs.size()) {
            if (!ahead_.valid()) ahead_ = MakeAhead(next_);
            block_ = ahead_.get();
            run_ = 0;
            if (!block_.AllFinite) return PieceStep::Abandon;
            next_ += block_.Rows;
            if (next_ < sweep_.size()) ahead_ = MakeAhead(next_);
        }
        piece.swap(block_.Runs[run_++]);
        return next_ < sweep_.size() || run_ < block_.Runs.size() ? PieceStep::More : PieceStep::Last;
    }

    // The block of rows from `from`, made by the threads while the caller goes on.
    std::future<Block> MakeAhead(std::size_t from) {
        auto make = [this, from] {
            Block block;
            block.Rows = std::min(RowsPerBlock, sweep_.size() - from);
            const std::size_t runs = std::min<std::size_t>(threads_, (block.Rows + RowsPerThread - 1) / RowsPerThread);
            const std::size_t perRun = (block.Rows + runs - 1) / runs;
            block.Runs.resize(runs);
            std::vector<char> finite(runs, 1);
            // What a run throws (no memory for its text) reaches the writer
            // as it would from a run made there.
            std::vector<std::exception_ptr> failures(runs);
            auto makeRun = [&](std::size_t r) {
                try {
                    const std::size_t start = from + r * perRun;
                    const std::size_t count = std::min(perRun, from + block.Rows - start);
                    block.Runs[r].reserve(count * ResponseRowWidth);
                    finite[r] = AppendResponseRows(block.Runs[r], computed_, printed_, passband_,
                                                   sweep_.subspan(start, count));
                } catch (...) {
                    failures[r] = std::current_exception();
                }
            };
            std::vector<std::thread> workers;
            workers.reserve(runs);
            for (std::size_t r = 1; r < runs; ++r) {
                // A thread the system does not start makes its run here.
                try {
                    workers.emplace_back(makeRun, r);
                } catch (const std::system_error&) {
                    makeRun(r);
                }
            }
            makeRun(0);
            for (std::thread& w : workers) w.join();
            for (const std::exception_ptr& failure : failures) {
                if (failure) std::rethrow_exception(failure);
            }
            for (char f : finite) block.AllFinite = block.AllFinite && f != 0;
            return block;
        };
        // Without a thread of its own, the block is made when it is asked for.
        try {
            return std::async(std::launch::async, make);
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, make);
        }
    }

    const Network& computed_;
    Network printed_;
    const DesignedPassband& passband_;
    std::span<const double> sweep_;
    unsigned threads_;
    std::size_t next_ = 0;  // the first row not yet made, or being made ahead
    bool started_ = false;
    Block block_;           // the block being written, a run at a time
    std::size_t run_ = 0;
    // The block being made; last, so that it is waited for before the rest goes.
    std::future<Block> ahead_;
};

}  // namespace

ResponseTable ResponseTableAt(const Network& computed, const DesignedPassband& passband,
                              std::span<const double> frequenciesGHz) {
    std::string text;
    text.reserve(ResponseHeader.size() + frequenciesGHz.size() * ResponseRowWidth);
    text += ResponseHeader;
    const bool allFinite =
        AppendResponseRows(text, computed, PrintedNetwork(computed), passband, frequenciesGHz);
    return {std::move(text), allFinite};
}

ExportText ResponseCsv(const Network& computed, const DesignedPassband& passband,
                       std::span<const double> sweep) {
    if (const ExportRefusal range = ResponseRange(computed, sweep); range != ExportRefusal::None) return {"", range};
    ResponseTable table = ResponseTableAt(computed, passband, sweep);
    if (!table.AllFinite) return {"", ExportRefusal::ResponseBeyondRange};
    return {std::move(table.Text), ExportRefusal::None};
}

ExportText MakeExport(ExportFormat format, const DesignedLadder& d) {
    switch (format) {
    case ExportFormat::SpiceNetlist: return SpiceSubcircuit(d.Ladder, d.Heading, d.SweepGHz);
    case ExportFormat::Touchstone:
        return TouchstoneFile(d.Ladder, d.Heading, TouchstoneReference::Terminations, d.SweepGHz);
    case ExportFormat::Touchstone50Ohm:
        return TouchstoneFile(d.Ladder, d.Heading, TouchstoneReference::FiftyOhm, d.SweepGHz);
    case ExportFormat::ElementTable: return ElementTableCsv(d.Ladder, d.NormalisedValues);
    case ExportFormat::Response: return ResponseCsv(d.Ladder, d.Passband, d.SweepGHz);
    }
    return {};
}

WholeFileResult WriteExportFile(const std::filesystem::path& file, std::string_view text) {
    return WriteWholeFile(file, text, Durability::Synchronised);
}

ExportWriting WriteExport(ExportFormat format, const DesignedLadder& d, const std::filesystem::path& file) {
    // What refuses an export before a row of it is made refuses it before the file is touched.
    auto written = [](const WholeFileResult& result) -> ExportWriting {
        if (result.Fault == WholeFileFault::Abandoned) return {ExportRefusal::ResponseBeyondRange, {}};
        return {ExportRefusal::None, result};
    };
    switch (format) {
    case ExportFormat::Response: {
        if (const ExportRefusal range = ResponseRange(d.Ladder, d.SweepGHz); range != ExportRefusal::None) {
            return {range, {}};
        }
        ResponsePieces pieces(d.Ladder, d.Passband, d.SweepGHz);
        return written(WriteWholeFileInPieces(file, pieces, Durability::Synchronised));
    }
    case ExportFormat::Touchstone:
    case ExportFormat::Touchstone50Ohm: {
        const TouchstoneReference reference =
            format == ExportFormat::Touchstone ? TouchstoneReference::Terminations : TouchstoneReference::FiftyOhm;
        export_detail::TouchstoneForm form;
        if (const ExportRefusal range = TouchstoneRange(d.Ladder, reference, d.SweepGHz, form);
            range != ExportRefusal::None) {
            return {range, {}};
        }
        ExportNumbers number;
        const std::string comments = TouchstoneComments(d.Ladder, d.Heading, form.Version2, number);
        export_detail::TouchstonePieces pieces(d.Ladder, d.SweepGHz, form, comments, number);
        return written(WriteWholeFileInPieces(file, pieces, Durability::Synchronised));
    }
    case ExportFormat::SpiceNetlist:
    case ExportFormat::ElementTable: break;
    }
    const ExportText text = MakeExport(format, d);
    if (text.Refused()) return {text.Refusal, {}};
    return {ExportRefusal::None, WriteExportFile(file, text.Text)};
}

}  // namespace zembro
