// Designs saved from the windows and opened into them: every control comes
// back as it was saved, no Calculate runs, and a file that is no design
// changes nothing but the status line.

#include <unistd.h>

#include <QFile>
#include <QTest>
#include <functional>

#include "core/design_format.h"
#include "io/design_files.h"
#include "report/design_report.h"
#include "support/designs.h"
#include "ui/look.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

QString On(bool value) { return value ? "on" : "off"; }

// Every control of the windows that a design sets, as "name: state" lines:
// the texts of the boxes, each option chosen and offered, the load entry's
// caption and shade, the zero rows of the order shown and their sides (a
// row's side is right when its right option is chosen, left otherwise, as a
// design reads it), which secondary windows show. Windows that do not exist
// yet are made, hidden, as a Calculate would make them.
QStringList Controls(MainWindow& w) {
    const MainWindowDriver d(w);
    QStringList c;
    const bool absorptionShown = w.HasAbsorption() && w.Absorption()->isVisible();
    const bool manualShown = w.HasManual() && w.Manual()->isVisible();
    c << "Absorption window shown: " + On(absorptionShown) << "Manual window shown: " + On(manualShown)
      << "Response window shown: " + On(w.HasResponse() && w.Response()->isVisible());
    for (const QString box : {"F1_text", "F2_text", "Zhigh_text", "Zlow_text"}) {
        c << box + ": \"" + d.Text(box) + "\"";
    }
    for (const QString option : {"N2", "N4", "N6", "N8", "N10", "LC_abs", "LC_noabs", "QLP_select", "QHP_select"}) {
        c << option + ": " + On(d.Checked(option));
    }
    const AbsorptionDriver a = d.Absorption();
    for (const QString option : {"SRL", "SRC", "PRC", "PRL", "LC_auto", "LC_man"}) {
        c << option + ": " + On(a.Checked(option)) + (a.Enabled(option) ? "" : ", not offered");
    }
    c << "LC_label: \"" + a.Text("LC_label") + "\"" << "LC_text: \"" + a.Text("LC_text") + "\""
      << "LC_text shade: " + a.Background("LC_text").name() << "QLP_label: " + a.Background("QLP_label").name()
      << "QHP_label: " + a.Background("QHP_label").name();
    const ManualDriver m = d.Manual();
    int halfOrder = 0;
    for (int row = 1; row <= 5; ++row) halfOrder += m.Shown(ZeroRow(row));
    c << QString("zero rows shown: %1").arg(halfOrder);
    for (int zero = 1; zero <= halfOrder; ++zero) {
        const int row = ManualWindow::RowOfZero(halfOrder, zero);
        c << QString("zero pair %1 (row %2): ").arg(zero).arg(row) + (m.Checked(ZeroRight(row)) ? "right" : "left")
          << QString("row %1 shown: ").arg(row) + On(m.Shown(ZeroRow(row)));
    }
    c << "Offset_text: \"" + m.Text("Offset_text") + "\"" << "VSWR_select: " + On(m.Checked("VSWR_select"))
      << "dB_select: " + On(m.Checked("dB_select"));
    return c;
}

// Where the two lists differ, line by line.
QString Differences(const QStringList& expected, const QStringList& actual) {
    QString out;
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString e = i < expected.size() ? expected[i] : "(none)";
        const QString a = i < actual.size() ? actual[i] : "(none)";
        if (e != a) out += "\n  saved " + e + "\n  shown " + a;
    }
    return out;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A way of leaving the windows, as a user does it.
struct Session {
    const char* name;
    std::function<void(MainWindowFixture&)> drive;
};

