#include "ui/schematic.h"

#include <cmath>

#include "analysis/build/standard_values.h"
#include "analysis/measured/load_fit.h"
#include "report/format_pattern.h"

namespace zembro::ui {

namespace {

QString LoadCaption(LoadType load) {
    switch (load) {
    case LoadType::SRL: return "series R-L";
    case LoadType::SRC: return "series R-C";
    case LoadType::PRL: return "shunt R-L";
    case LoadType::PRC: return "shunt R-C";
    }
    return {};
}

QString Band(const DesignState& state) {
    return QString("%1 to %2 GHz")
        .arg(QString::number(state.LowerFreqMHz / 1000, 'g', 6), QString::number(state.UpperFreqMHz / 1000, 'g', 6));
}

SchematicElement Element(const Branch& b, int position, const QString& value) {
    return {b.Placement, b.Kind, b.Value, QString("%1%2").arg(QChar(b.Kind)).arg(position), {value}};
}

SchematicTermination Resistance(double ohms, const QString& caption) { return {ohms, false, caption, {}}; }

}  // namespace

QString ListedValueText(double value, char kind) {
    QString digits = QString::fromStdString(FormatPattern(value, ElementValuePattern));
    // The listing's bare point ("12.") is its own convention; drawn, 12 reads as 12.
    if (digits.endsWith('.')) digits.chop(1);
    return digits + " " + ValueUnit(kind);
}

QString TableValueText(double value, char kind) { return QString::number(value, 'g', 5) + " " + ValueUnit(kind); }

QString ResistanceText(double ohms) { return QString::number(ohms, 'g', 6) + QString::fromUtf8(" \u03A9"); }

Schematic DesignSchematic(const DesignSnapshot& design) {
    Schematic s;
    if (!design.Listed()) {
        s.Absent = design.Present ? "The last design stopped: no ladder to draw."
                                  : "Calculate a design to see its schematic.";
        return s;
    }
    const Network& ladder = design.Result.Ladder;
    const DesignState& state = design.State;
    s.Title = QString("%1 ladder, N = %2, %3")
                  .arg(design.Request.Topology == Topology::QuasiLowpass ? "Quasi-lowpass" : "Quasi-highpass")
                  .arg(ladder.Branches.size())
                  .arg(Band(state));
    std::vector<SchematicElement> listed;
    for (std::size_t i = 0; i < ladder.Branches.size(); ++i) {
        const Branch& b = ladder.Branches[i];
        listed.push_back(Element(b, static_cast<int>(i + 1), ListedValueText(b.Value, b.Kind)));
    }
    const std::optional<AbsorbedLoad> absorbed = AbsorbedLoadOf(design.Request, state);
    if (!absorbed || design.Result.Mode != DesignMode::AutomaticAbsorption) {
        // Port 1, the low-impedance end, drives the ladder as the response is analysed.
        s.Source = Resistance(ladder.SourceOhms, "Low Z port");
        s.Load = Resistance(ladder.LoadOhms, "High Z port");
        s.Elements = std::move(listed);
        return s;
    }
    // The absorbed load is the termination with its reactance: a series load
    // at the low-impedance end, a shunt load across the high one. The other
    // termination is the source.
    const bool series = IsSeriesLoad(absorbed->Load);
    if (series) {
        s.Source = Resistance(ladder.LoadOhms, "Source");
        s.Load = Resistance(ladder.SourceOhms, "");
        s.Elements.assign(listed.rbegin(), listed.rend());
    } else {
        s.Source = Resistance(ladder.SourceOhms, "Source");
        s.Load = Resistance(ladder.LoadOhms, "");
        s.Elements = std::move(listed);
    }
    s.LoadOwnElements = s.Elements.empty() ? 0 : 1;
    s.LoadCaption = {"Load: " + LoadCaption(absorbed->Load)};
    // Where the ladder's end element is not the load's own reactance alone,
    // the box says what the load brings.
    const std::optional<zembro::BuiltNetwork> built = NetworkToBuild(ladder, absorbed);
    if (built && built->EndElement != EndElementFate::Absorbed) {
        const char kind = IsInductiveLoad(absorbed->Load) ? 'L' : 'C';
        s.LoadCaption << QString("its own %1: %2").arg(QChar(kind)).arg(TableValueText(absorbed->OwnValue, kind));
    }
    return s;
}

Schematic MatchSchematic(const Network& network, double sourceOhms, const QString& loadName, const QString& title) {
    Schematic s;
    s.Title = title;
    s.Source = Resistance(sourceOhms, "Source");
    const std::size_t n = network.Branches.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Branch& b = network.Branches[i];
        s.Elements.push_back(Element(b, static_cast<int>(n - i), TableValueText(b.Value, b.Kind)));
    }
    s.Load = {0, true, "Load", loadName};
    if (n == 0) s.Absent = "No network to draw.";
    return s;
}

