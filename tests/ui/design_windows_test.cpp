// Designs saved from the windows and opened into them: every control comes
// back as it was saved, no Calculate runs, and a file that is no design
// changes nothing but the status line.

#include <QFile>
#include <QTest>
#include <functional>

#include "core/design_format.h"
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
    QStringList c;
    const bool absorptionShown = w.HasAbsorption() && w.Absorption()->isVisible();
    const bool manualShown = w.HasManual() && w.Manual()->isVisible();
    c << "Absorption window shown: " + On(absorptionShown) << "Manual window shown: " + On(manualShown)
      << "Response window shown: " + On(w.HasResponse() && w.Response()->isVisible());
    for (NumberBox* box : {w.F1_text, w.F2_text, w.Zhigh_text, w.Zlow_text}) {
        c << box->objectName() + ": \"" + box->text() + "\"";
    }
    for (QRadioButton* option : {w.N2, w.N4, w.N6, w.N8, w.N10, w.LC_abs, w.LC_noabs, w.QLP_select, w.QHP_select}) {
        c << option->objectName() + ": " + On(option->isChecked());
    }
    AbsorptionWindow* a = w.Absorption();
    for (QRadioButton* option : {a->SRL, a->SRC, a->PRC, a->PRL, a->LC_auto, a->LC_man}) {
        c << option->objectName() + ": " + On(option->isChecked()) + (option->isEnabled() ? "" : ", not offered");
    }
    c << "LC_label: \"" + a->LC_label->text() + "\"" << "LC_text: \"" + a->LC_text->text() + "\""
      << "LC_text shade: " + BackgroundOf(a->LC_text).name() << "QLP_label: " + BackgroundOf(a->QLP_label).name()
      << "QHP_label: " + BackgroundOf(a->QHP_label).name();
    ManualWindow* m = w.Manual();
    int halfOrder = 0;
    for (int row = 1; row <= 5; ++row) halfOrder += m->Zeros[row]->isVisibleTo(m);
    c << QString("zero rows shown: %1").arg(halfOrder);
    for (int zero = 1; zero <= halfOrder; ++zero) {
        const int row = ManualWindow::RowOfZero(halfOrder, zero);
        c << QString("zero pair %1 (row %2): ").arg(zero).arg(row) + (m->Zero_R[row]->isChecked() ? "right" : "left")
          << QString("row %1 shown: ").arg(row) + On(m->Zeros[row]->isVisibleTo(m));
    }
    c << "Offset_text: \"" + m->Offset_text->text() + "\"" << "VSWR_select: " + On(m->VSWR_select->isChecked())
      << "dB_select: " + On(m->dB_select->isChecked());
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
             Click(f.window->N4);
             Click(f.window->Calc_Zembro);
         }},
        {"an automatic shunt R-L, quasi-highpass, texts read in part",
         [](MainWindowFixture& f) {
             MainWindow& w = *f.window;
             f.TypeDesign(" 2,5 ", "4GHz", "50", "");
             Click(w.N6);
             Click(w.QHP_select);
             Click(w.LC_abs);
             Click(w.Absorption()->PRL);
             Type(w.Absorption()->LC_text, "3 nH");
         }},
        {"manual placement in VSWR, pairs 1 and 3 right, the Response window shown",
         [](MainWindowFixture& f) {
             MainWindow& w = *f.window;
             f.TypeDesign("1", "9", "100", "1");
             Click(w.N8);
             Click(w.LC_abs);
             Click(w.Absorption()->LC_man);
             ManualWindow* m = w.Manual();
             Click(m->Zero_R[ManualWindow::RowOfZero(4, 1)]);
             Click(m->Zero_R[ManualWindow::RowOfZero(4, 3)]);
             Click(m->VSWR_select);
             Type(m->Offset_text, "1.2");
             Click(w.Calc_Zembro);
             w.ActionResponse->trigger();
         }},
        {"manual chosen and its sides set, then no absorption",
         [](MainWindowFixture& f) {
             MainWindow& w = *f.window;
             f.TypeDesign("2", "4", "50", "12.5");
             Click(w.N10);
             Click(w.LC_abs);
             Click(w.Absorption()->LC_man);
             Click(w.Manual()->Zero_R[ManualWindow::RowOfZero(5, 5)]);
             Type(w.Manual()->Offset_text, "0.25");
             Click(w.LC_noabs);
         }},
        {"the Absorption window closed by its close box in the automatic mode",
         [](MainWindowFixture& f) {
             MainWindow& w = *f.window;
             f.TypeDesign("2", "4", "50", "12.5");
             Click(w.LC_abs);
             Click(w.Absorption()->PRC);
             Type(w.Absorption()->LC_text, "1");
             QPointer<AbsorptionWindow> a = w.Absorption();
             a->close();
             QTRY_VERIFY(a.isNull());
         }},
        {"texts of tabs, quotes, backslashes and letters beyond ASCII",
         [](MainWindowFixture& f) {
             MainWindow& w = *f.window;
             w.F1_text->setText("\t2\t");
             w.F2_text->setText("4 \"GHz\" \\x41");
             w.Zhigh_text->setText(QString::fromUtf8("50 \u03A9"));
             w.Zlow_text->setText("# = 12.5");
             Click(w.N2);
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
        sessions[session].drive(f);
        const QString file = f.folder.filePath("saved.zembro");
        f.window->Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        const QStringList saved = Controls(*f.window);
        f.window->ActionSaveDesign->trigger();
        QCOMPARE(f.window->Error_text->text(), QString());
        QVERIFY(ReadAll(file).startsWith("zembro-design 1\n"));

        for (const bool fresh : {true, false}) {
            MainWindow other;
            other.show();
            if (!fresh) {
                // Another session's windows, into which the design is opened.
                MainWindowFixture g;
                sessions[(session + 1) % sessions.size()].drive(g);
                const QString elsewhere = g.folder.filePath("elsewhere.zembro");
                g.window->Controller().SetFileChooser([&](const QString&, const QString&, const QString&) {
                    return elsewhere;
                });
                g.window->ActionSaveDesign->trigger();
                other.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) {
                    return elsewhere;
                });
                other.ActionOpenDesign->trigger();
                QVERIFY(Controls(other) != saved);
            }
            other.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return file; });
            other.ActionOpenDesign->trigger();
            QCOMPARE(other.Error_text->text(), QString());
            const QStringList shown = Controls(other);
            QVERIFY2(shown == saved, qPrintable((fresh ? "into a fresh window:" : "over another design:") +
                                                Differences(saved, shown)));
            // Saved again, the same file.
            const QString again = f.folder.filePath("again.zembro");
            other.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return again; });
            other.ActionSaveDesign->trigger();
            QCOMPARE(ReadAll(again), ReadAll(file));
        }
    }

    // Opening runs no Calculate: the report file stays as it was, the panel
    // and status line are emptied and the exports withdrawn, since no design
    // of these inputs is listed; the next Calculate designs what was opened.
    void openingADesignRunsNoCalculate() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        SavedDesign design;
        design.Request = zembro::testing::ManualRequest("0.3", 6, {2});
        design.Windows = {true, true, true};
        const QString file = f.folder.filePath("manual.zembro");
        WriteAll(file, QByteArray::fromStdString(DesignFileText(design)));

        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.N4);
        Click(w.Calc_Zembro);
        w.ActionResponse->trigger();
        Type(w.F2_text, "1");
        Click(w.Calc_Zembro);  // a design that stops: its status on the line
        Type(w.F2_text, "4");
        Click(w.Calc_Zembro);
        const QByteArray report = ReadAll(f.ReportPath());
        QVERIFY(!f.Panel().isEmpty());
        QVERIFY(w.ActionExportSpice->isEnabled());

        w.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        w.ActionOpenDesign->trigger();
        QCOMPARE(ReadAll(f.ReportPath()), report);
        QVERIFY(f.Panel().isEmpty());
        QCOMPARE(w.Error_text->text(), QString());
        QVERIFY(!w.Controller().LastDesign().Present);
        QVERIFY(!w.ActionExportSpice->isEnabled());
        QVERIFY(!w.ActionExportTouchstone->isEnabled());
        QVERIFY(w.Response()->isVisible());
        QCOMPARE(w.Response()->Readout->text(), QString("Calculate a design to see its response."));
        QVERIFY(w.Absorption()->isVisible());
        QVERIFY(w.Manual()->isVisible());
        // Without a Calculate no box says it was read as empty.
        for (NumberBox* box : {w.F1_text, w.F2_text, w.Zhigh_text, w.Zlow_text}) QVERIFY(!box->Marked());

        Click(w.Calc_Zembro);
        zembro::testing::DesignRun engine(design.Request);
        QStringList expected;
        for (const std::string& line : engine.View.Panel) expected << QString::fromStdString(line);
        QCOMPARE(f.Panel(), expected);
        QCOMPARE(ReadAll(f.ReportPath()), QByteArray::fromStdString(engine.Report()));
    }

    // Each file that is no design: its status text on the line, what is
    // wrong and where in the line's tooltip, and nothing else changed: every
    // control, the panel, the last design, the report file.
    void aFileThatIsNoDesignChangesNothing() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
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
            {"the report file", "zembro.prt", {}, DesignFileFault::NotADesign,
             "zembro.prt: not a Zembro design file: its first line is not \"zembro-design 1\""},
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
            w.ActionOpenDesign->trigger();
            QVERIFY2(w.Error_text->text() == DesignFileStatus(c.fault), c.name);
            QVERIFY2(w.Error_text->toolTip() == c.tip, qPrintable(QString(c.name) + ": " + w.Error_text->toolTip()));
            QVERIFY2(Controls(w) == controls, qPrintable(QString(c.name) + Differences(controls, Controls(w))));
            QVERIFY2(f.Panel() == panel, c.name);
            QVERIFY2(w.Controller().LastDesign().Listed(), c.name);
            QVERIFY2(w.ActionExportSpice->isEnabled(), c.name);
            QVERIFY2(ReadAll(f.ReportPath()) == report, c.name);
        }
        // The next Calculate's status takes the place of the message and its tooltip.
        Click(w.Calc_Zembro);
        QCOMPARE(w.Error_text->text(), QString());
        QCOMPARE(w.Error_text->toolTip(), QString());
    }

    // Saving asks for a file; a cancelled dialog writes nothing, the report
    // file by any of its names is refused and kept, a place that cannot be
    // written says so and leaves what was there.
    void aDesignIsSavedWholeAndNeverOntoTheReport() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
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
        w.ActionSaveDesign->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(caption, QString("Save design"));
        QVERIFY(suggestion.endsWith(".zembro"));
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{"zembro.prt"});

        for (const QString& name : {f.ReportPath(), QString("zembro.prt"), f.folder.filePath("sub/../zembro.prt")}) {
            w.Controller().SetFileChooser([name](const QString&, const QString&, const QString&) { return name; });
            w.Error_text->clear();
            w.ActionSaveDesign->trigger();
            QCOMPARE(w.Error_text->text(), QString("CHOSEN FILE IS THE REPORT"));
            QCOMPARE(ReadAll(f.ReportPath()), report);
        }

        const QString kept = f.folder.filePath("kept.zembro");
        WriteAll(kept, "an earlier design\n");
        QVERIFY(QFile::setPermissions(kept, QFileDevice::ReadOwner));
        for (const QString& place : {QString("/proc/self/x.zembro"), kept}) {
            w.Controller().SetFileChooser([place](const QString&, const QString&, const QString&) { return place; });
            w.Error_text->clear();
            w.ActionSaveDesign->trigger();
            QCOMPARE(w.Error_text->text(), QString(DesignNotSavedStatus));
            QVERIFY(!w.Error_text->toolTip().isEmpty());
        }
        QCOMPARE(ReadAll(kept), QByteArray("an earlier design\n"));
        // The panel keeps the design listed.
        QVERIFY(w.Controller().LastDesign().Listed());
    }
};

QTEST_MAIN(SavedDesigns)
#include "design_windows_test.moc"
