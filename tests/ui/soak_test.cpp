// A long session: thousands of Calculates through the main window in every
// mode and order, the inputs changing between them and the secondary windows
// closed with their close boxes and opened again. Every report file must be
// complete, and the memory must not grow beyond a small bound after warm-up
// (in the sanitizer build LeakSanitizer checks for leaks at the end instead).

#include <QFile>
#include <QTest>

#include "ui_support.h"

using namespace zembro::ui;
using namespace zembro::ui::testing;

// AddressSanitizer's quarantine holds freed memory on purpose, so the memory
// bound means nothing there. GCC says it is on by __SANITIZE_ADDRESS__, clang
// by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZEMBRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMBRO_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

int Runs() {
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("ZEMBRO_SOAK_RUNS", &ok);
    return ok && runs > 0 ? runs : 3000;
}

}  // namespace

class Soak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void thousandsOfCalculates() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const int runs = Runs();
        const int warmUp = std::min(300, runs / 4);
        long before = 0;
        int completed = 0;
        for (int i = 0; i < runs; ++i) {
            if (i == warmUp) before = ResidentKiB();
            CalculateVariedDesign(w, i);

            QFile report(f.ReportPath());
            QVERIFY(report.open(QIODevice::ReadOnly));
            const QByteArray text = report.readAll();
            QVERIFY2(text.endsWith("\r\n"), qPrintable(QString("run %1").arg(i)));
            QVERIFY(text.contains("Low  Z termination ="));
            const QStringList panel = f.Panel();
            if (!panel.isEmpty()) {
                ++completed;
                QVERIFY2(text.contains(("        " + panel.back() + "\r\n").toUtf8()),
                         qPrintable(QString("run %1: %2").arg(i).arg(panel.back())));
            }
        }
        const long after = ResidentKiB();
        qInfo("%d Calculates, %d listed designs; resident memory after warm-up %ld KiB, at the end %ld KiB", runs,
              completed, before, after);
        QVERIFY(completed > runs / 3);
#if !defined(ZEMBRO_ADDRESS_SANITIZER)
        // A few pages of allocator slack; a leak of one small object per run
        // would show as hundreds of KiB.
        QVERIFY2(after - before < 512, qPrintable(QString("grew by %1 KiB").arg(after - before)));
#endif
    }
};

QTEST_MAIN(Soak)
#include "soak_test.moc"
