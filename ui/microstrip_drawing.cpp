#include "ui/microstrip_drawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace zembro::ui {

namespace {

const QColor CopperFill(214, 137, 60);
const QColor CopperEdge(140, 75, 20);
const QColor PadFill(245, 214, 90);
const QColor DimensionColour(40, 40, 40);
const QColor NoteColour(60, 60, 60);

// Room around the copper, pixels: for the port labels either side, the
// stubs' numbers above, and below the section numbers, the lines' lengths,
// the whole length and the scale bar.
int LineHeight(const QFontMetrics& m) { return m.height() + 4; }
QMargins Room(const QFontMetrics& m) {
    const int side = m.horizontalAdvance("P1 999.9 \u03A9") / 2 + 20;
    return {side, LineHeight(m) + 8, side, 5 * LineHeight(m) + 12};
}

struct Bounds {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

Bounds BoundsOf(const CopperLayout& layout) {
    Bounds b{0, 0, 0, 0};
    bool first = true;
    for (const CopperRectangle& r : layout.Sections) {
        if (first) {
            b = {r.X1, r.Y1, r.X2, r.Y2};
            first = false;
        }
        b.X1 = std::min(b.X1, r.X1);
        b.Y1 = std::min(b.Y1, r.Y1);
        b.X2 = std::max(b.X2, r.X2);
        b.Y2 = std::max(b.Y2, r.Y2);
    }
    return b;
}

// A line of the path lies across its centre line; a stub stands on it.
bool InPath(const CopperRectangle& r) { return r.Y2 > 0 && r.Y1 < 0; }

// A length as the drawing writes it: to 10 um, as the etching holds it.
QString Millimetres(double mm) { return QString::number(mm, 'f', 2); }

}  // namespace

QString CopperCaution(const CopperLayout& layout) {
    const std::vector<CopperRectangle>& s = layout.Sections;
    double pathEnd = 0;
    for (const CopperRectangle& r : s) {
        if (InPath(r)) pathEnd = std::max(pathEnd, r.X2);
    }
    // A stub's copper meets the lines either side of its node by design: that is its junction.
    const auto junction = [&](std::size_t i, std::size_t j) {
        return j == i + 1 && (!InPath(s[i]) || !InPath(s[j]));
    };
    // Overlaps of rounding size are the shared edges of neighbours.
    constexpr double Touch = 1e-9;  // mm
    QStringList overlaps;
    for (std::size_t i = 0; i < s.size(); ++i) {
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            const double across = std::min(s[i].X2, s[j].X2) - std::max(s[i].X1, s[j].X1);
            const double down = std::min(s[i].Y2, s[j].Y2) - std::max(s[i].Y1, s[j].Y1);
            if (across > Touch && down > Touch && !junction(i, j)) overlaps << QString("%1 and %2").arg(i + 1).arg(j + 1);
        }
    }
    QStringList past;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k].X1 < -Touch) past << QString("%1 reaches past port 1").arg(k + 1);
        if (s[k].X2 > pathEnd + Touch) past << QString("%1 reaches past port 2").arg(k + 1);
    }
    if (overlaps.isEmpty() && past.isEmpty()) return {};
    QStringList said;
    if (!overlaps.isEmpty()) said << "sections " + overlaps.join(", ") + " overlap";
    if (!past.isEmpty()) said << "section " + past.join(", section ");
    return "Caution: " + said.join("; ") + ". The board joins copper that the line model keeps apart.";
}

double ScaleBarMm(double aboutMm) {
    if (!(aboutMm > 0) || !std::isfinite(aboutMm)) return 1;
    const double decade = std::pow(10.0, std::floor(std::log10(aboutMm)));
    for (double step : {5.0, 2.0, 1.0}) {
        if (step * decade <= aboutMm) return step * decade;
    }
    return decade;
}

CopperDrawing::CopperDrawing(QWidget* parent) : QWidget(parent) {
    setMinimumSize(300, 150);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setToolTip("The copper to scale: the wheel zooms, a drag moves it, a double click fits it to the view");
    ShowNote({});
}

void CopperDrawing::Show(const MicrostripNetwork& network) {
    layout_ = LayoutCopper(network);
    sourceOhms_ = network.SourceOhms;
    loadOhms_ = network.LoadOhms;
    note_.clear();
    FitToView();
}

