// The Print button: the report file of the working folder reaches the printer
// line by line, here a PDF file read back with pdftotext, and each way a
// print can fail shows in the status line while the window carries on.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QImage>
#include <QPrintDialog>
#include <QTimer>

#include "ui/design_printout.h"
#include "ui/qt_print_sink.h"
#include "ui/schematic.h"
#include "ui_support.h"

using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

// Reading a PDF back needs poppler-utils; without it a test cannot see what
// was printed and skips.
#define REQUIRE_POPPLER()                                                                         \
    do {                                                                                          \
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||                              \
            QStandardPaths::findExecutable("pdfinfo").isEmpty())                                  \
            QSKIP("pdftotext and pdfinfo (Debian's poppler-utils) are needed to read the PDF back"); \
    } while (false)

QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << arguments << "failed:" << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

// One line of the PDF's text, and whether a new page starts with it.
struct PdfLine {
    QString text;
    bool pageStart = false;
};

// The text of the PDF, a printed line a line here. pdftotext ends each page
// with a form feed and leaves out the blank space at the top and the bottom of
// a page, so the text is cut into pages at the form feeds, each page's first
// line is marked, and a page's trailing empty lines are dropped.
QList<PdfLine> PdfLines(const QString& pdf) {
    QList<PdfLine> lines;
    for (const QString& page : QString::fromUtf8(Run("pdftotext", {"-layout", pdf, "-"})).split('\f')) {
        QStringList pageLines = page.split('\n');
        while (!pageLines.isEmpty() && pageLines.last().trimmed().isEmpty()) pageLines.removeLast();
        for (int k = 0; k < pageLines.size(); ++k) lines.append({pageLines[k], k == 0});
    }
    return lines;
}

