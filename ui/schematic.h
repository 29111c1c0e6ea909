#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "analysis/build/tuning.h"
#include "analysis/measured/measured_match.h"
#include "core/network.h"
#include "ui/design_build.h"
#include "ui/design_snapshot.h"

namespace zembro::ui {

// What a schematic of a ladder shows, drawn left to right from the source to
// the load. Each element keeps the value its text shows, so that a drawing
// can be checked against the network it came from.
struct SchematicElement {
    BranchPlacement Placement = BranchPlacement::Series;
    char Kind = 'L';     // 'L' an inductor, 'C' a capacitor
    double Value = 0;    // nH or pF, as the first line shows it
    QString Designator;  // "L1", "C2": its position as the window's table counts it
    QStringList Lines;   // its value with the unit first ("1.2345 nH"), then what else is known of the part
};

// An end of the ladder: a resistance, or a measured load that only its data
// describe.
struct SchematicTermination {
    double Ohms = 0;   // ohm; unused for a measured load
    bool Measured = false;
    QString Caption;   // under the rail: "Source", "Load", "Low Z port"
    QString Name;      // a measured load's: its file, or "typed R-L-C"
};

struct Schematic {
    QString Title;
    SchematicTermination Source;  // on the left, drawn as a generator behind its resistance
    std::vector<SchematicElement> Elements;  // from the source to the load
    SchematicTermination Load;    // on the right
    // The last this many elements are the load's own reactance: with the
    // load's termination they stand in a dashed box labelled LoadCaption.
    int LoadOwnElements = 0;
    QStringList LoadCaption;
    // Without a network: what to say in its place.
    QString Absent;

    bool Empty() const { return Elements.empty() && !Absent.isEmpty(); }
};

// An element value in the digits of the design's listing ("#0.####", with
// no bare point: "12 nH", "0.5 pF"), its unit after it.
QString ListedValueText(double value, char kind);
// A value to five significant digits, as the Load and Build windows' tables print it.
QString TableValueText(double value, char kind);
// A termination's resistance as the schematic writes it: "12.5 Ω".
QString ResistanceText(double ohms);

// The listed ladder of the last design, numbered as the listing runs (from
// the low-impedance end). For an automatic absorption the source is the
// other termination and the end element on the load's side stands with the
// load's termination in the load's dashed box.
Schematic DesignSchematic(const DesignSnapshot& design);

// A measured or typed load's network to build: from the source to the load's
// terminals, its elements numbered from the load as the Load window's table
// counts them, the load named loadName.
Schematic MatchSchematic(const zembro::Network& network, double sourceOhms, const QString& loadName,
                         const QString& title);

// The parts to buy for the design: the Build window's network, each element
// at the value the run builds with its series (or as computed before a run,
// or where its kind has no series), numbered as the element table counts
// them; the load as the design has it, its own reactance in its box.
Schematic BuildSchematic(const DesignSnapshot& design, const DesignBuild* build);

// The network the design hands on, as the windows show it: a measured
// load's network to build against the load (MatchSchematic), else the
// listed ladder (DesignSchematic).
Schematic ShownNetworkSchematic(const DesignSnapshot& design);

// The shown network with its elements as tuned (values: one per branch from
// port 1 of the subject's network): each tuned element's value to the six
// digits its tuning box shows and its change from the design.
Schematic TunedSchematic(const DesignSnapshot& design, const TuningSubject& subject, const std::vector<double>& values);

// True when every number the schematic draws is finite: a drawing of it
// holds only finite numbers.
bool SchematicIsFinite(const Schematic& schematic);

// Every text the schematic draws, in the order drawn.
QStringList SchematicTexts(const Schematic& schematic);

}  // namespace zembro::ui
