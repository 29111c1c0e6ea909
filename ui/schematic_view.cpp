#include "ui/schematic_view.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QPainterPath>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/network/exports.h"
#include "io/whole_file.h"
#include "report/design_report.h"
#include "ui/design_exporter.h"
#include "ui/file_dialogs.h"

namespace zembro::ui {

namespace {

// The drawing's measures, in pixels of its 12-pixel lettering.
constexpr double Margin = 12;
constexpr double SymbolHalf = 22;  // half the length of an element between its leads' ends
constexpr double SourceRadius = 13;
constexpr double LeastRailGap = 96;
constexpr double LabelGap = 12;       // from a resistance's symbol to its text
constexpr double ShuntLabelGap = 16;  // from a shunt element's axis to its text, clear of its plates

const QColor WireColour(25, 25, 25);
const QColor TextColour(0, 0, 0);
const QColor NoteColour(95, 95, 95);
const QColor LoadColour(160, 70, 0);  // the load's own: its reactance and its box
const QColor TitleColour(0, 0, 140);

QFont Lettering(bool bold = false) {
    QFont font("Arial");
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

// Where each part of the schematic goes: x of each element's centre, the
// rails, and the extent of everything.
struct Arrangement {
    double Width = 0, Height = 0;
    double TitleBaseline = 0;
    double TopY = 0, BottomY = 0;
    double SourceX = 0;      // the generator's centre
    double SourceResistorX = 0;
    double Port1X = 0, Port2X = 0;
    std::vector<double> ElementX;  // centre of each element
    double LoadX = 0;
    double LineHeight = 14;
    double Ascent = 11;
    QRectF LoadBox;  // the load's own, where it has any
    int SeriesLines = 1;
};

QStringList LabelOf(const SchematicElement& e) {
    QStringList lines;
    if (!e.Designator.isEmpty()) lines << e.Designator;
    return lines << e.Lines;
}

double WidestOf(const QStringList& lines, const QFontMetricsF& plain, const QFontMetricsF& bold) {
    double widest = 0;
    for (const QString& line : lines) widest = std::max({widest, plain.horizontalAdvance(line), bold.horizontalAdvance(line)});
    return widest;
}

Arrangement Arrange(const Schematic& s) {
    const QFontMetricsF plain(Lettering()), bold(Lettering(true));
    Arrangement a;
    a.LineHeight = std::ceil(plain.lineSpacing());
    a.Ascent = plain.ascent();
    const double lh = a.LineHeight;
    const bool box = s.LoadOwnElements > 0;

    // The heights: the title, the series elements' texts above the top wire,
    // the shunt elements' beside them between the rails, the captions below.
    int seriesLines = 1;  // the source's resistance
    int shuntLines = 1;   // the load's
    for (const SchematicElement& e : s.Elements) {
        int& most = e.Placement == BranchPlacement::Series ? seriesLines : shuntLines;
        most = std::max(most, static_cast<int>(LabelOf(e).size()));
    }
    a.SeriesLines = seriesLines;
    double y = Margin;
    if (!s.Title.isEmpty()) {
        a.TitleBaseline = y + a.Ascent;
        y += lh + 8;
    }
    if (box) y += 6;
    a.TopY = y + seriesLines * lh + 14;
    a.BottomY = a.TopY + std::max(LeastRailGap, shuntLines * lh + 30);
    int captionLines = (s.Source.Caption.isEmpty() && s.Load.Caption.isEmpty()) ? 0 : 1;
    if (box) captionLines = std::max(captionLines, static_cast<int>(s.LoadCaption.size()));
    a.Height = a.BottomY + 18 + captionLines * lh + (box ? 8 : 0) + Margin;

    // From left to right: the source, the elements, the load.
    const double sourceCaption = plain.horizontalAdvance(s.Source.Caption) / 2;
    a.SourceX = Margin + std::max(SourceRadius + 1, sourceCaption);
    const double resistorLabel = bold.horizontalAdvance(ResistanceText(s.Source.Ohms)) / 2;
    a.SourceResistorX = std::max(a.SourceX + 20 + SymbolHalf, Margin + resistorLabel);
    a.Port1X = a.SourceResistorX + SymbolHalf + 10;
    double x = a.Port1X + 4;
    double shuntTextEnd = 0;
    double loadBoxLeft = 0;
    const std::size_t firstOwn = s.Elements.size() - std::min<std::size_t>(s.Elements.size(), s.LoadOwnElements);
    // Where the load's own elements start, the network's port 2 meets the
    // load: its terminal stands there, just outside the load's box.
    const auto enterLoad = [&] {
        a.Port2X = std::max(x + 6, shuntTextEnd + 8);
        loadBoxLeft = a.Port2X + 7;
        x = loadBoxLeft + 4;
    };
    for (std::size_t i = 0; i < s.Elements.size(); ++i) {
        const SchematicElement& e = s.Elements[i];
        const double text = WidestOf(LabelOf(e), plain, bold);
        if (box && i == firstOwn) enterLoad();
        if (e.Placement == BranchPlacement::Series) {
            const double slot = std::max(2 * SymbolHalf + 4, text) + 12;
            a.ElementX.push_back(x + slot / 2);
            x += slot;
        } else {
            const double cx = std::max(x + 12, shuntTextEnd + 16);  // its plates clear of the text before
            a.ElementX.push_back(cx);
            shuntTextEnd = cx + ShuntLabelGap + text;
            x = cx + 12;
        }
    }
    if (!box) a.Port2X = x + 6;
    const QString loadText = s.Load.Measured ? s.Load.Name : ResistanceText(s.Load.Ohms);
    const double loadCaption = plain.horizontalAdvance(s.Load.Caption) / 2;
    if (box && firstOwn == s.Elements.size()) enterLoad();
    a.LoadX = std::max({x + 16, a.Port2X + 22, shuntTextEnd + 16, a.Port2X + loadCaption});
    double right = std::max(a.LoadX + LabelGap + 4 + bold.horizontalAdvance(loadText), a.LoadX + loadCaption);
    if (box) {
        const double caption = WidestOf(s.LoadCaption, plain, bold);
        right = std::max(right, loadBoxLeft + 8 + caption);
        const double top = a.TopY - seriesLines * lh - 20;
        a.LoadBox = QRectF(QPointF(loadBoxLeft, top), QPointF(right + 8, a.Height - Margin));
        right += 8;
    }
    if (!s.Title.isEmpty()) right = std::max(right, Margin + bold.horizontalAdvance(s.Title));
    a.Width = right + Margin;
    return a;
}

// The symbols, drawn along the x axis about the origin between -SymbolHalf
// and SymbolHalf, leads included: IEC's rectangle for a resistance, four
// turns for an inductor, two plates for a capacitor.
void DrawSymbol(QPainter& p, char kind) {
    if (kind == 'L') {
        QPainterPath coil;
        coil.moveTo(-SymbolHalf, 0);
        coil.lineTo(-20, 0);
        for (int k = 0; k < 4; ++k) coil.arcTo(QRectF(-20 + 10 * k, -5, 10, 10), 180, -180);
        coil.lineTo(SymbolHalf, 0);
        p.drawPath(coil);
    } else if (kind == 'C') {
        p.drawLine(QPointF(-SymbolHalf, 0), QPointF(-3, 0));
        p.drawLine(QPointF(3, 0), QPointF(SymbolHalf, 0));
        QPen plates = p.pen();
        plates.setWidthF(plates.widthF() * 1.6);
        p.save();
        p.setPen(plates);
        p.drawLine(QPointF(-3, -10), QPointF(-3, 10));
        p.drawLine(QPointF(3, -10), QPointF(3, 10));
        p.restore();
    } else {
        p.drawLine(QPointF(-SymbolHalf, 0), QPointF(-14, 0));
        p.drawLine(QPointF(14, 0), QPointF(SymbolHalf, 0));
        p.drawRect(QRectF(-14, -5, 28, 10));
    }
}

// A symbol with its centre at centre, along the wire or across the rails.
void PlaceSymbol(QPainter& p, char kind, QPointF centre, bool across) {
    p.save();
    p.translate(centre);
    if (across) p.rotate(90);
    DrawSymbol(p, kind);
    p.restore();
}

// Lines of text, the first in bold, each centred on x (or starting there).
void DrawLines(QPainter& p, const QStringList& lines, double x, double firstBaseline, double lineHeight, bool centred,
               const QColor& first, const QColor& rest, bool firstBold = true) {
    for (int k = 0; k < lines.size(); ++k) {
        const bool emphasis = k == 0 && firstBold;
        const QFont font = Lettering(emphasis);
        p.setFont(font);
        p.setPen(k == 0 ? first : rest);
        const double width = QFontMetricsF(font).horizontalAdvance(lines[k]);
        p.drawText(QPointF(centred ? x - width / 2 : x, firstBaseline + k * lineHeight), lines[k]);
    }
}

void Terminal(QPainter& p, QPointF at) {
    p.save();
    p.setBrush(Qt::white);
    p.drawEllipse(at, 3, 3);
    p.restore();
}

void Node(QPainter& p, QPointF at) {
    p.save();
    p.setBrush(p.pen().color());
    p.drawEllipse(at, 2.4, 2.4);
    p.restore();
}

void DrawSchematic(QPainter& p, const Schematic& s, const Arrangement& a) {
    const double lh = a.LineHeight;
    const double top = a.TopY, bottom = a.BottomY, middle = (a.TopY + a.BottomY) / 2;
    const QPen wire(WireColour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const std::size_t firstOwn = s.Elements.size() - std::min<std::size_t>(s.Elements.size(), s.LoadOwnElements);

    if (!s.Title.isEmpty()) DrawLines(p, {s.Title}, Margin, a.TitleBaseline, lh, false, TitleColour, TitleColour);

    // The top wire, broken where a series symbol takes its place, and the ground rail.
    std::vector<std::pair<double, double>> gaps = {{a.SourceResistorX - SymbolHalf, a.SourceResistorX + SymbolHalf}};
    for (std::size_t i = 0; i < s.Elements.size(); ++i) {
        if (s.Elements[i].Placement == BranchPlacement::Series) {
            gaps.emplace_back(a.ElementX[i] - SymbolHalf, a.ElementX[i] + SymbolHalf);
        }
    }
    std::sort(gaps.begin(), gaps.end());
    p.setPen(wire);
    p.setBrush(Qt::NoBrush);
    double from = a.SourceX;
    for (const auto& [left, right] : gaps) {
        if (left > from) p.drawLine(QPointF(from, top), QPointF(left, top));
        from = std::max(from, right);
    }
    if (a.LoadX > from) p.drawLine(QPointF(from, top), QPointF(a.LoadX, top));
    p.drawLine(QPointF(a.SourceX, bottom), QPointF(a.LoadX, bottom));

    // The source: a generator behind its resistance.
    p.drawLine(QPointF(a.SourceX, top), QPointF(a.SourceX, middle - SourceRadius));
    p.drawLine(QPointF(a.SourceX, middle + SourceRadius), QPointF(a.SourceX, bottom));
    p.drawEllipse(QPointF(a.SourceX, middle), SourceRadius, SourceRadius);
    QPainterPath wave;
    wave.moveTo(a.SourceX - 8, middle);
    wave.cubicTo(a.SourceX - 4, middle - 9, a.SourceX, middle - 9, a.SourceX, middle);
    wave.cubicTo(a.SourceX, middle + 9, a.SourceX + 4, middle + 9, a.SourceX + 8, middle);
    p.drawPath(wave);
    PlaceSymbol(p, 'R', QPointF(a.SourceResistorX, top), false);
    const double labelBottom = top - 14;  // the baseline of a series text's last line
    DrawLines(p, {ResistanceText(s.Source.Ohms)}, a.SourceResistorX, labelBottom, lh, true, TextColour, NoteColour);
    // Ground, under the source's resistance.
    const double ground = a.SourceResistorX;
    p.drawLine(QPointF(ground, bottom), QPointF(ground, bottom + 5));
    for (int k = 0; k < 3; ++k) {
        const double half = 8 - 3 * k;
        p.drawLine(QPointF(ground - half, bottom + 5 + 3 * k), QPointF(ground + half, bottom + 5 + 3 * k));
    }

    // The elements, the load's own in its colour.
    for (std::size_t i = 0; i < s.Elements.size(); ++i) {
        const SchematicElement& e = s.Elements[i];
        const bool own = i >= firstOwn;
        const QColor ink = own ? LoadColour : TextColour;
        QPen pen = wire;
        pen.setColor(own ? LoadColour : WireColour);
        p.setPen(pen);
        const double x = a.ElementX[i];
        const QStringList label = LabelOf(e);
        if (e.Placement == BranchPlacement::Series) {
            PlaceSymbol(p, e.Kind, QPointF(x, top), false);
            const double first = labelBottom - (label.size() - 1) * lh;
            // The designator in the colour of the notes, the value in bold.
            DrawLines(p, label.mid(0, e.Designator.isEmpty() ? 0 : 1), x, first, lh, true, NoteColour, NoteColour, false);
            const int skip = e.Designator.isEmpty() ? 0 : 1;
            DrawLines(p, label.mid(skip), x, first + skip * lh, lh, true, ink, NoteColour);
        } else {
            p.drawLine(QPointF(x, top), QPointF(x, middle - SymbolHalf));
            p.drawLine(QPointF(x, middle + SymbolHalf), QPointF(x, bottom));
            PlaceSymbol(p, e.Kind, QPointF(x, middle), true);
            p.setPen(pen);
            Node(p, QPointF(x, top));
            Node(p, QPointF(x, bottom));
            const double first = middle - (label.size() * lh) / 2 + a.Ascent;
            const int skip = e.Designator.isEmpty() ? 0 : 1;
            DrawLines(p, label.mid(0, skip), x + ShuntLabelGap, first, lh, false, NoteColour, NoteColour, false);
            DrawLines(p, label.mid(skip), x + ShuntLabelGap, first + skip * lh, lh, false, ink, NoteColour);
        }
    }

    // The load.
    const bool box = s.LoadOwnElements > 0;
    QPen loadPen = wire;
    loadPen.setColor(box ? LoadColour : WireColour);
    p.setPen(loadPen);
    if (s.Load.Measured) {
        p.drawLine(QPointF(a.LoadX, top), QPointF(a.LoadX, middle - 20));
        p.drawLine(QPointF(a.LoadX, middle + 20), QPointF(a.LoadX, bottom));
        p.save();
        p.setBrush(QColor(255, 248, 205));
        p.drawRect(QRectF(a.LoadX - 9, middle - 20, 18, 40));
        p.restore();
    } else {
        p.drawLine(QPointF(a.LoadX, top), QPointF(a.LoadX, middle - SymbolHalf));
        p.drawLine(QPointF(a.LoadX, middle + SymbolHalf), QPointF(a.LoadX, bottom));
        PlaceSymbol(p, 'R', QPointF(a.LoadX, middle), true);
    }
    DrawLines(p, {s.Load.Measured ? s.Load.Name : ResistanceText(s.Load.Ohms)}, a.LoadX + LabelGap + 4, middle + a.Ascent / 2, lh,
              false, box ? LoadColour : TextColour, NoteColour);

    // The ports.
    p.setPen(wire);
    for (double x : {a.Port1X, a.Port2X}) {
        Terminal(p, QPointF(x, top));
        Terminal(p, QPointF(x, bottom));
    }

    // The captions under the rail, and the load's box.
    const double caption = bottom + 18 + a.Ascent;
    if (!s.Source.Caption.isEmpty()) DrawLines(p, {s.Source.Caption}, a.SourceX, caption, lh, true, NoteColour, NoteColour, false);
    if (!s.Load.Caption.isEmpty()) DrawLines(p, {s.Load.Caption}, a.LoadX, caption, lh, true, NoteColour, NoteColour, false);
    if (box) {
        QPen dashed(LoadColour, 1.2, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRect(a.LoadBox);
        DrawLines(p, s.LoadCaption, a.LoadBox.left() + 8, caption, lh, false, LoadColour, LoadColour);
    }
}

}  // namespace

QSizeF SchematicNaturalSize(const Schematic& s) {
    if (s.Elements.empty() && !s.Absent.isEmpty()) {
        const QFontMetricsF metrics(Lettering());
        return {metrics.horizontalAdvance(s.Absent) + 2 * Margin, metrics.lineSpacing() + 2 * Margin};
    }
    const Arrangement a = Arrange(s);
    return {a.Width, a.Height};
}

void PaintSchematic(QPainter& p, const Schematic& s, const QRectF& target, double maxScale) {
    const QSizeF natural = SchematicNaturalSize(s);
    if (natural.isEmpty() || target.isEmpty()) return;
    const double scale = std::min({target.width() / natural.width(), target.height() / natural.height(), maxScale});
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(target.center());
    p.scale(scale, scale);
    p.translate(-natural.width() / 2, -natural.height() / 2);
    if (s.Elements.empty() && !s.Absent.isEmpty()) {
        DrawLines(p, {s.Absent}, Margin, Margin + QFontMetricsF(Lettering()).ascent(), 14, false, NoteColour,
                  NoteColour, false);
    } else {
        DrawSchematic(p, s, Arrange(s));
    }
    p.restore();
}

QByteArray SchematicPicture(const Schematic& s, const QString& format) {
    const QSizeF natural = SchematicNaturalSize(s);
    const QSize size(static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height())));
    const QString kind = format.toLower();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (kind == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle("Zembro schematic");
        svg.setDescription(s.Title);
        QPainter p;
        if (!p.begin(&svg)) return {};
        p.fillRect(QRectF(QPointF(0, 0), natural), Qt::white);
        PaintSchematic(p, s, QRectF(QPointF(0, 0), natural), 1);
        p.end();
        return bytes;
    }
    if (kind == "png") {
        // Twice the drawing's own size, for a sharp print or slide.
        QImage picture(size * 2, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        PaintSchematic(p, s, QRectF(QPointF(0, 0), QSizeF(size * 2)), 2);
        p.end();
        if (!picture.save(&buffer, "PNG")) return {};
        return bytes;
    }
    return {};
}

// ---- The view

SchematicView::SchematicView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SchematicView::SetSchematic(Schematic schematic) {
    schematic_ = std::move(schematic);
    setToolTip(schematic_.Title);
    updateGeometry();
    update();
}

QSize SchematicView::sizeHint() const {
    const QSizeF natural = SchematicNaturalSize(schematic_);
    return QSize(static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height())))
        .expandedTo(minimumSizeHint());
}

void SchematicView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintSchematic(p, schematic_, QRectF(rect()).adjusted(4, 4, -4, -4));
}