std::vector<Session> Sessions() {
    return {
        {"the example, calculated",
         [](MainWindowFixture& f) {
             f.TypeDesign("2", "4", "50", "12.5");
             f.Driver().Click("N4");
             f.Driver().Calculate();
         }},
        {"an automatic shunt R-L, quasi-highpass, texts read in part",
         [](MainWindowFixture& f) {
             const MainWindowDriver d = f.Driver();
             f.TypeDesign(" 2,5 ", "4GHz", "50", "");
             d.Click("N6");
             d.Click("QHP_select");
             d.Click("LC_abs");
             d.Absorption().Click("PRL");
             d.Absorption().Type("LC_text", "3 nH");
         }},
        {"manual placement in VSWR, pairs 1 and 3 right, the Response window shown",
         [](MainWindowFixture& f) {
             const MainWindowDriver d = f.Driver();
             f.TypeDesign("1", "9", "100", "1");
             d.Click("N8");
             d.Click("LC_abs");
             d.Absorption().Click("LC_man");
             const ManualDriver m = d.Manual();
             m.Click(ZeroRight(ManualWindow::RowOfZero(4, 1)));
             m.Click(ZeroRight(ManualWindow::RowOfZero(4, 3)));
             m.Click("VSWR_select");
             m.Type("Offset_text", "1.2");
             d.Calculate();
             d.Trigger("ActionResponse");
         }},
        {"manual chosen and its sides set, then no absorption",
         [](MainWindowFixture& f) {
             const MainWindowDriver d = f.Driver();
             f.TypeDesign("2", "4", "50", "12.5");
             d.Click("N10");
             d.Click("LC_abs");
             d.Absorption().Click("LC_man");
             d.Manual().Click(ZeroRight(ManualWindow::RowOfZero(5, 5)));
             d.Manual().Type("Offset_text", "0.25");
             d.Click("LC_noabs");
         }},
        {"the Absorption window closed by its close box in the automatic mode",
         [](MainWindowFixture& f) {
             const MainWindowDriver d = f.Driver();
             f.TypeDesign("2", "4", "50", "12.5");
             d.Click("LC_abs");
             d.Absorption().Click("PRC");
             d.Absorption().Type("LC_text", "1");
             QPointer<AbsorptionWindow> a = d->Absorption();
             a->close();
             QTRY_VERIFY(a.isNull());
         }},
        {"texts of tabs, quotes, backslashes and letters beyond ASCII",
         [](MainWindowFixture& f) {
             const MainWindowDriver d = f.Driver();
             d.SetText("F1_text", "\t2\t");
             d.SetText("F2_text", "4 \"GHz\" \\x41");
             d.SetText("Zhigh_text", QString::fromUtf8("50 \u03A9"));
             d.SetText("Zlow_text", "# = 12.5");
             d.Click("N2");
         }},
    };
}

}  // namespace

