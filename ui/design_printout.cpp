#include "ui/design_printout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "ui/schematic_view.h"

namespace zembro::ui {

namespace {

constexpr double ChartSharpness = 4;

QString Typed(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString LoadWords(LoadType load) {
    switch (load) {
    case LoadType::SRL: return "a series R-L load, L";
    case LoadType::SRC: return "a series R-C load, C";
    case LoadType::PRL: return "a shunt R-L load, L";
    case LoadType::PRC: return "a shunt R-C load, C";
    }
    return {};
}

// The page's lettering, in points so that it keeps its size on any printer.
QFont PageFont(double points, bool bold = false) {
    QFont font("Arial");
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont ReportFont() {
    QFont font("Liberation Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(8.5);
    return font;
}

// A page being filled from the top: its heading drawn, the room left below.
class Pages {
public:
    Pages(QPrinter& printer, QPainter& painter, const DesignPrintout& printout)
        : printer_(printer), painter_(painter), printout_(printout) {
        page_ = printer.pageLayout().paintRectPixels(printer.resolution());
        page_.moveTo(0, 0);
    }

    bool Start() {
        if (number_ > 0 && !printer_.newPage()) return false;
        ++number_;
        y_ = 0;
        painter_.setPen(Qt::black);
        // The heading with the date beside it, the files under them, a rule.
        const QFont heading = PageFont(13, true);
        const double height = QFontMetricsF(heading, &printer_).lineSpacing();
        painter_.setFont(heading);
        painter_.drawText(QRectF(0, y_, page_.width(), height), Qt::AlignLeft | Qt::AlignVCenter, printout_.Heading);
        painter_.setFont(PageFont(9));
        painter_.drawText(QRectF(0, y_, page_.width(), height), Qt::AlignRight | Qt::AlignVCenter, printout_.Date);
        y_ += height;
        for (const QString& file : printout_.Files) Line(file, PageFont(8.5));
        y_ += Gap();
        painter_.drawLine(QPointF(0, y_), QPointF(page_.width(), y_));
        y_ += Gap();
        const QFont footer = PageFont(8);
        const double footerHeight = QFontMetricsF(footer, &printer_).height();
        painter_.setFont(footer);
        painter_.drawText(QRectF(0, page_.height() - footerHeight, page_.width(), footerHeight),
                          Qt::AlignRight | Qt::AlignVCenter, QString("Page %1").arg(number_));
        bottom_ = page_.height() - 1.5 * footerHeight;
        return true;
    }

    void Line(const QString& text, const QFont& font) {
        const double height = QFontMetricsF(font, &printer_).lineSpacing();
        painter_.setFont(font);
        painter_.setPen(Qt::black);
        painter_.drawText(QRectF(0, y_, page_.width(), height), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += height;
    }

    // Room for height on this page, on a new one where it has not.
    bool Need(double height) {
        if (y_ + height <= bottom_) return true;
        return Start();
    }

    double Gap() const { return printer_.resolution() / 12.0; }
    double Width() const { return page_.width(); }
    double Left() const { return bottom_ - y_; }
    double& Y() { return y_; }

private:
    QPrinter& printer_;
    QPainter& painter_;
    const DesignPrintout& printout_;
    QRectF page_;
    double y_ = 0;
    double bottom_ = 0;
    int number_ = 0;
};

}  // namespace

QStringList DesignDataLines(const DesignSnapshot& design) {
    if (!design.Present) return {"No design has been calculated in this session."};
    const DesignRequest& r = design.Request;
    QStringList lines;
    lines << QString("Band F1 = %1 GHz to F2 = %2 GHz; high Z port %3 ohm, low Z port %4 ohm")
                 .arg(Typed(r.LowerFreqText), Typed(r.UpperFreqText), Typed(r.HighZText), Typed(r.LowZText));
    lines << QString("Order N = %1, %2 family")
                 .arg(r.Order)
                 .arg(r.Topology == Topology::QuasiLowpass ? "quasi-lowpass" : "quasi-highpass");
    switch (DecideMode(r)) {
    case DesignMode::NoAbsorption: lines << "No absorption"; break;
    case DesignMode::AutomaticAbsorption:
        lines << QString("Automatic absorption of %1 = %2 %3")
                     .arg(LoadWords(r.LoadType), Typed(r.LoadElementText), IsInductiveLoad(r.LoadType) ? "nH" : "pF");
        break;
    case DesignMode::ManualPlacement: {
        QStringList sides;
        for (int k = 1; k <= r.Order / 2 && k <= MaximumHalfOrder; ++k) {
            sides << QString("%1 %2").arg(k).arg(r.ZeroRight[static_cast<std::size_t>(k)] ? "right" : "left");
        }
        lines << QString("Manual zero placement, offset %1 %2; zero pairs %3")
                     .arg(Typed(r.OffsetText), r.OffsetUnit == OffsetUnit::Vswr ? "(VSWR)" : "dB", sides.join(", "));
        break;
    }
    }
    const QString status = Typed(design.Result.Status).trimmed();
    if (!status.isEmpty()) lines << "Outcome: " + status;
    return lines;
}

QStringList ReportTextLines(const std::string& text) {
    QString all = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    all.replace("\r\n", "\n");
    if (all.endsWith('\n')) all.chop(1);
    return all.isEmpty() ? QStringList{} : all.split('\n');
}

bool PrintDesignPrintout(QPrinter& printer, const DesignPrintout& printout) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    Pages pages(printer, painter, printout);
    if (!pages.Start()) return false;

    const auto subheading = [&](const QString& text) {
        const QFont font = PageFont(10.5, true);
        if (!pages.Need(2 * QFontMetricsF(font, &printer).lineSpacing())) return false;
        pages.Line(text, font);
        return true;
    };

    // The design's inputs and its schematic.
    if (!subheading("Design")) return false;
    for (const QString& line : printout.DesignData) pages.Line(line, PageFont(9));
    pages.Y() += pages.Gap();
    if (!printout.Network.Elements.empty()) {
        const QSizeF natural = SchematicNaturalSize(printout.Network);
        // As wide as the page, its lettering no larger than the text's.
        const double scale = std::min(pages.Width() / natural.width(), printer.resolution() / 72.0 * 1.1);
        const double height = natural.height() * scale;
        if (!pages.Need(height)) return false;
        PaintSchematic(painter, printout.Network, QRectF(0, pages.Y(), natural.width() * scale, height), scale);
        pages.Y() += height + pages.Gap();
    }

    // The report, line for line, blanks and empty lines kept.
    if (!printout.ReportLines.isEmpty()) {
        if (!subheading("Report")) return false;
        const QFont font = ReportFont();
        const double line = QFontMetricsF(font, &printer).lineSpacing();
        for (const QString& text : printout.ReportLines) {
            if (!pages.Need(line)) return false;
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, pages.Y(), pages.Width(), line), Qt::AlignLeft | Qt::AlignVCenter, text);
            pages.Y() += line;
        }
    }

    // The response plots on a page of their own, each as the screen shows
    // it (800 by 480 pixels), drawn at four times that for the paper and
    // scaled to the page's width; a chart that asks for it (the Smith chart)
    // on a page of its own after them. (Drawn on the page itself, the charts'
    // lettering would take the printer's resolution and its scale twice.)
    const double captionHeight = QFontMetricsF(PageFont(9, true), &printer).lineSpacing();
    for (std::size_t first = 0; first < printout.Charts.size();) {
        // The charts of this page: up to the next that wants a page of its own.
        std::size_t last = first + 1;
        while (last < printout.Charts.size() && !printout.Charts[last].OwnPage) ++last;
        if (!pages.Start()) return false;
        if (first == 0 && !subheading("Response")) return false;
        double widest = 0, tall = 0;
        for (std::size_t k = first; k < last; ++k) {
            widest = std::max(widest, double(printout.Charts[k].Screen.width()));
            tall += printout.Charts[k].Screen.height();
        }
        const double room = pages.Left() - double(last - first) * (captionHeight + pages.Gap());
        const double scale = std::min(pages.Width() / widest, room / tall);
        for (std::size_t k = first; k < last; ++k) {
            const PrintedChart& chart = printout.Charts[k];
            const QSize screen = chart.Screen;
            if (!pages.Need(captionHeight + screen.height() * scale)) return false;
            pages.Line(chart.Caption, PageFont(9, true));
            painter.drawImage(QRectF(0, pages.Y(), screen.width() * scale, screen.height() * scale),
                              chart.Draw(screen, ChartSharpness));
            pages.Y() += screen.height() * scale + pages.Gap();
        }
        first = last;
    }
    return painter.end();
}

}  // namespace zembro::ui
