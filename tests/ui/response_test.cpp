// The menu bar, the exports and the Response window, driven as a user drives them.

#include <QFile>
#include <QMenuBar>
#include <QTest>

#include "analysis/network_analysis.h"
#include "ui/look.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The plotted value of a curve nearest to a frequency.
double ValueNear(const PlotData& data, const PlotCurve& curve, double ghz) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < data.FrequenciesGHz.size(); ++i) {
        if (std::abs(data.FrequenciesGHz[i] - ghz) < std::abs(data.FrequenciesGHz[best] - ghz)) best = i;
    }
    return curve.Values[best];
}

}  // namespace

class Response : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void theMenusFollowTheDesktopsConventions() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        QStringList menus;
        for (QAction* menu : w.menuBar()->actions()) menus << menu->text();
        QCOMPARE(menus, QStringList({"&File", "&View", "&Help"}));
        QCOMPARE(w.ActionPrint->shortcut(), QKeySequence(QKeySequence::Print));
        QCOMPARE(w.ActionQuit->shortcut(), QKeySequence(QKeySequence::Quit));
        // The controls keep their places within the client area, below the menu bar.
        QVERIFY(w.Client->geometry().top() >= w.menuBar()->geometry().bottom());
        QCOMPARE(w.Client->size(), QSize(Twips(5970), Twips(5085)));
        QCOMPARE(w.Calc_Zembro->geometry(), TwipsRect(1320, 4260, 1392, 312));

        w.ActionAbout->trigger();
        QVERIFY(w.About()->isVisible());
        w.ActionPrint->trigger();
        QCOMPARE(w.Error_text->text(), QString("NO REPORT TO PRINT"));
        w.ActionQuit->trigger();
        QVERIFY(!w.isVisible());
    }

    void theResponseFollowsEveryCalculate() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        w.ActionResponse->trigger();
        ResponseWindow* r = w.Response();
        QVERIFY(r->isVisible());
        QVERIFY(r->InsertionLoss->Data().Curves.empty());

        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.N4);
        Click(w.Calc_Zembro);
        const PlotData& loss = r->InsertionLoss->Data();
        QCOMPARE(loss.Curves.size(), std::size_t(2));
        QCOMPARE(loss.LowerEdgeGHz, 2.0);
        QCOMPARE(loss.UpperEdgeGHz, 4.0);
        QVERIFY(loss.FrequenciesGHz.front() < 2.0 && loss.FrequenciesGHz.back() > 4.0);
        // In the band the computed ladder loses at most the designed ripple, 0.1161 dB.
        const double ripple = 10 * std::log10(1 + w.Controller().State().EpsilonSq);
        for (double ghz : {2.0, 2.5, 3.0, 3.5, 4.0}) {
            const double db = ValueNear(loss, loss.Curves[0], ghz);
            QVERIFY2(db >= -1e-9 && db <= ripple + 0.01, qPrintable(QString::number(db)));
        }
        // Below the band the quasi-lowpass ladder passes the mismatch loss, 1.94 dB at DC.
        QVERIFY(ValueNear(loss, loss.Curves[0], loss.FrequenciesGHz.front()) < 1.95);
        QCOMPARE(loss.References.size(), std::size_t(1));

        // An absorbing design redraws both plots and tells the limit.
        Click(w.LC_abs);
        QTest::keyClicks(w.Absorption()->LC_text, "1");
        Click(w.Calc_Zembro);
        QCOMPARE(r->InsertionLoss->Data().References.size(), std::size_t(2));  // ripple and offset
        QVERIFY(r->Limit->text().contains("Gain-bandwidth limit"));

        Click(r->VswrChoice);
        QCOMPARE(r->Reflection->Data().ValueUnit, QString(":1"));
        QVERIFY(ValueNear(r->Reflection->Data(), r->Reflection->Data().Curves[0], 3.0) >= 1.0);

        // A load beyond what N = 4 absorbs: no curves, and the advice.
        Type(w.Absorption()->LC_text, "2.5");
        Click(w.Calc_Zembro);
        QVERIFY(r->InsertionLoss->Data().Curves.empty());
        QVERIFY(r->Limit->text().contains("largest load Q"));

        Click(w.Absorption()->LC_man);
        Type(w.Manual()->Offset_text, "0.1");
        Click(w.Calc_Zembro);
        QCOMPARE(r->InsertionLoss->Data().Curves.size(), std::size_t(2));
        QVERIFY(r->InsertionLoss->ReadoutAt(3.0).startsWith("3.0000 GHz"));
    }

    void exportsGoWhereTheFileDialogSays() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        QString chosen;
        w.Controller().SetFileChooser([&](const QString&, const QString& suggestion, const QString&) {
            chosen = f.folder.filePath(suggestion);
            return chosen;
        });
        w.ActionExportSpice->trigger();
        QCOMPARE(w.Error_text->text(), QString("NO DESIGN TO EXPORT"));
        QVERIFY(chosen.isEmpty());

        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.N4);
        Click(w.Calc_Zembro);
        w.ActionExportSpice->trigger();
        QVERIFY(ReadAll(chosen).contains(".SUBCKT"));
        w.ActionExportTouchstone->trigger();
        QVERIFY(chosen.endsWith(".s2p"));
        QVERIFY(ReadAll(chosen).contains("# GHZ S"));
        w.ActionExportTable->trigger();
        QVERIFY(chosen.endsWith(".csv"));
        QVERIFY(ReadAll(chosen).contains("Nano-Henry") || ReadAll(chosen).contains("nH"));
        QVERIFY(w.Error_text->text().isEmpty());

        // A cancelled dialog writes nothing; a place that cannot be written says so.
        w.Controller().SetFileChooser([](const QString&, const QString&, const QString&) { return QString(); });
        w.ActionExportSpice->trigger();
        QVERIFY(w.Error_text->text().isEmpty());
        w.Controller().SetFileChooser(
            [](const QString&, const QString&, const QString&) { return QString("/proc/self/x.cir"); });
        w.ActionExportSpice->trigger();
        QCOMPARE(w.Error_text->text(), QString("EXPORT FILE COULD NOT BE WRITTEN"));

        // The report file itself, by any of its names: refused, the report kept.
        const QByteArray report = ReadAll(f.ReportPath());
        QVERIFY(report.contains("R=50 Ohm"));
        for (const QString& name : {f.ReportPath(), QString("zembro.prt"), f.folder.filePath("sub/../zembro.prt")}) {
            w.Controller().SetFileChooser([name](const QString&, const QString&, const QString&) { return name; });
            w.Error_text->clear();
            w.ActionExportTable->trigger();
            QCOMPARE(w.Error_text->text(), QString("CHOSEN FILE IS THE REPORT"));
            QCOMPARE(ReadAll(f.ReportPath()), report);
        }

        // A band whose radians per second overflow: no Touchstone file.
        f.TypeDesign("1e300", "1e301", "50", "10");
        Click(w.N2);
        Click(w.Calc_Zembro);
        QVERIFY(w.Error_text->text().isEmpty());
        const QString far = f.folder.filePath("far.s2p");
        w.Controller().SetFileChooser([far](const QString&, const QString&, const QString&) { return far; });
        w.ActionExportTouchstone->trigger();
        QCOMPARE(w.Error_text->text(), QString("EXPORT BEYOND RANGE"));
        QVERIFY(!QFile::exists(far));
    }
};

QTEST_MAIN(Response)
#include "response_test.moc"