void CopperDrawing::ShowNote(const QString& note) {
    layout_.reset();
    note_ = note;
    update();
}

void CopperDrawing::FitToView() {
    fitted_ = true;
    Fit(size());
    update();
}

void CopperDrawing::Fit(QSize size) {
    if (!layout_) return;
    const Bounds b = BoundsOf(*layout_);
    const QRect room = QRect(QPoint(0, 0), size).marginsRemoved(Room(fontMetrics()));
    const double w = std::max(b.X2 - b.X1, 1e-6);
    const double h = std::max(b.Y2 - b.Y1, 1e-6);
    scale_ = std::max(1e-3, std::min(std::max(room.width(), 10) / w, std::max(room.height(), 10) / h));
    // Centred across, and the path's copper at the foot of the room.
    offset_ = QPointF(room.center().x() + 0.5 - scale_ * (b.X1 + b.X2) / 2, room.bottom() + 1 - scale_ * b.Y2);
}

QPointF CopperDrawing::ToView(double xMm, double yMm) const { return {xMm * scale_ + offset_.x(), yMm * scale_ + offset_.y()}; }

void CopperDrawing::ZoomAbout(QPointF at, double factor) {
    if (!layout_ || !(factor > 0)) return;
    const double scale = std::clamp(scale_ * factor, 1e-3, 1e6);
    // The copper under the point stays under it.
    offset_ = at - (at - offset_) * (scale / scale_);
    scale_ = scale;
    fitted_ = false;
    update();
}

QImage CopperDrawing::Picture(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const double scale = scale_;
    const QPointF offset = offset_;
    Fit(size);
    QPainter painter(&image);
    painter.setFont(font());
    Paint(painter, size);
    painter.end();
    scale_ = scale;
    offset_ = offset;
    return image;
}

void CopperDrawing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, size());
}

void CopperDrawing::resizeEvent(QResizeEvent*) {
    if (fitted_) Fit(size());
}

void CopperDrawing::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) ZoomAbout(event->position(), std::pow(1.25, steps));
    event->accept();
}

void CopperDrawing::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void CopperDrawing::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !layout_) return;
    offset_ += event->position() - dragFrom_;
    dragFrom_ = event->position();
    fitted_ = false;
    update();
}

void CopperDrawing::mouseDoubleClickEvent(QMouseEvent*) { FitToView(); }

