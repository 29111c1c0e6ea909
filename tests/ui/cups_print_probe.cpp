// One print to the system's default printer, the way a user makes it: a
// design typed into the main window, Calculate, then Print. The end-to-end
// print test runs it against a print server it has set up and then looks for
// the printed pages; this program only tells whether the window handed the
// job over without a complaint.
//
// Usage: cups_print_probe REPORT_COPY
// Writes the report file that was printed to REPORT_COPY. Exit status 0 when
// the job went to the printer with an empty status line, 1 otherwise.

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "ui_support.h"

using namespace zembro::ui;
using namespace zembro::ui::testing;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cups_print_probe REPORT_COPY\n");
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
    d.Print();
    if (!d.Status().isEmpty()) {
        std::fprintf(stderr, "Print failed: status \"%s\"\n", qPrintable(d.Status()));
        return 1;
    }
    return 0;
}