// ---- The pane

SchematicPane::SchematicPane(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    view_ = new SchematicView(this);
    view_->setObjectName(name + "View");
    save_ = new QPushButton("Save schematic...", this);
    save_->setObjectName(name + "Save");
    save_->setToolTip("Save the schematic as an SVG drawing or a PNG picture");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    chooseFile_ = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return ChooseSaveFile(this, caption, suggestion, filter);
    };
    connect(save_, &QPushButton::clicked, this, &SchematicPane::SaveAsked);
    Show({});
}

void SchematicPane::Show(Schematic schematic, const std::filesystem::path& loadFile,
                         const std::filesystem::path& designFile) {
    save_->setEnabled(!schematic.Elements.empty());
    view_->SetSchematic(std::move(schematic));
    loadFile_ = loadFile;
    designFile_ = designFile;
}

bool SchematicPane::Save(const QString& path) {
    const auto say = [this](const QString& text, bool fault) {
        if (say_) say_(text, fault);
    };
    const Schematic& s = view_->Shown();
    if (s.Elements.empty()) {
        say("No schematic to save: there is no network.", true);
        return false;
    }
    const std::filesystem::path file = path.toStdString();
    const std::filesystem::path report = QDir::current().filePath(ReportFileName).toStdString();
    std::optional<ExportOutcome> refused = RefusedTarget(file, report, nullptr, designFile_);
    if (!refused && !loadFile_.empty() && SameFile(file, loadFile_)) refused = ExportOutcome::WouldReplaceLoadData;
    if (refused) {
        say(QString("%1 is the %2: nothing saved.")
                .arg(path, *refused == ExportOutcome::WouldReplaceReport       ? "report file"
                           : *refused == ExportOutcome::WouldReplaceDesignFile ? "design file"
                                                                               : "measured load's data"),
            true);
        return false;
    }
    const QString format = QFileInfo(path).suffix().toLower();
    if (format != "svg" && format != "png") {
        say(QString("%1: a schematic is saved as .svg or .png: nothing saved.").arg(path), true);
        return false;
    }
    // Every number of the drawing is finite, or nothing is written.
    if (!SchematicIsFinite(s)) {
        say(QString("%1: a value of the schematic is not a finite number: nothing saved.").arg(path), true);
        return false;
    }
    const QByteArray picture = SchematicPicture(s, format);
    const WholeFileResult written =
        picture.isEmpty() ? WholeFileResult{WholeFileFault::WriteFailed, 0}
                          : WriteExportFile(file, std::string_view(picture.constData(), std::size_t(picture.size())));
    if (!written.Written()) {
        say(QString("%1 could not be written: %2.")
                .arg(path, picture.isEmpty() ? QString("the drawing could not be made")
                                             : QString::fromStdString(WholeFileFaultText(written))),
            true);
        return false;
    }
    say(QString("Saved the schematic to %1.").arg(path), false);
    return true;
}

void SchematicPane::SaveAsked() {
    if (view_->Shown().Elements.empty()) return;
    QString path = chooseFile_("Save schematic", "zembro_schematic.svg", "SVG drawing (*.svg);;PNG image (*.png)");
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".svg";
    Save(path);
}

}  // namespace zembro::ui
