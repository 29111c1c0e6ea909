// The status line Error_text cannot scroll: every text the program can put
// there must show whole, from its first character to its last, at the line's
// own font and width.

#include <QImage>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include "design/calculate.h"
#include "report/design_report.h"
#include "report/print_report.h"
#include "ui/design_build.h"
#include "ui/design_exporter.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

// Every status text: each outcome's in each mode (the engine names its
// outcomes until it runs out of them), each failed print's, the unwritten
// report file's, each export's, each design file's that cannot be opened,
// the unsaved design's and the bill of materials' without a Build run.
QStringList EveryStatusText() {
    QStringList texts;
    for (int o = 0; OutcomeName(static_cast<Outcome>(o)) != "Unknown"; ++o) {
        for (DesignMode mode : {DesignMode::NoAbsorption, DesignMode::AutomaticAbsorption, DesignMode::ManualPlacement}) {
            texts << QString::fromStdString(OutcomeStatus(static_cast<Outcome>(o), mode));
        }
    }
    for (PrintOutcome p : {PrintOutcome::Printed, PrintOutcome::NoReportFile, PrintOutcome::ReportUnreadable,
                           PrintOutcome::PrinterUnavailable, PrintOutcome::PrintFailed}) {
        texts << QString::fromStdString(PrintStatus(p));
    }
    texts << QString(ReportNotWrittenStatus);
    for (ExportOutcome e : {ExportOutcome::Written, ExportOutcome::Cancelled, ExportOutcome::NoDesign,
                            ExportOutcome::NotWritten, ExportOutcome::WouldReplaceReport,
                            ExportOutcome::WouldReplaceLoadData, ExportOutcome::WouldReplaceDesignFile,
                            ExportOutcome::BeyondRange}) {
        texts << ExportStatus(e);
    }
    for (int fault = static_cast<int>(DesignFileFault::None); fault <= static_cast<int>(DesignFileFault::BadValue);
         ++fault) {
        texts << DesignFileStatus(static_cast<DesignFileFault>(fault));
    }
    texts << QString(DesignNotSavedStatus);
    texts << QString(NoBuildToExportStatus);
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

// The width in which the line lays its text out without scrolling: its
// contents less the text margins, the two pixels that a line edit keeps on
// either side, and the pixel of its cursor.
int TextRoom(const QLineEdit* line) {
    QStyleOptionFrame option;
    option.initFrom(line);
    option.rect = line->rect();
    option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
    const QRect contents = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
    const QMargins margins = line->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

// The columns of the line's picture in which its red text has a pixel.
QPair<int, int> InkColumns(const QImage& picture) {
    int first = picture.width(), last = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

}  // namespace

class StatusLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void everyStatusTextShowsWhole() {
        MainWindowFixture f;
        QLineEdit* line = f.Driver().Find<QLineEdit>("Error_text");
        const QStringList texts = EveryStatusText();
        QVERIFY(texts.size() > 20);
        QVERIFY(texts.contains("          - MINIMUM Q CASE -"));
        QVERIFY(texts.contains(QString(ReportNotWrittenStatus)));
        const QFontMetrics metrics(line->font());
        const int room = TextRoom(line);
        QVERIFY(room > 0);
        for (const QString& text : texts) {
            const QString which = QString("\"%1\" is %2 px wide, the line has %3 px")
                                      .arg(text, QString::number(metrics.horizontalAdvance(text)), QString::number(room));
            QVERIFY2(metrics.horizontalAdvance(text) <= room, qPrintable(which));

            // As drawn: centred, so the blank space left of the ink matches the
            // space right of it; a scrolled text would be cut at one side.
            line->setText(text);
            const QImage picture = line->grab().toImage();
            const auto [first, last] = InkColumns(picture);
            QVERIFY2(last >= first, qPrintable(which + ": no text drawn"));
            // The text's blanks before its first letter take their share of the line.
            int blanks = 0;
            while (blanks < text.size() && text[blanks] == ' ') ++blanks;
            const int leading = metrics.horizontalAdvance(text.left(blanks));
            const int leftSpace = first - leading, rightSpace = picture.width() - 1 - last;
            QVERIFY2(leftSpace >= 2 && rightSpace >= 2, qPrintable(which + ": cut at an edge"));
            QVERIFY2(std::abs(leftSpace - rightSpace) <= 4, qPrintable(which + QString(": %1 px left, %2 px right")
                                                                                 .arg(leftSpace)
                                                                                 .arg(rightSpace)));
        }
    }
};

QTEST_MAIN(StatusLine)
#include "status_line_test.moc"
