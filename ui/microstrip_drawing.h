#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "analysis/microstrip/layout_writers.h"

namespace zembro::ui {

// The copper of a microstrip network drawn to scale, as the footprint lays
// it out: the path from port 1 at the left, each section's copper numbered
// as the table lists it, the stubs upwards from the path, the pads at the
// ports marked with the ports' terminations; under the path each line's
// length and the whole length in mm, and a scale bar. The drawing fits the
// view; the wheel zooms about the pointer, a drag moves it, a double click
// fits it again.
class CopperDrawing : public QWidget {
public:
    explicit CopperDrawing(QWidget* parent = nullptr);

    // The network to draw, or nothing and a note in its place.
    void Show(const MicrostripNetwork& network);
    void ShowNote(const QString& note);
    const QString& Note() const { return note_; }
    // The copper as laid out: empty when there is none.
    const std::optional<CopperLayout>& Layout() const { return layout_; }

    // Pixels per mm as drawn, and whether the drawing fits the view.
    double Scale() const { return scale_; }
    bool Fitted() const { return fitted_; }
    void FitToView();
    // Zooms by factor about a point of the view.
    void ZoomAbout(QPointF at, double factor);
    // Where a point of the copper (mm) is drawn in the view.
    QPointF ToView(double xMm, double yMm) const;

    // The drawing alone, as it shows at size.
    QImage Picture(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Paint(QPainter& painter, QSize size) const;
    void Fit(QSize size);

    std::optional<CopperLayout> layout_;
    double sourceOhms_ = 0;
    double loadOhms_ = 0;
    QString note_;
    // View = copper (mm) * scale_ + offset_, y as on the board (stubs upwards).
    double scale_ = 1;
    QPointF offset_;
    bool fitted_ = true;
    QPointF dragFrom_;
};

// Where the copper is not the network the line model takes: two sections
// that overlap beyond their junction (a stub over a line or a stub that is
// not its neighbour on the path), and a section that reaches past the path's
// end at a port, where the connector or the next circuit joins. A caution in
// a sentence, or empty where there is none.
QString CopperCaution(const CopperLayout& layout);

// A length of 1, 2 or 5 times a power of ten mm near the one given, for a scale bar.
double ScaleBarMm(double aboutMm);

}  // namespace zembro::ui