class SavedDesigns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // Each session saved, then opened into a fresh main window and into one
    // that another session left: every control as it was saved.
    void aSavedDesignReopensEveryControl_data() {
        QTest::addColumn<int>("session");
        const std::vector<Session> sessions = Sessions();
        for (int i = 0; i < static_cast<int>(sessions.size()); ++i) QTest::newRow(sessions[i].name) << i;
    }
    void aSavedDesignReopensEveryControl() {
        QFETCH(int, session);
        const std::vector<Session> sessions = Sessions();
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        sessions[session].drive(f);
        const QString file = f.folder.filePath("saved.zembro");
        f.window->Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        const QStringList saved = Controls(*f.window);
        d.Trigger("ActionSaveDesign");
        QCOMPARE(d.Status(), QString());
        QVERIFY(ReadAll(file).startsWith("zembro-design 1\n"));

        for (const bool fresh : {true, false}) {
            MainWindow other;
            other.show();
            const MainWindowDriver o(other);
            if (!fresh) {
                // Another session's windows, into which the design is opened.
                MainWindowFixture g;
                sessions[(session + 1) % sessions.size()].drive(g);
                const QString elsewhere = g.folder.filePath("elsewhere.zembro");
                g.window->Controller().SetFileChooser([&](const QString&, const QString&, const QString&) {
                    return elsewhere;
                });
                g.Driver().Trigger("ActionSaveDesign");
                other.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) {
                    return elsewhere;
                });
                o.Trigger("ActionOpenDesign");
                QVERIFY(Controls(other) != saved);
            }
            other.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return file; });
            o.Trigger("ActionOpenDesign");
            QCOMPARE(o.Status(), QString());
            const QStringList shown = Controls(other);
            QVERIFY2(shown == saved, qPrintable((fresh ? "into a fresh window:" : "over another design:") +
                                                Differences(saved, shown)));
            // Saved again, the same file.
            const QString again = f.folder.filePath("again.zembro");
            other.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return again; });
            o.Trigger("ActionSaveDesign");
            QCOMPARE(ReadAll(again), ReadAll(file));
        }
    }

    // Opening runs no Calculate: the report file stays as it was, the panel
    // and status line are emptied and the exports withdrawn, since no design
    // of these inputs is listed; the next Calculate designs what was opened.
    // Quitting with inputs changed since the last save (or since the start)
    // asks first: Cancel goes on, Save saves and quits, a save cancelled or
    // refused goes on; nothing changed quits at once.
    void quittingWithUnsavedInputsAsksFirst() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        QStringList asked;
        MainWindow::QuitAnswer answer = MainWindow::QuitAnswer::Cancel;
        w.SetQuitQuestion([&](const QString& unsaved) {
            asked << unsaved;
            return answer;
        });
        QString target;
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return target; });

        f.TypeDesign("2", "4", "50", "12.5");
        d.Trigger("ActionQuit");
        QCOMPARE(asked, QStringList{"The inputs have changed since they were last saved."});
        QVERIFY(w.isVisible());  // Cancel
        answer = MainWindow::QuitAnswer::Save;
        d.Trigger("ActionQuit");  // the file dialog cancelled
        QVERIFY(w.isVisible());
        target = f.ReportPath();  // refused: the report file
        d.Trigger("ActionQuit");
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(target));
        target = f.folder.filePath("quit.zembro");
        d.Trigger("ActionQuit");
        QVERIFY(!w.isVisible());
        QCOMPARE(asked.size(), 4);
        QCOMPARE(OpenDesignFile(target.toStdString()).Design.Request.UpperFreqText, std::string("4"));

        // Saved, or opened, and not changed since: no question.
        w.show();
        asked.clear();
        d.Calculate();  // a design changes no input
        d.Trigger("ActionQuit");
        QVERIFY(asked.isEmpty() && !w.isVisible());
        w.show();
        d.Click("N6");
        w.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return target; });
        d.Trigger("ActionOpenDesign");
        QVERIFY(d.Checked("N2"));
        d.Trigger("ActionQuit");
        QVERIFY(asked.isEmpty() && !w.isVisible());
        w.show();
        d.Click("QHP_select");
        answer = MainWindow::QuitAnswer::Discard;
        w.close();  // the close box asks too
        QCOMPARE(asked.size(), 1);
        QVERIFY(!w.isVisible());
    }

    void openingADesignRunsNoCalculate() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        SavedDesign design;
        design.Request = zembro::testing::ManualRequest("0.3", 6, {2});
        design.Windows = {true, true, true};
        const QString file = f.folder.filePath("manual.zembro");
        WriteAll(file, QByteArray::fromStdString(DesignFileText(design)));

        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Calculate();
        d.Trigger("ActionResponse");
        d.Type("F2_text", "1");
        d.Calculate();  // a design that stops: its status on the line
        d.Type("F2_text", "4");
        d.Calculate();
        const QByteArray report = ReadAll(f.ReportPath());
        QVERIFY(!f.Panel().isEmpty());
        QVERIFY(d.Enabled("ActionExportSpice"));

        w.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        d.Trigger("ActionOpenDesign");
        QCOMPARE(ReadAll(f.ReportPath()), report);
        QVERIFY(f.Panel().isEmpty());
        QCOMPARE(d.Status(), QString());
        QVERIFY(!w.Controller().LastDesign().Present);
        QVERIFY(!d.Enabled("ActionExportSpice"));
        QVERIFY(!d.Enabled("ActionExportTouchstone"));
        QVERIFY(w.Response()->isVisible());
        QCOMPARE(d.Response().Readout(), QString("Calculate a design to see its response."));
        QVERIFY(w.Absorption()->isVisible());
        QVERIFY(w.Manual()->isVisible());
        // Without a Calculate no box says it was read as empty.
        for (const char* box : {"F1_text", "F2_text", "Zhigh_text", "Zlow_text"}) QVERIFY(!d.Marked(box));

        d.Calculate();
        zembro::testing::DesignRun engine(design.Request);
        QStringList expected;
        for (const std::string& line : engine.View.Panel) expected << QString::fromStdString(line);
        QCOMPARE(f.Panel(), expected);
        QCOMPARE(ReadAll(f.ReportPath()), QByteArray::fromStdString(engine.Report()));
    }

    // Texts of bytes that are not UTF-8, which the format keeps byte for
    // byte: shown with the replacement character, saved again as they were
    // opened, and read by Calculate as zembro-batch reads them; a box typed
    // into afresh saves what was typed.
    void textsThatAreNotUtf8AreSavedAsTheyWereOpened() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        SavedDesign design;
        design.Request = zembro::testing::Request("2\xff", "4\x80", "50\xc3", "12.5\xed\xa0\x80", 4);
        design.Request.Absorb = true;
        design.Request.LoadElementText = "1.5\xf4\x90\x80\x80";
        design.Request.OffsetText = "0.3\xfe";
        design.Windows = {true, false, false};
        const QString file = f.folder.filePath("bytes.zembro");
        const QByteArray bytes = QByteArray::fromStdString(DesignFileText(design));
        WriteAll(file, bytes);
        f.window->Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        d.Trigger("ActionOpenDesign");
        QCOMPARE(d.Status(), QString());
        QCOMPARE(d.Text("F1_text"), QString::fromUtf8("2\xef\xbf\xbd"));

        const QString again = f.folder.filePath("again.zembro");
        f.window->Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return again; });
        d.Trigger("ActionSaveDesign");
        QCOMPARE(d.Status(), QString());
        QCOMPARE(ReadAll(again), bytes);

        d.Calculate();
        zembro::testing::DesignRun engine(design.Request);
        QStringList expected;
        for (const std::string& line : engine.View.Panel) expected << QString::fromStdString(line);
        QCOMPARE(f.Panel(), expected);

        d.Type("F1_text", "3");
        d.Trigger("ActionSaveDesign");
        SavedDesign typed = design;
        typed.Request.LowerFreqText = "3";
        QCOMPARE(ReadAll(again), QByteArray::fromStdString(DesignFileText(typed)));
    }

    // Each file that is no design: its status text on the line, what is
    // wrong and where in the line's tooltip, and nothing else changed: every
    // control, the panel, the last design, the report file.
    void aFileThatIsNoDesignChangesNothing() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        Sessions()[2].drive(f);  // manual placement, calculated, the Response window shown
        const QString good = QString::fromStdString(DesignFileText(w.ReadSavedDesign()));
        const QDir folder(f.folder.path());
        QVERIFY(folder.mkdir("a folder"));
        const struct {
            const char* name;
            QString file;
            QByteArray bytes;  // written as the file, unless null
            DesignFileFault fault;
            const char* tip;
        } cases[] = {
            {"no such file", "missing.zembro", {}, DesignFileFault::Unreadable,
             "missing.zembro: cannot be read (No such file or directory)"},
            {"a folder", "a folder", {}, DesignFileFault::Unreadable, "a folder: not a plain file"},
            {"a later version", "v2.zembro", good.toUtf8().replace("zembro-design 1", "zembro-design 2"),
             DesignFileFault::UnknownVersion, "v2.zembro: a design file of version \"2\", this Zembro reads version 1"},
            {"an unknown key", "key.zembro", good.toUtf8() + "colour = red\n", DesignFileFault::UnknownKey,
             "key.zembro: line 20: unknown key \"colour\""},
            {"a missing key", "missing-key.zembro", good.toUtf8().replace("load = SRL\n", ""),
             DesignFileFault::MissingKey, "missing-key.zembro: no line gives load"},
            {"a key twice", "twice.zembro", good.toUtf8() + "order = 2\n", DesignFileFault::BadLine,
             "twice.zembro: line 20: order is given a second time (first on line 8)"},
            {"a bad value", "value.zembro", good.toUtf8().replace("order = 8", "order = 12"),
             DesignFileFault::BadValue, "value.zembro: line 8: order \"12\" is not 2, 4, 6, 8 or 10"},
            {"not text", "binary.zembro", good.toUtf8() + QByteArray("\0\1\2", 3), DesignFileFault::NotText,
             "binary.zembro: not a text file: line 20 holds a NUL byte"},
            {"too large", "large.zembro", good.toUtf8() + QByteArray(MaxDesignFileBytes, '#'),
             DesignFileFault::TooLarge, "large.zembro: larger than 1 MiB, more than any design file holds"},
        };
        const QStringList controls = Controls(w);
        const QStringList panel = f.Panel();
        const QByteArray report = ReadAll(f.ReportPath());
        for (const auto& c : cases) {
            const QString path = folder.filePath(c.file);
            if (!c.bytes.isNull()) WriteAll(path, c.bytes);
            w.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return path; });
            d.Trigger("ActionOpenDesign");
            QVERIFY2(d.Status() == DesignFileStatus(c.fault), c.name);
            QVERIFY2(d.StatusTip() == c.tip, qPrintable(QString(c.name) + ": " + d.StatusTip()));
            QVERIFY2(Controls(w) == controls, qPrintable(QString(c.name) + Differences(controls, Controls(w))));
            QVERIFY2(f.Panel() == panel, c.name);
            QVERIFY2(w.Controller().LastDesign().Listed(), c.name);
            QVERIFY2(d.Enabled("ActionExportSpice"), c.name);
            QVERIFY2(ReadAll(f.ReportPath()) == report, c.name);
        }
        // The next Calculate's status takes the place of the message and its tooltip.
        d.Calculate();
        QCOMPARE(d.Status(), QString());
        QCOMPARE(d.StatusTip(), QString());
    }

    // A design kept in the report file of the working folder (a design file
    // copied onto zembro.prt), by any name of it: never opened, since the
    // first Calculate would write over it. Only the status line changes; a
    // design file of that name in another folder opens as any other.
    void theReportFileIsNeverOpenedAsADesign() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        SavedDesign design;
        design.Request = zembro::testing::ManualRequest("0.3", 6, {2});
        design.Windows = {true, true, true};
        const QByteArray text = QByteArray::fromStdString(DesignFileText(design));
        Sessions()[0].drive(f);
        WriteAll(f.ReportPath(), text);
        const QDir folder(f.folder.path());
        QVERIFY(folder.mkdir("sub"));
        QVERIFY(QFile::link(f.ReportPath(), folder.filePath("linked.zembro")));
        QVERIFY(::link(f.ReportPath().toLocal8Bit().constData(),
                       folder.filePath("sub/hard.zembro").toLocal8Bit().constData()) == 0);
        const QStringList controls = Controls(w);
        const QStringList panel = f.Panel();
        for (const QString& name : {f.ReportPath(), QString("zembro.prt"), folder.filePath("sub/../zembro.prt"),
                                    folder.filePath("linked.zembro"), folder.filePath("sub/hard.zembro")}) {
            w.Controller().SetOpenFileChooser([name](const QString&, const QString&, const QString&) { return name; });
            d.Clear("Error_text");
            d.Trigger("ActionOpenDesign");
            QVERIFY2(d.Status() == "CHOSEN FILE IS THE REPORT", qPrintable(name + ": " + d.Status()));
            QVERIFY2(d.StatusTip().contains("is the report file"), qPrintable(d.StatusTip()));
            QVERIFY2(Controls(w) == controls, qPrintable(name + Differences(controls, Controls(w))));
            QCOMPARE(f.Panel(), panel);
            QVERIFY(w.Controller().LastDesign().Listed());
            QCOMPARE(ReadAll(f.ReportPath()), text);
        }
        QTemporaryDir elsewhere;
        const QString kept = QDir(elsewhere.path()).filePath("zembro.prt");
        WriteAll(kept, text);
        w.Controller().SetOpenFileChooser([kept](const QString&, const QString&, const QString&) { return kept; });
        d.Trigger("ActionOpenDesign");
        QCOMPARE(d.Status(), QString());
        QVERIFY(Controls(w) != controls);
    }

    // The design file the windows' design was opened from, or saved into,
    // is no place for an export of it: each export, the bill of materials
    // and the Response window's sweep are refused, the file kept. Saving the
    // design into it again is its save.
    void noExportReplacesTheDesignFileOfTheDesign() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        SavedDesign design;
        design.Request = zembro::testing::ManualRequest("0.3", 6, {2});
        design.Windows = {true, true, true};
        const QString file = f.folder.filePath("match.zembro");
        const QByteArray text = QByteArray::fromStdString(DesignFileText(design));
        WriteAll(file, text);
        w.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        d.Trigger("ActionOpenDesign");
        d.Calculate();
        QVERIFY(w.Controller().LastDesign().Listed());
        const QDir folder(f.folder.path());
        QVERIFY(QFile::link(file, folder.filePath("linked.cir")));
        for (const QString& name : {file, QString("match.zembro"), folder.filePath("linked.cir")}) {
            w.Controller().SetFileChooser([name](const QString&, const QString&, const QString&) { return name; });
            for (const char* action : {"ActionExportSpice", "ActionExportTouchstone", "ActionExportTouchstone50",
                                       "ActionExportTable"}) {
                d.Clear("Error_text");
                d.Trigger(action);
                QVERIFY2(d.Status() == "CHOSEN FILE IS THE DESIGN FILE",
                         qPrintable(name + ", " + action + ": " + d.Status()));
                QCOMPARE(ReadAll(file), text);
            }
        }
        // The Response window's sweep, into another name of the file.
        const QString sweep = folder.filePath("sweep.csv");
        QVERIFY(::link(file.toLocal8Bit().constData(), sweep.toLocal8Bit().constData()) == 0);
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();
        r->SetFileChooser([&](const QString&, const QString&, const QString&) { return sweep; });
        r.Click("SaveButton");
        QVERIFY2(r.Readout().contains("is the design file: nothing saved"), qPrintable(r.Readout()));
        QCOMPARE(ReadAll(sweep), text);
        QCOMPARE(ReadAll(file), text);
        // Saved again into its own file; then saved as another, which is the
        // design's file from then on, and the first is free for an export.
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        d.Trigger("ActionSaveDesign");
        QCOMPARE(d.Status(), QString());
        QVERIFY(ReadAll(file).startsWith("zembro-design 1\n"));
        const QString other = f.folder.filePath("other.zembro");
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return other; });
        d.Trigger("ActionSaveDesign");
        d.Trigger("ActionExportSpice");
        QCOMPARE(d.Status(), QString("CHOSEN FILE IS THE DESIGN FILE"));
        QVERIFY(ReadAll(other).startsWith("zembro-design 1\n"));
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        d.Trigger("ActionExportSpice");
        QCOMPARE(d.Status(), QString());
        QVERIFY(ReadAll(file).contains(".SUBCKT") || ReadAll(file).contains(".subckt"));
    }

    // Saving asks for a file; a cancelled dialog writes nothing, the report
    // file by any of its names is refused and kept, a place that cannot be
    // written says so and leaves what was there.
    void aDesignIsSavedWholeAndNeverOntoTheReport() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        Sessions()[0].drive(f);
        const QByteArray report = ReadAll(f.ReportPath());
        int asked = 0;
        QString caption, suggestion;
        w.Controller().SetFileChooser([&](const QString& c, const QString& s, const QString&) {
            ++asked;
            caption = c;
            suggestion = s;
            return QString();
        });
        d.Trigger("ActionSaveDesign");
        QCOMPARE(asked, 1);
        QCOMPARE(caption, QString("Save design"));
        QVERIFY(suggestion.endsWith(".zembro"));
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{"zembro.prt"});

        for (const QString& name : {f.ReportPath(), QString("zembro.prt"), f.folder.filePath("sub/../zembro.prt")}) {
            w.Controller().SetFileChooser([name](const QString&, const QString&, const QString&) { return name; });
            d.Clear("Error_text");
            d.Trigger("ActionSaveDesign");
            QCOMPARE(d.Status(), QString("CHOSEN FILE IS THE REPORT"));
            QCOMPARE(ReadAll(f.ReportPath()), report);
        }

        const QString kept = f.folder.filePath("kept.zembro");
        WriteAll(kept, "an earlier design\n");
        QVERIFY(QFile::setPermissions(kept, QFileDevice::ReadOwner));
        for (const QString& place : {QString("/proc/self/x.zembro"), kept}) {
            w.Controller().SetFileChooser([place](const QString&, const QString&, const QString&) { return place; });
            d.Clear("Error_text");
            d.Trigger("ActionSaveDesign");
            QCOMPARE(d.Status(), QString(DesignNotSavedStatus));
            QVERIFY(!d.StatusTip().isEmpty());
        }
        QCOMPARE(ReadAll(kept), QByteArray("an earlier design\n"));
        // The panel keeps the design listed.
        QVERIFY(w.Controller().LastDesign().Listed());
    }
};

QTEST_MAIN(SavedDesigns)
#include "design_windows_test.moc"
