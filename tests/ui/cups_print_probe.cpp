// One print to the system's default printer, the way a user makes it: a
// design typed into the main window, Calculate, then Print. The end-to-end
// print test runs it against a print server it has set up and then looks for
// the printed pages; this program only tells whether the window handed the
// job over without a complaint.
//
// Usage: cups_print_probe REPORT_COPY [design VALUES]
// Writes the report file that was printed to REPORT_COPY. With "design",
// prints through File > Print... instead, the print dialog accepted as it
// opens (its printer the default one), and writes the values the printed
// schematic draws to VALUES, one a line. Exit status 0 when the job went to
// the printer with an empty status line, 1 otherwise.

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QTimer>
#include <cstdio>

#include "ui/schematic.h"

#include "ui_support.h"

using namespace zembro::ui;
using namespace zembro::ui::testing;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool design = argc == 4 && QString(argv[2]) == "design";
    if (argc != 2 && !design) {
        std::fprintf(stderr, "usage: cups_print_probe REPORT_COPY [design VALUES]\n");
        return 2;
    }
    PrepareApplication(app);
    MainWindowFixture f;  // no printer handed in: the default printer
    const MainWindowDriver d = f.Driver();
    f.TypeDesign("2", "4", "50", "12.5");
    d.Click("N10");
    d.Calculate();
    if (!d.Status().isEmpty() || !QFile::exists(f.ReportPath())) {
        std::fprintf(stderr, "the design did not calculate: status \"%s\"\n", qPrintable(d.Status()));
        return 1;
    }
    QFile::remove(QString::fromLocal8Bit(argv[1]));
    if (!QFile::copy(f.ReportPath(), QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot copy the report file to %s\n", argv[1]);
        return 1;
    }
    if (design) {
        QFile values(QString::fromLocal8Bit(argv[3]));
        if (!values.open(QIODevice::WriteOnly)) return 1;
        for (const SchematicElement& e : DesignSchematic(f.window->Controller().LastDesign()).Elements) {
            values.write(e.Lines.value(0).toUtf8() + "\n");
        }
        values.close();
        // The dialog accepted as a user would, on the printer it offers first: the default one.
        bool accepted = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                std::printf("printing on %s\n", qPrintable(dialog->printer()->printerName()));
                accepted = true;
                poll.stop();
                dialog->accept();
            }
        });
        poll.start();
        d.Trigger("ActionPrintDesign");
        if (!accepted || !d.Status().isEmpty() || !d.Text("CommandNote").startsWith("Design printed on ")) {
            std::fprintf(stderr, "Print... failed: status \"%s\", note \"%s\"\n", qPrintable(d.Status()),
                         qPrintable(d.Text("CommandNote")));
            return 1;
        }
        return 0;
    }
    d.Print();
    if (!d.Status().isEmpty()) {
        std::fprintf(stderr, "Print failed: status \"%s\"\n", qPrintable(d.Status()));
        return 1;
    }
    return 0;
}
