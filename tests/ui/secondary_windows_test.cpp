// The state of the Absorption and Manual placement windows that a design's
// request gives: which window shows, the load entry's caption, background and
// text, and the zero rows of the order; and each window's choices as it shows
// and reads them.

#include <QRadioButton>
#include <QTest>

#include "support/designs.h"
#include "ui/absorption_window.h"
#include "ui/look.h"
#include "ui/manual_window.h"
#include "ui/secondary_windows_state.h"

using namespace zembro;
using namespace zembro::ui;

namespace {

class SecondaryWindows : public QObject {
    Q_OBJECT

private slots:
    void eachModeGivesItsWindows() {
        const struct {
            const char* name;
            DesignRequest request;
            bool absorption, manual, expected, cleared, captionKept;
            const char* caption;
            QColor background;
            int rows;
        } cases[] = {
            {"no absorption", zembro::testing::Request("2", "4", "50", "12.5", 6), false, false, false, true, false,
             "", LightGrey, 3},
            {"automatic, series inductance", zembro::testing::AutomaticRequest(LoadType::SRL, "1", 4), true, false,
             true, false, false, "L(nH)=", White, 2},
            {"automatic, shunt inductance", zembro::testing::AutomaticRequest(LoadType::PRL, "10", 8), true, false,
             true, false, false, "L(nH)=", White, 4},
            {"automatic, series capacitance", zembro::testing::AutomaticRequest(LoadType::SRC, "1", 2), true,
             false, true, false, false, "C(pF)=", White, 1},
            {"automatic, shunt capacitance", zembro::testing::AutomaticRequest(LoadType::PRC, "1", 10), true,
             false, true, false, false, "C(pF)=", White, 5},
            // The manual mode empties the entry and leaves its caption as the choices left it.
            {"manual placement", zembro::testing::ManualRequest("0.1", 6, {2}), true, true, false, true, true, "",
             LightGrey, 3},
        };
        for (const auto& c : cases) {
            const SecondaryWindowsState s = DeriveSecondaryWindows(c.request);
            QVERIFY2(s.AbsorptionShown == c.absorption, c.name);
            QVERIFY2(s.ManualShown == c.manual, c.name);
            QVERIFY2(s.LoadEntryExpected == c.expected, c.name);
            QVERIFY2(s.LoadEntryCleared == c.cleared, c.name);
            QVERIFY2(s.LoadCaptionKept == c.captionKept, c.name);
            QVERIFY2(s.LoadCaption == QString(c.caption), c.name);
            QVERIFY2(s.LoadEntryBackground == c.background, c.name);
            QVERIFY2(s.ZeroRowsHalfOrder == c.rows, c.name);
        }
    }

    // The load entry alone, as the option buttons set it: white under the
    // caption of the load's unit, or grey without a caption.
    void theLoadEntryFollowsItsLoad() {
        const struct {
            bool expected;
            LoadType load;
            const char* caption;
            QColor background;
        } cases[] = {
            {true, LoadType::SRL, "L(nH)=", White},  {true, LoadType::PRL, "L(nH)=", White},
            {true, LoadType::SRC, "C(pF)=", White},  {true, LoadType::PRC, "C(pF)=", White},
            {false, LoadType::SRL, "", LightGrey},   {false, LoadType::PRC, "", LightGrey},
        };
        for (const auto& c : cases) {
            const SecondaryWindowsState s = LoadEntryState(c.expected, c.load);
            QCOMPARE(s.LoadCaption, QString(c.caption));
            QCOMPARE(s.LoadEntryBackground, c.background);
            QCOMPARE(s.LoadEntryExpected, c.expected);
        }
    }

    // A design's choices shown in the Absorption window select the option of
    // the load's name and read back as they were shown, in either mode.
    void theAbsorptionWindowReadsBackTheChoicesItShows() {
        const struct {
            LoadType load;
            const char* option;
        } loads[] = {{LoadType::SRL, "SRL"}, {LoadType::SRC, "SRC"}, {LoadType::PRL, "PRL"}, {LoadType::PRC, "PRC"}};
        AbsorptionWindow window;
        for (const auto& l : loads) {
            for (const bool automatic : {true, false}) {
                const QString text = QString("%1.5").arg(static_cast<int>(l.load) + 1);
                window.ShowChoices(l.load, automatic, text.toStdString());
                QVERIFY2(window.findChild<QRadioButton*>(l.option)->isChecked(), l.option);
                QCOMPARE(window.findChild<QRadioButton*>(automatic ? "LC_auto" : "LC_man")->isChecked(), true);
                const AbsorptionInputs in = window.Read();
                QVERIFY2(in.Load.has_value(), l.option);
                QCOMPARE(static_cast<int>(*in.Load), static_cast<int>(l.load));
                QCOMPARE(in.Automatic, automatic);
                QCOMPARE(window.ManualChosen(), !automatic);
                QCOMPARE(QString::fromStdString(in.LoadElementText), text);
            }
        }
    }

    // Every side pattern of every half order shown in the Manual placement
    // window: each zero pair's row of the order shows with the option of its
    // side selected, the rows of other orders hide, and the window reads the
    // sides, the offset and its unit back as shown.
    void theManualWindowReadsBackTheChoicesItShows() {
        ManualWindow window;
        for (int halfOrder = 1; halfOrder <= MaximumHalfOrder; ++halfOrder) {
            for (unsigned pattern = 0; pattern < (1u << halfOrder); ++pattern) {
                std::array<bool, MaximumHalfOrder + 1> right{};
                for (int zero = 1; zero <= halfOrder; ++zero) right[static_cast<std::size_t>(zero)] = (pattern >> (zero - 1)) & 1u;
                const OffsetUnit unit = pattern % 2 == 0 ? OffsetUnit::Decibel : OffsetUnit::Vswr;
                const QString offset = QString("0.%1").arg(pattern + 1);
                window.ShowChoices(halfOrder, right, offset.toStdString(), unit);

                QList<int> rows;
                for (int zero = 1; zero <= halfOrder; ++zero) {
                    const int row = ManualWindow::RowOfZero(halfOrder, zero);
                    rows << row;
                    const bool onRight = right[static_cast<std::size_t>(zero)];
                    QCOMPARE(window.findChild<QRadioButton*>(QString("Zero_R%1").arg(row))->isChecked(), onRight);
                    QCOMPARE(window.findChild<QRadioButton*>(QString("Zero_L%1").arg(row))->isChecked(), !onRight);
                }
                for (int row = 1; row <= MaximumHalfOrder; ++row) {
                    QCOMPARE(window.findChild<QWidget*>(QString("Zeros%1").arg(row))->isVisibleTo(&window),
                             rows.contains(row));
                    if (!rows.contains(row)) {
                        QVERIFY(window.findChild<QRadioButton*>(QString("Zero_L%1").arg(row))->isChecked());
                    }
                }
                const ManualInputs in = window.Read(halfOrder);
                for (int zero = 1; zero <= MaximumHalfOrder; ++zero) {
                    QCOMPARE(in.ZeroRight[static_cast<std::size_t>(zero)],
                             zero <= halfOrder && right[static_cast<std::size_t>(zero)]);
                }
                QCOMPARE(QString::fromStdString(in.OffsetText), offset);
                QCOMPARE(static_cast<int>(in.Unit), static_cast<int>(unit));
                QCOMPARE(window.findChild<QRadioButton*>(unit == OffsetUnit::Vswr ? "VSWR_select" : "dB_select")
                             ->isChecked(),
                         true);
            }
        }
    }
};

}  // namespace

QTEST_MAIN(SecondaryWindows)
#include "secondary_windows_test.moc"
