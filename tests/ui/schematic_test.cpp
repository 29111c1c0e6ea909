// The schematic of a network: what it draws is the network it shows (the
// listed values as the panel prints them, the parts a build buys, a matched
// load's network), the load's own reactance in the load's box, and every
// picture of it saved whole, of finite numbers, and never over the report,
// the design file or the load data.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <limits>

#include "analysis/network/network_analysis.h"
#include "design/calculate.h"
#include "ui/schematic_view.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

DesignSnapshot Snapshot(const DesignRequest& request) {
    DesignResult result = Calculate(request);
    return {result.Request, result.State, result.ElementValues, result, true, nullptr, {}};
}

DesignRequest Request(int order, Topology topology) {
    DesignRequest r;
    r.LowerFreqText = "2";
    r.UpperFreqText = "4";
    r.HighZText = "50";
    r.LowZText = "12.5";
    r.Order = order;
    r.Topology = topology;
    return r;
}

// Every text element of an SVG drawing, as it reads.
QStringList SvgTexts(const QByteArray& svg) {
    QStringList texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    return xml.hasError() ? QStringList{"not XML: " + xml.errorString()} : texts;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// The element lines of the panel ("L=1.0001 Nano-Henry") as a drawing writes
// them: the same digits, the listing's bare point dropped, and the unit.
QStringList PanelValues(const QStringList& panel) {
    QStringList values;
    const QRegularExpression element(R"(^\s*([LC])=([0-9.]+) (Nano-Henry|Pico-Farad)\s*$)");
    for (const QString& line : panel) {
        const QRegularExpressionMatch m = element.match(line);
        if (!m.hasMatch()) continue;
        QString digits = m.captured(2);
        if (digits.endsWith('.')) digits.chop(1);
        values << digits + (m.captured(1) == "L" ? " nH" : " pF");
    }
    return values;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SchematicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // The listed ladder of each mode drawn: every element of the listing
    // with the digits the panel prints, in the order of the ladder from the
    // source; an absorbed load's end element in the load's box with the
    // load's termination. The SVG's texts are exactly the schematic's.
    void theDrawingHoldsTheListedLadder_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("highpass");
        QTest::addColumn<QString>("mode");  // none, manual, or auto with the load
        QTest::addColumn<int>("load");      // LoadType, for auto
        QTest::addColumn<QString>("element");
        const int srl = int(LoadType::SRL), src = int(LoadType::SRC), prl = int(LoadType::PRL), prc = int(LoadType::PRC);
        QTest::newRow("lowpass N=4") << 4 << false << "none" << 0 << "";
        QTest::newRow("highpass N=6") << 6 << true << "none" << 0 << "";
        QTest::newRow("lowpass N=10") << 10 << false << "none" << 0 << "";
        QTest::newRow("manual N=6, zeros right") << 6 << false << "manual" << 0 << "";
        QTest::newRow("series R-L 1 nH") << 4 << false << "auto" << srl << "1";
        QTest::newRow("shunt R-C 1 pF, minimum Q") << 4 << false << "auto" << prc << "1";
        QTest::newRow("series R-C 2 pF") << 4 << true << "auto" << src << "2";
        QTest::newRow("shunt R-L 5 nH, N=6") << 6 << true << "auto" << prl << "5";
    }
    void theDrawingHoldsTheListedLadder() {
        QFETCH(int, order);
        QFETCH(bool, highpass);
        QFETCH(QString, mode);
        QFETCH(int, load);
        QFETCH(QString, element);
        DesignRequest r = Request(order, highpass ? Topology::QuasiHighpass : Topology::QuasiLowpass);
        const bool absorbed = mode == "auto";
        const LoadType loadType = static_cast<LoadType>(load);
        r.Absorb = mode != "none";
        if (mode == "manual") {
            r.AbsorbAutomatic = false;
            r.OffsetText = "0.1";
            r.ZeroRight[1] = r.ZeroRight[3] = true;
        }
        if (absorbed) {
            r.LoadType = loadType;
            r.LoadElementText = element.toStdString();
        }
        const DesignSnapshot design = Snapshot(r);
        QVERIFY2(design.Listed(), design.Result.Status.c_str());
        const Network& ladder = design.Result.Ladder;
        const Schematic s = DesignSchematic(design);

        // The source's side first: the ladder as listed, or from its high
        // end where a series load sits at its low end.
        const bool reversed = absorbed && IsSeriesLoad(loadType);
        std::vector<Branch> fromSource = ladder.Branches;
        QStringList listed;
        for (const std::string& line : design.Result.Panel) listed << QString::fromStdString(line);
        QStringList expectedValues = PanelValues(listed);
        QCOMPARE(expectedValues.size(), order);
        if (reversed) {
            std::reverse(fromSource.begin(), fromSource.end());
            std::reverse(expectedValues.begin(), expectedValues.end());
        }
        QCOMPARE(s.Elements.size(), fromSource.size());
        for (std::size_t i = 0; i < fromSource.size(); ++i) {
            const SchematicElement& e = s.Elements[i];
            const QString which = QString("element %1").arg(i);
            QVERIFY2(e.Placement == fromSource[i].Placement && e.Kind == fromSource[i].Kind, qPrintable(which));
            QCOMPARE(e.Lines.value(0), expectedValues[static_cast<int>(i)]);
            // Numbered as the listing runs, from the low-impedance end.
            const std::size_t position = reversed ? fromSource.size() - i : i + 1;
            QCOMPARE(e.Designator, QString("%1%2").arg(QChar(e.Kind)).arg(position));
        }
        QCOMPARE(s.Source.Ohms, reversed ? ladder.LoadOhms : ladder.SourceOhms);
        QCOMPARE(s.Load.Ohms, reversed ? ladder.SourceOhms : ladder.LoadOhms);
        // The load's own reactance: the end element on its side, in its box.
        QCOMPARE(s.LoadOwnElements, absorbed ? 1 : 0);
        if (absorbed) {
            QVERIFY(s.LoadCaption.value(0).startsWith("Load: "));
            const SchematicElement& own = s.Elements.back();
            QCOMPARE(own.Kind, IsInductiveLoad(loadType) ? 'L' : 'C');
            QVERIFY(own.Placement == (IsSeriesLoad(loadType) ? BranchPlacement::Series : BranchPlacement::Shunt));
            // Where the ladder's end element is more than the load's own, the box says what the load brings.
            const bool minimumQ = design.Result.Outcome == Outcome::MinimumQCase;
            QCOMPARE(s.LoadCaption.size(), minimumQ ? 2 : 1);
        }

        const QByteArray svg = SchematicPicture(s, "svg");
        QCOMPARE(Sorted(SvgTexts(svg)), Sorted(SchematicTexts(s)));
        for (const QString& value : expectedValues) QVERIFY2(SvgTexts(svg).contains(value), qPrintable(value));
        QVERIFY(QSvgRenderer(svg).isValid());
        // Every number of the drawing is finite.
        QVERIFY(!QString::fromUtf8(svg).contains(QRegularExpression(R"(\b(nan|inf)\b)",
                                                                    QRegularExpression::CaseInsensitiveOption)));
    }

    // A stopped design, and none yet, draw no network but say why.
    void withoutALadderTheSchematicSaysWhy() {
        DesignRequest r = Request(4, Topology::QuasiLowpass);
        r.UpperFreqText = "1";  // below F1
        const DesignSnapshot stopped = Snapshot(r);
        QVERIFY(!stopped.Listed());
        const DesignSnapshot none;
        for (const DesignSnapshot* d : {&stopped, &none}) {
            const Schematic s = DesignSchematic(*d);
            QVERIFY(s.Elements.empty());
            QVERIFY(!s.Absent.isEmpty());
            QCOMPARE(SvgTexts(SchematicPicture(s, "svg")), QStringList{s.Absent});
        }
    }

    // Saved as SVG and PNG, whole; a link planted at the name replaced, not
    // written through; the report, the design file, the load data, another
    // format and a drawing of a number that is not finite refused, nothing written.
    void savedPicturesAreWholeOrNotWritten() {
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        const DesignSnapshot design = Snapshot(Request(6, Topology::QuasiLowpass));
        SchematicPane pane("Pane", nullptr);
        QStringList said;
        QList<bool> faults;
        pane.SetSay([&](const QString& text, bool fault) {
            said << text;
            faults << fault;
        });
        const QString designFile = folder.filePath("mine.zembro"), loadFile = folder.filePath("load.s1p");
        for (const QString& kept : {designFile, loadFile, folder.filePath("zembro.prt"), folder.filePath("victim")}) {
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept as it was\n");
        }
        pane.Show(DesignSchematic(design), loadFile.toStdString(), designFile.toStdString());

        QVERIFY(pane.Save(folder.filePath("ladder.svg")));
        const QByteArray svg = ReadAll(folder.filePath("ladder.svg"));
        QCOMPARE(svg, SchematicPicture(pane.Shown(), "svg"));
        QVERIFY(svg.trimmed().endsWith("</svg>"));
        QVERIFY(QSvgRenderer(svg).isValid());
        QCOMPARE(faults.last(), false);
        QVERIFY(said.last().startsWith("Saved the schematic to"));

        QVERIFY(QFile::link(folder.filePath("victim"), folder.filePath("ladder.png")));
        QVERIFY(pane.Save(folder.filePath("ladder.png")));
        QVERIFY(!QFileInfo(folder.filePath("ladder.png")).isSymLink());
        QCOMPARE(ReadAll(folder.filePath("victim")), QByteArray("kept as it was\n"));
        const QImage png = QImage::fromData(ReadAll(folder.filePath("ladder.png")), "PNG");
        const QSizeF natural = SchematicNaturalSize(pane.Shown());
        QCOMPARE(png.size(), QSize(2 * int(std::ceil(natural.width())), 2 * int(std::ceil(natural.height()))));

        for (const QString& refused : {QString("zembro.prt"), QString("./sub/../zembro.prt"), designFile, loadFile}) {
            if (refused.contains("sub")) QDir().mkdir("sub");
            QVERIFY2(!pane.Save(refused), qPrintable(refused));
            QVERIFY2(said.last().endsWith(": nothing saved.") && faults.last(), qPrintable(said.last()));
        }
        for (const QString& kept : {designFile, loadFile, folder.filePath("zembro.prt")}) {
            QCOMPARE(ReadAll(kept), QByteArray("kept as it was\n"));
        }
        QVERIFY(!pane.Save(folder.filePath("ladder.pdf")));
        QVERIFY(!QFile::exists(folder.filePath("ladder.pdf")));

        Schematic broken = pane.Shown();
        broken.Elements[1].Value = std::numeric_limits<double>::quiet_NaN();
        pane.Show(broken);
        QVERIFY(!pane.Save(folder.filePath("broken.svg")));
        QVERIFY(said.last().contains("not a finite number"));
        QVERIFY(!QFile::exists(folder.filePath("broken.svg")));
        QDir::setCurrent(previous);
    }

    // The windows draw what they show: the Response window the listed
    // ladder, the Build window the network to build and, after a run, the
    // parts to buy with their series; the Load window the selected route's
    // network against the load. A save from a window says so in its own line.
    void theWindowsDrawTheNetworksTheyShow() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Click("LC_abs");
        d.Absorption().Type("LC_text", "1");
        d.Calculate();
        QVERIFY(w.Controller().LastDesign().Listed());

        const ResponseDriver r = d.Response();
        auto* responsePane = r.Find<SchematicPane>("ResponseSchematic");
        QCOMPARE(SchematicTexts(responsePane->Shown()), SchematicTexts(DesignSchematic(w.Controller().LastDesign())));
        r.Find<QTabWidget>("ResponseTabs")->setCurrentWidget(responsePane);
        responsePane->SetFileChooser([&](const QString&, const QString&, const QString&) {
            return f.folder.filePath("response_schematic");
        });
        r.Click("ResponseSchematicSave");
        QVERIFY(QSvgRenderer(ReadAll(f.folder.filePath("response_schematic.svg"))).isValid());
        QCOMPARE(r.Readout(), "Saved the schematic to " + f.folder.filePath("response_schematic.svg") + ".");

        // The build: the ladder without the load's own inductance, counted
        // from the load, then each part on its E-series value.
        const BuildDriver b = d.Build();
        auto* parts = b.Find<SchematicPane>("PartsSchematic");
        const Schematic before = parts->Shown();
        QCOMPARE(before.LoadOwnElements, 1);
        QCOMPARE(before.Elements.back().Value, w.Controller().LastDesign().State.AbsorbL);
        QCOMPARE(before.Elements.size(), std::size_t(4));  // three to build and the load's own
        b.Choose("InductorSeries", 2);                      // E12
        b.Choose("CapacitorSeries", 3);                     // E24
        b.Type("Samples", "0");
        b->Run();
        QVERIFY(QTest::qWaitFor([b] { return !b->Running(); }, 30000));
        QVERIFY(b->Shown());
        const Schematic bought = parts->Shown();
        const BuildAnalysis& analysis = b->Shown()->Analysis;
        QCOMPARE(bought.Elements.size(), analysis.Elements.size() + 1);
        for (const BuiltElement& e : analysis.Elements) {
            const auto drawn = std::find_if(bought.Elements.begin(), bought.Elements.end(), [&](const SchematicElement& s) {
                return s.Designator == QString("%1%2").arg(QChar(e.Kind)).arg(e.Position);
            });
            QVERIFY2(drawn != bought.Elements.end(), qPrintable(QString("element %1").arg(e.Position)));
            QVERIFY(e.Standard.has_value());
            QCOMPARE(drawn->Value, *e.Standard);
            QCOMPARE(drawn->Lines, (QStringList{TableValueText(*e.Standard, e.Kind), e.Kind == 'L' ? "E12" : "E24"}));
        }

        // A typed load matched in the Load window: the route's network from the source.
        d.Trigger("ActionLoad");
        const LoadDriver m(w.Load());
        m.Click("LoadTyped");
        m.Type("TypedR", "12.5");
        m.Type("TypedL", "1.5");
        m.TypeLargestOrder(4);
        m.Design();
        const MatchedNetwork* selected = m->SelectedNetwork();
        QVERIFY(selected != nullptr);
        auto* matched = m.Find<SchematicPane>("NetworkSchematic");
        const Schematic drawn = matched->Shown();
        QCOMPARE(drawn.Elements.size(), selected->Network.Branches.size());
        for (std::size_t i = 0; i < drawn.Elements.size(); ++i) {
            const Branch& branch = selected->Network.Branches[i];
            QCOMPARE(drawn.Elements[i].Value, branch.Value);
            QCOMPARE(drawn.Elements[i].Lines.value(0), TableValueText(branch.Value, branch.Kind));
            // Numbered from the load, as the network table counts them.
            QCOMPARE(drawn.Elements[i].Designator,
                     QString("%1%2").arg(QChar(branch.Kind)).arg(drawn.Elements.size() - i));
        }
        QVERIFY(drawn.Load.Measured);
        QCOMPARE(drawn.Source.Ohms, m->ShownDesign()->SourceOhms);
    }
};

QTEST_MAIN(SchematicTest)
#include "schematic_test.moc"