void CopperDrawing::Paint(QPainter& painter, QSize size) const {
    const QFontMetrics metrics = painter.fontMetrics();
    if (!layout_) {
        painter.setPen(NoteColour);
        painter.drawText(QRect(QPoint(0, 0), size).adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                         note_);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto rectOf = [this](const CopperRectangle& r) {
        return QRectF(ToView(r.X1, r.Y1), ToView(r.X2, r.Y2));
    };
    const Bounds b = BoundsOf(*layout_);
    const double pathBottom = ToView(0, b.Y2).y();
    const int line = LineHeight(metrics);

    // The copper, then the pads on it.
    painter.setPen(QPen(CopperEdge, 1));
    painter.setBrush(CopperFill);
    for (const CopperRectangle& r : layout_->Sections) painter.drawRect(rectOf(r));
    painter.setBrush(PadFill);
    painter.setPen(QPen(CopperEdge, 1, Qt::DashLine));
    for (const CopperRectangle* pad : {&layout_->Pad1, &layout_->Pad2}) painter.drawRect(rectOf(*pad));

    // The ports: an arrow into each pad from outside, its number and termination.
    painter.setPen(QPen(DimensionColour, 1.2));
    painter.setBrush(DimensionColour);
    const struct {
        const CopperRectangle* Pad;
        double Ohms;
        const char* Name;
        bool Left;
    } ports[] = {{&layout_->Pad1, sourceOhms_, "P1", true}, {&layout_->Pad2, loadOhms_, "P2", false}};
    for (const auto& port : ports) {
        const QRectF pad = rectOf(*port.Pad);
        const double y = pad.center().y();
        const double edge = port.Left ? pad.left() : pad.right();
        const double away = port.Left ? -16 : 16;
        painter.drawLine(QPointF(edge + away, y), QPointF(edge, y));
        const QPointF tip(edge, y);
        const double back = port.Left ? -5 : 5;
        painter.drawPolygon(QPolygonF({tip, tip + QPointF(back, -3), tip + QPointF(back, 3)}));
        const QString name = port.Name;
        const QString ohms = QString::number(port.Ohms, 'g', 4) + QString::fromUtf8(" \u03A9");
        const double textWidth = std::max(metrics.horizontalAdvance(name), metrics.horizontalAdvance(ohms));
        const double x = port.Left ? edge + away - 4 - textWidth : edge + away + 4;
        painter.drawText(QRectF(x, y - line, textWidth, line), Qt::AlignCenter, name);
        painter.drawText(QRectF(x, y, textWidth, line), Qt::AlignCenter, ohms);
    }

    // Each section's number: on its copper where it fits, else above a
    // stub's open end or below the path, in a second row where the first
    // has no room left.
    painter.setBrush(Qt::NoBrush);
    double rowEnds[2] = {-1e9, -1e9};  // the right end of each row's last number
    for (std::size_t k = 0; k < layout_->Sections.size(); ++k) {
        const QRectF r = rectOf(layout_->Sections[k]);
        const QString number = QString::number(k + 1);
        const QSizeF text(metrics.horizontalAdvance(number) + 4, metrics.height());
        const bool stub = !InPath(layout_->Sections[k]);
        QRectF where;
        if (r.width() >= text.width() && r.height() >= text.height()) {
            where = QRectF(r.center() - QPointF(text.width() / 2, text.height() / 2), text);
            painter.setPen(Qt::white);
        } else if (stub) {
            where = QRectF(QPointF(r.center().x() - text.width() / 2, r.top() - text.height() - 2), text);
            painter.setPen(DimensionColour);
        } else {
            const double left = r.center().x() - text.width() / 2;
            const int row = left >= rowEnds[0] + 2 ? 0 : left >= rowEnds[1] + 2 ? 1 : 0;
            rowEnds[row] = left + text.width();
            where = QRectF(QPointF(left, pathBottom + 2 + row * metrics.height()), text);
            painter.setPen(DimensionColour);
        }
        painter.drawText(where, Qt::AlignCenter, number);
    }

    // A dimension line with end ticks and its text above it where it fits.
    painter.setPen(QPen(DimensionColour, 1));
    const auto dimension = [&](double x1, double x2, double y, const QString& text) {
        painter.drawLine(QPointF(x1, y), QPointF(x2, y));
        painter.drawLine(QPointF(x1, y - 4), QPointF(x1, y + 4));
        painter.drawLine(QPointF(x2, y - 4), QPointF(x2, y + 4));
        const double width = metrics.horizontalAdvance(text) + 4;
        if (width + 6 <= x2 - x1) {  // clear of the ticks
            painter.drawText(QRectF((x1 + x2) / 2 - width / 2, y - line + 2, width, line - 2), Qt::AlignCenter, text);
        }
    };
    // The lengths of the lines of the path, then the whole length.
    const double lengths = pathBottom + 3 * line;
    for (const CopperRectangle& r : layout_->Sections) {
        if (!InPath(r)) continue;
        dimension(ToView(r.X1, 0).x(), ToView(r.X2, 0).x(), lengths, Millimetres(r.X2 - r.X1));
    }
    double pathStart = 0, pathEnd = 0;
    for (const CopperRectangle& r : layout_->Sections) {
        if (InPath(r)) pathEnd = std::max(pathEnd, r.X2);
    }
    dimension(ToView(pathStart, 0).x(), ToView(pathEnd, 0).x(), lengths + line,
              Millimetres(pathEnd - pathStart) + " mm");

    // A scale bar at the foot, about a fifth of the view across.
    const double barMm = ScaleBarMm(size.width() / 5.0 / scale_);
    const double barY = lengths + 2 * line;
    const double barX = 8;
    painter.fillRect(QRectF(barX, barY - 3, barMm * scale_, 4), DimensionColour);
    painter.drawText(QRectF(barX + barMm * scale_ + 6, barY - line / 2.0 - 1, 200, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(barMm, 'g', 6) + " mm");
}

}  // namespace zembro::ui
