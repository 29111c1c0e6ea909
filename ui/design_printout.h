#pragma once

#include <QImage>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ui/design_snapshot.h"
#include "ui/schematic.h"

namespace zembro::ui {

// A chart of the printout: its caption, and its picture as the screen
// shows it at size, drawn scale times as fine.
struct PrintedChart {
    QString Caption;
    std::function<QImage(QSize size, double scale)> Draw;
    QSize Screen{800, 480};  // the size on screen it is drawn at, pixels
    bool OwnPage = false;    // on a page of its own, after the charts before it
};

// What a printed design holds: a heading with the date and the files on
// every page, the design's inputs, its schematic, the report's text and the
// response plots.
struct DesignPrintout {
    QString Heading;
    QString Date;
    QStringList Files;       // "Design file: ...", "Report file: ..."
    QStringList DesignData;  // the inputs as the design read them
    Schematic Network;
    QStringList ReportLines;  // the report as its lines, blanks kept
    std::vector<PrintedChart> Charts;
};

// The inputs of the last design in words, a line each: the band, the
// terminations, the order and family, the mode with its load or offset.
QStringList DesignDataLines(const DesignSnapshot& design);

// The lines of a report's text: CR LF or LF ends a line, the last line's
// end is no further line.
QStringList ReportTextLines(const std::string& text);

// Draws the printout on the printer, page after page: the heading, the
// design's inputs and schematic and the report's lines on the first (the
// report going on to further pages where it is long), the charts on a page
// of their own. False when the printer takes no painter or a page.
bool PrintDesignPrintout(QPrinter& printer, const DesignPrintout& printout);

}  // namespace zembro::ui