int PdfPages(const QString& pdf) {
    const QString info = QString::fromUtf8(Run("pdfinfo", {pdf}));
    const QRegularExpressionMatch pages = QRegularExpression(R"(^Pages:\s+(\d+)\s*$)",
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

// The report file as its lines: each one ends in CR LF.
QStringList ReportLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromLatin1(file.readAll());
    if (!text.endsWith("\r\n")) return {};
    text.chop(2);
    return text.split("\r\n");
}

// How a printed line reads in pdftotext's text. pdftotext rebuilds the blanks
// of a line from the gaps between the glyphs it finds on the page: the left
// margin of eight blanks that every report line starts with comes out as an
// indentation of its own choosing, the blanks at a line's end leave no gap to
// find, and with a proportional font a run of blanks inside a line is
// measured against the width of a blank and may come out longer or shorter.
// So leading and trailing blanks are dropped and a run inside is one blank;
// every other character must come through as it is.
QString Printed(const QString& line) { return line.simplified(); }

// The PDF text holds the report's lines one for one, in the report's order
// and nothing else. The report's empty lines are blank vertical space on the
// page, which pdftotext writes as as many empty lines, so a run of empty
// report lines must come out as a run as long; only at a page break may it be
// shorter, since pdftotext drops the blank space at the bottom and the top of
// a page.
void ExpectSameLines(const QStringList& report, const QList<PdfLine>& pdf) {
    QVERIFY2(!report.isEmpty(), "the report file holds no lines");
    QVERIFY2(!pdf.isEmpty(), "pdftotext found no text in the PDF");
    int at = 0;            // the next PDF line to look at
    int emptyWanted = 0;   // empty report lines since the last matched one
    for (int r = 0; r < report.size(); ++r) {
        const QString wanted = Printed(report[r]);
        if (wanted.isEmpty()) {
            ++emptyWanted;
            continue;
        }
        const QString where = QString("report line %1 \"%2\"").arg(QString::number(r + 1), report[r]);
        bool pageBreak = at == 0;  // the top of the first page
        int emptyFound = 0;
        for (; at < pdf.size() && Printed(pdf[at].text).isEmpty(); ++at, ++emptyFound) pageBreak |= pdf[at].pageStart;
        QVERIFY2(at < pdf.size(), qPrintable(where + " is missing from the end of the PDF"));
        pageBreak |= pdf[at].pageStart;
        QVERIFY2(pageBreak ? emptyFound <= emptyWanted : emptyFound == emptyWanted,
                 qPrintable(QString("%1 follows %2 empty line(s) in the PDF, %3 in the report")
                                .arg(where, QString::number(emptyFound), QString::number(emptyWanted))));
        QVERIFY2(Printed(pdf[at].text) == wanted,
                 qPrintable(QString("%1 reads \"%2\" in the PDF").arg(where, pdf[at].text)));
        ++at;
        emptyWanted = 0;
    }
    while (at < pdf.size() && Printed(pdf[at].text).isEmpty()) ++at;
    const QString extra = at < pdf.size() ? pdf[at].text : QString();
    QVERIFY2(at == pdf.size(), qPrintable(QString("the PDF holds more than the report: \"%1\"").arg(extra)));
}

// The report's lines that hold a character, as they print, in the order of
// the report: each must be a line of the PDF's text, in that order.
void ExpectLinesInOrder(const QStringList& report, const QList<PdfLine>& pdf) {
    int at = 0;
    for (const QString& line : report) {
        const QString wanted = Printed(line);
        if (wanted.isEmpty()) continue;
        while (at < pdf.size() && Printed(pdf[at].text) != wanted) ++at;
        QVERIFY2(at < pdf.size(), qPrintable(QString("report line \"%1\" is not in the printout in its place").arg(line)));
        ++at;
    }
}

// The share of a rendered page's pixels that are not white.
double InkOf(const QString& png) {
    const QImage page(png);
    if (page.isNull()) return 0;
    qint64 ink = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
    }
    return double(ink) / (double(page.width()) * page.height());
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir out_;  // the PDF files, apart from the window's working folder

    QString PdfPath(const QString& name) const { return out_.filePath(name); }
    static MainWindow::PrinterFactory PdfPrinter(const QString& path) {
        return [path] { return QtPrintSink::PdfFile(path); };
    }

private slots:
    void initTestCase() {
        PrepareApplication(*qApp);
        QVERIFY(out_.isValid());
    }

    // A design typed and calculated in the window, then printed: the PDF
    // holds the report file's lines and the status line stays empty.
    void printsTheCalculatedDesign_data() {
        QTest::addColumn<bool>("manual");
        QTest::newRow("base ladder N=10") << false;
        QTest::newRow("manual zero placement N=10") << true;
    }
    void printsTheCalculatedDesign() {
        REQUIRE_POPPLER();
        QFETCH(bool, manual);
        const QString pdf = PdfPath(QString("design_%1.pdf").arg(manual ? "manual" : "base"));
        MainWindowFixture f(PdfPrinter(pdf));
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N10");
        if (manual) {
            d.Click("LC_abs");
            d.Absorption().Click("LC_man");
            d.Manual().Click(ZeroRight(4));
            d.Manual().Type("Offset_text", "0.1");
        }
        d.Calculate();
        QCOMPARE(d.Status(), QString());
        const QStringList report = ReportLines(f.ReportPath());
        QVERIFY2(report.contains("        R=12.5 Ohm"), qPrintable(report.join('\n')));
        if (manual) QVERIFY(report.contains("          REFLECTION ZERO PLACEMENT"));

        d.Print();
        QCOMPARE(d.Status(), QString());
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(PdfPages(pdf), 1);
        ExpectSameLines(report, PdfLines(pdf));
    }

    // A report longer than a page goes on over the next pages, none of its
    // lines lost at a page break.
    void longReportRunsOverSeveralPages() {
        REQUIRE_POPPLER();
        const QString pdf = PdfPath("long.pdf");
        MainWindowFixture f(PdfPrinter(pdf));
        const MainWindowDriver d = f.Driver();
        QStringList written;
        for (int k = 1; k <= 200; ++k) {
            // Empty lines alone and in pairs, and blanks inside lines as the report has them.
            if (k % 25 == 0 || k % 50 == 49) {
                written << QString();
            } else {
                written << QString("        Line %1 of the long report:  C=%2 Pico-Farad").arg(k).arg(k * 0.25);
            }
        }
        QFile file(f.ReportPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write((written.join("\r\n") + "\r\n").toLatin1()) > 0);
        file.close();

        d.Print();
        QCOMPARE(d.Status(), QString());
        QVERIFY(QFile::exists(pdf));
        QVERIFY2(PdfPages(pdf) > 1, qPrintable(QString("%1 page(s)").arg(PdfPages(pdf))));
        ExpectSameLines(ReportLines(f.ReportPath()), PdfLines(pdf));
    }

    // File > Print... of an absorbed design: the printout holds the
    // design's inputs, the date and the files, its schematic's every value,
    // the report's lines in their order, on a page of its own the two
    // response plots and on one more the Smith chart, drawn. The status line keeps the design's status and
    // the note says where the printout went.
    void theDesignPrintoutHoldsReportSchematicAndPlots() {
        REQUIRE_POPPLER();
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) QSKIP("pdftoppm (poppler-utils) renders the pages");
        const QString pdf = PdfPath("printout.pdf");
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N6");
        d.Click("LC_abs");
        d.Absorption().Type("LC_text", "1");
        d.Calculate();
        QVERIFY(w.Controller().LastDesign().Listed());
        int dialogs = 0;
        w.Controller().SetPrintDialog([&](QPrinter& printer) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        const QString before = d.Status();
        d.Trigger("ActionPrintDesign");
        QCOMPARE(dialogs, 1);
        QCOMPARE(d.Status(), before);
        QCOMPARE(d.Text("CommandNote"), QString("Design printed to printout.pdf"));
        QCOMPARE(PdfPages(pdf), 3);

        const QString text = QString::fromUtf8(Run("pdftotext", {"-layout", pdf, "-"}));
        const QString date = QDate::currentDate().toString("yyyy-MM-dd");
        for (const QString& wanted : {QString("Zembro matching network"), date, "Report file: " + f.ReportPath(),
                                      QString("Design file: none"), QString("Automatic absorption of a series R-L load, L = 1 nH"),
                                      QString("Insertion loss"), QString("Return loss"), QString("Page 2"),
                                      QString("Smith chart: the reflection at each port, referred to 12.5 ohm"),
                                      QString("Page 3")}) {
            QVERIFY2(text.contains(wanted), qPrintable(wanted));
        }
        const Schematic schematic = DesignSchematic(w.Controller().LastDesign());
        QCOMPARE(schematic.Elements.size(), std::size_t(6));
        for (const SchematicElement& e : schematic.Elements) {
            QVERIFY2(text.contains(e.Lines.value(0)), qPrintable(e.Lines.value(0)));
        }
        ExpectLinesInOrder(ReportLines(f.ReportPath()), PdfLines(pdf));

        // The plots' pages, rendered: their charts carry curves, grids and labels.
        for (const char* page : {"2", "3"}) {
            const QString rendered = PdfPath(QString("printout_page") + page);
            Run("pdftoppm", {"-png", "-r", "30", "-f", page, "-l", page, "-singlefile", pdf, rendered});
            QVERIFY2(InkOf(rendered + ".png") > 0.02, qPrintable(QString("page %1 ink %2").arg(page).arg(InkOf(rendered + ".png"))));
        }
    }

    // File > Print... opens the print dialog; cancelled, nothing is printed
    // and nothing said.
    void aCancelledPrintDialogPrintsNothing() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Calculate();
        bool opened = false;
        auto* poll = new QTimer;
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, [&opened, poll] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            opened = true;
            poll->stop();
            poll->deleteLater();
            dialog->reject();
        });
        poll->start();
        d.Trigger("ActionPrintDesign");
        QVERIFY(opened);
        QCOMPARE(d.Status(), QString());
        QCOMPARE(d.Text("CommandNote"), QString());
    }

    // Each failure shows its status, prints nothing, and leaves the window
    // able to calculate as before.
    void failuresShowInTheStatusLine_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("status");
        QTest::newRow("no report file") << "missing" << "NO REPORT TO PRINT";
        QTest::newRow("report file is a folder") << "folder" << "REPORT FILE CANNOT BE READ";
        QTest::newRow("printer does not exist") << "printer" << "NO PRINTER AVAILABLE";
    }
    void failuresShowInTheStatusLine() {
        QFETCH(QString, failure);
        QFETCH(QString, status);
        const QString pdf = PdfPath("failure_" + failure + ".pdf");
        MainWindow::PrinterFactory printer = PdfPrinter(pdf);
        if (failure == "printer") printer = [] { return QtPrintSink::Named("no-such-printer"); };
        MainWindowFixture f(printer);
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        if (failure == "folder") QVERIFY(QDir().mkdir(f.ReportPath()));
        if (failure == "printer") {
            d.Calculate();
            QVERIFY(QFileInfo(f.ReportPath()).isFile());
            QCOMPARE(d.Status(), QString());
        }

        d.Print();
        QCOMPARE(d.Status(), status);
        QVERIFY(!QFile::exists(pdf));

        // The window goes on: a Calculate fills the panel again.
        d.Clear("Zembro_Out");
        if (failure == "folder") QVERIFY(QDir().rmdir(f.ReportPath()));
        d.Click("N4");
        d.Calculate();
        QVERIFY(f.window->isVisible());
        QVERIFY(f.Panel().contains("R=12.5 Ohm"));
        QCOMPARE(d.Status(), QString());
        QVERIFY(QFileInfo(f.ReportPath()).isFile());
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