Schematic BuildSchematic(const DesignSnapshot& design, const DesignBuild* build) {
    Schematic s;
    if (!design.Listed()) {
        s.Absent = design.Present ? "The last design stopped: there is nothing to build."
                                  : "No design to build: calculate one in the main window.";
        return s;
    }
    const BuildSubject subject = SnapshotBuildSubject(design);
    const Network& ladder = build ? build->Built : subject.Ladder;
    const std::size_t n = ladder.Branches.size();
    const bool fromLoad = subject.Counting == CountedFrom::Load;
    s.Title = build ? QString("Parts to buy, %1").arg(Band(design.State))
                    : QString("Network to build, %1 (Run chooses the parts)").arg(Band(design.State));
    s.Source = Resistance(ladder.SourceOhms, fromLoad ? "Source" : "Low Z port");
    for (std::size_t i = 0; i < n; ++i) {
        // The element table counts from the load where the network is built against it.
        const std::size_t position = fromLoad ? n - i : i + 1;
        const Branch& b = ladder.Branches[i];
        SchematicElement e = Element(b, static_cast<int>(position), TableValueText(b.Value, b.Kind));
        if (build && position >= 1 && position <= build->Analysis.Elements.size()) {
            const BuiltElement& part = build->Analysis.Elements[position - 1];
            if (part.Series) {
                const std::string_view name = SeriesName(*part.Series);
                e.Lines << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                               (part.Chosen ? " best fit" : "");
            } else {
                e.Lines << "as computed";
            }
        }
        s.Elements.push_back(std::move(e));
    }
    if (const MeasuredDesign* m = design.Measured.get(); m && MeasuredNetworkToBuild(design)) {
        const QString name = m->LoadFile.empty() ? QString("typed load")
                                                 : QString::fromStdString(m->LoadFile.filename().string());
        s.Load = {0, true, "Load", name};
        return s;
    }
    const std::optional<AbsorbedLoad> absorbed = AbsorbedLoadOf(design.Request, design.State);
    if (fromLoad && absorbed) {
        // The load with its own reactance, which is bought with the load and not built.
        const Network& listed = design.Result.Ladder;
        const bool series = IsSeriesLoad(absorbed->Load);
        const char kind = IsInductiveLoad(absorbed->Load) ? 'L' : 'C';
        const Branch own{series ? BranchPlacement::Series : BranchPlacement::Shunt, kind, absorbed->OwnValue};
        SchematicElement e{own.Placement, kind, own.Value, "", {TableValueText(own.Value, kind), "the load's"}};
        s.Elements.push_back(std::move(e));
        s.LoadOwnElements = 1;
        s.Load = Resistance(series ? listed.SourceOhms : listed.LoadOhms, "");
        s.LoadCaption = {"Load: " + LoadCaption(absorbed->Load)};
        return s;
    }
    s.Load = Resistance(ladder.LoadOhms, "High Z port");
    return s;
}

Schematic ShownNetworkSchematic(const DesignSnapshot& design) {
    const MatchedNetwork* built =
        design.SearchedOnly() ? NetworkToExport(design.Measured->Match) : MeasuredNetworkToBuild(design);
    if (!built) return DesignSchematic(design);
    const MeasuredDesign& m = *design.Measured;
    const QString load =
        m.LoadFile.empty() ? QString("typed load") : QString::fromStdString(m.LoadFile.filename().string());
    return MatchSchematic(built->Network, m.SourceOhms, load,
                          design.SearchedOnly() ? QString("The route search's network on the measured load")
                                                : QString("Network to build on the measured load, %1").arg(Band(design.State)));
}

Schematic TunedSchematic(const DesignSnapshot& design, const TuningSubject& subject, const std::vector<double>& values) {
    // The subject's own drawing: the measured load's network, the absorbed
    // load's network to build, or the ladder between its terminations.
    Schematic s = subject.Measured()   ? ShownNetworkSchematic(design)
                  : subject.Absorbed ? BuildSchematic(design, nullptr)
                                     : DesignSchematic(design);
    const std::size_t n = subject.Designed.Branches.size();
    if (values.size() != n) return s;
    bool tuned = false;
    for (SchematicElement& e : s.Elements) {
        // The designator's number is the element's position as the subject counts them.
        bool numbered = false;
        const int position = e.Designator.mid(1).toInt(&numbered);
        if (!numbered || position < 1 || std::size_t(position) > n) continue;
        const std::size_t branch = BranchOfPosition(subject, std::size_t(position));
        const Branch& designed = subject.Designed.Branches[branch];
        const double value = values[branch];
        if (designed.Kind != e.Kind || value == designed.Value) continue;
        tuned = true;
        e.Value = value;
        const double change = 100 * (value / designed.Value - 1);
        e.Lines = QStringList{QString::number(value, 'g', 6) + " " + ValueUnit(e.Kind),
                              QString("tuned %1%2 %").arg(change > 0 ? "+" : "").arg(change, 0, 'f', 2)};
    }
    if (tuned) s.Title += ", as tuned";
    return s;
}

bool SchematicIsFinite(const Schematic& s) {
    for (const SchematicTermination* t : {&s.Source, &s.Load}) {
        if (!t->Measured && !std::isfinite(t->Ohms)) return false;
    }
    for (const SchematicElement& e : s.Elements) {
        if (!std::isfinite(e.Value)) return false;
    }
    return true;
}

QStringList SchematicTexts(const Schematic& s) {
    QStringList texts;
    if (!s.Title.isEmpty()) texts << s.Title;
    if (s.Elements.empty() && !s.Absent.isEmpty()) return texts << s.Absent;
    texts << ResistanceText(s.Source.Ohms);
    if (!s.Source.Caption.isEmpty()) texts << s.Source.Caption;
    for (const SchematicElement& e : s.Elements) {
        if (!e.Designator.isEmpty()) texts << e.Designator;
        texts << e.Lines;
    }
    texts << (s.Load.Measured ? s.Load.Name : ResistanceText(s.Load.Ohms));
    if (!s.Load.Caption.isEmpty()) texts << s.Load.Caption;
    if (s.LoadOwnElements > 0) texts << s.LoadCaption;
    return texts;
}

}  // namespace zembro::ui
