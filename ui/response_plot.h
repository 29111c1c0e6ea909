#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace zembro::ui {

// One curve of the plot: a value in dB (or a VSWR) at each frequency.
struct PlotCurve {
    QString Name;
    QColor Colour;
    std::vector<double> Values;
    bool Dashed = false;
};

// A horizontal reference line, such as the designed ripple.
struct ReferenceLine {
    QString Name;
    double Value;
};

// What the plot shows: curves over a common frequency axis in GHz, the band
// edges marked, reference lines.
struct PlotData {
    std::vector<double> FrequenciesGHz;
    std::vector<PlotCurve> Curves;
    std::vector<ReferenceLine> References;
    double LowerEdgeGHz = 0;
    double UpperEdgeGHz = 0;
    QString ValueUnit;  // "dB" or ":1"
};

// Draws curves against frequency with Qt's own painting, and reads out the
// curves' values under the mouse cursor.
class ResponsePlot : public QWidget {
    Q_OBJECT

public:
    explicit ResponsePlot(QWidget* parent = nullptr);
    void SetData(PlotData data);
    const PlotData& Data() const { return data_; }
    // The readout at a frequency: each curve's value, linearly interpolated.
    QString ReadoutAt(double frequencyGHz) const;

signals:
    void CursorMoved(const QString& readout);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF PlotArea() const;
    double FrequencyAt(double x) const;

    PlotData data_;
    double minValue_ = 0;
    double maxValue_ = 1;
};

}  // namespace zembro::ui
