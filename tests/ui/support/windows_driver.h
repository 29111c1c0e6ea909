#pragma once

// The window tests' hands and eyes: a driver for each window of the program
// that finds its controls by objectName, the names the windows keep as their
// contract with the tests, works them as a user does (a click in the middle
// of a control, typing, a key) and reads what they show. No test reaches a
// window's controls by any other way, so that the windows keep them private.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <qcustomplot.h>

#include "core/design_request.h"
#include "ui/look.h"
#include "ui/main_window.h"

namespace zembro::ui::testing {

// Clicks a control as a user does, in the middle of it.
inline void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

// Types into a text box as a user does: the box emptied first.
inline void Type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// The controls of one window. A name must name exactly one control of its
// kind in the window, the window's own and not one of a window it holds
// (the About window is a child of the main window); where it does not, the
// test stops there and says so.
class ControlsDriver {
public:
    explicit ControlsDriver(QWidget* window) : window_(window) {}

    // Whether the window is there: one closed with its close box is destroyed.
    explicit operator bool() const { return window_ != nullptr; }

    // The control (or menu action) of that name and kind.
    template <class Control = QWidget>
    Control* Find(const QString& name) const {
        if (!window_) qFatal("no window to find the control %s in: it is gone", qPrintable(name));
        QList<Control*> found;
        for (QObject* object : window_->findChildren<QObject*>(name)) {
            const auto* widget = qobject_cast<QWidget*>(object);
            if (widget != nullptr && widget->window() != window_) continue;  // a control of a window it holds
            if (auto* control = dynamic_cast<Control*>(object)) found << control;
        }
        if (found.size() != 1) {
            qFatal("the window %s holds %d controls named %s of the kind asked for, not one",
                   qPrintable(window_->objectName()), static_cast<int>(found.size()), qPrintable(name));
        }
        return found.front();
    }
    // Several controls by name, in the order named.
    QList<QWidget*> FindAll(const QStringList& names) const {
        QList<QWidget*> controls;
        for (const QString& name : names) controls << Find(name);
        return controls;
    }

    // ---- As a user works them

    void Click(const QString& name) const { testing::Click(Find(name)); }
    // The box emptied, then the text typed.
    void Type(const QString& name, const QString& text) const { testing::Type(Find<QLineEdit>(name), text); }
    // The keys typed where the cursor stands.
    void KeyClicks(const QString& name, const QString& keys) const { QTest::keyClicks(Find(name), keys); }
    void Key(const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(Find(name), key, modifiers);
    }
    void Trigger(const QString& action) const { Find<QAction>(action)->trigger(); }

    // ---- As the program sets them, without a key or a click

    void SetText(const QString& name, const QString& text) const { Find<QLineEdit>(name)->setText(text); }
    // Empties a text box, a label or a panel.
    void Clear(const QString& name) const {
        QObject* control = Find<QObject>(name);
        if (auto* box = qobject_cast<QLineEdit*>(control)) return box->clear();
        if (auto* label = qobject_cast<QLabel*>(control)) return label->clear();
        if (auto* panel = qobject_cast<QPlainTextEdit*>(control)) return panel->clear();
        qFatal("the control %s holds no text to clear", qPrintable(name));
    }
    void Check(const QString& name) const { Find<QAbstractButton>(name)->setChecked(true); }
    void Choose(const QString& name, int index) const { Find<QComboBox>(name)->setCurrentIndex(index); }
    void Focus(const QString& name) const { Find(name)->setFocus(); }

    // ---- As the user sees them

    // A box's or a label's text, a button's caption, a panel's whole text,
    // the item a list shows.
    QString Text(const QString& name) const {
        QObject* control = Find<QObject>(name);
        if (const auto* box = qobject_cast<QLineEdit*>(control)) return box->text();
        if (const auto* label = qobject_cast<QLabel*>(control)) return label->text();
        if (const auto* panel = qobject_cast<QPlainTextEdit*>(control)) return panel->toPlainText();
        if (const auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
        if (const auto* choice = qobject_cast<QComboBox*>(control)) return choice->currentText();
        qFatal("the control %s shows no text", qPrintable(name));
    }
    QString ToolTip(const QString& name) const { return Find(name)->toolTip(); }
    bool Checked(const QString& name) const { return Find<QAbstractButton>(name)->isChecked(); }
    // A control, or a menu command, that is offered.
    bool Enabled(const QString& name) const {
        QObject* control = Find<QObject>(name);
        if (const auto* action = qobject_cast<QAction*>(control)) return action->isEnabled();
        return Find(name)->isEnabled();
    }
    // Whether the control shows where its window shows.
    bool Shown(const QString& name) const { return Find(name)->isVisibleTo(window_); }
    QColor Background(const QString& name) const { return BackgroundOf(Find(name)); }
    // A number box that shows its text was read in part.
    bool Marked(const QString& name) const { return Find<NumberBox>(name)->Marked(); }
    QRect Geometry(const QString& name) const { return Find(name)->geometry(); }
    int Chosen(const QString& name) const { return Find<QComboBox>(name)->currentIndex(); }
    QTableWidget* Table(const QString& name) const { return Find<QTableWidget>(name); }
    QAction* Action(const QString& name) const { return Find<QAction>(name); }

protected:
    QPointer<QWidget> window_;
};

// The controls of a window of a kind, and its own surface (its Show and Read
// methods, show, close) through ->.
template <class W>
class WindowDriver : public ControlsDriver {
public:
    explicit WindowDriver(W* window) : ControlsDriver(window) {}

    W* get() const { return static_cast<W*>(window_.data()); }
    W* operator->() const {
        if (!window_) qFatal("the window is gone");
        return get();
    }
};

using AbsorptionDriver = WindowDriver<AbsorptionWindow>;
using AboutDriver = WindowDriver<AboutWindow>;

// The Manual placement window's rows, numbered from 1 at the bottom: each
// row's strip, and its left and right option.
using ManualDriver = WindowDriver<ManualWindow>;
inline QString ZeroRow(int row) { return QString("Zeros%1").arg(row); }
inline QString ZeroLeft(int row) { return QString("Zero_L%1").arg(row); }
inline QString ZeroRight(int row) { return QString("Zero_R%1").arg(row); }

// The main window's option of an order (2 to 10) and of a load.
inline QString OrderOption(int order) { return QString("N%1").arg(order); }
inline QString LoadOption(LoadType load) {
    switch (load) {
    case LoadType::SRL: return "SRL";
    case LoadType::SRC: return "SRC";
    case LoadType::PRL: return "PRL";
    case LoadType::PRC: return "PRC";
    }
    return {};
}

class ResponseDriver : public WindowDriver<ResponseWindow> {
public:
    using WindowDriver::WindowDriver;

    ResponseChart* Chart() const { return Find<ResponseChart>("Chart"); }
    SmithChart* Smith() const { return Find<SmithChart>("Smith"); }
    // The chart of the view the window shows.
    QWidget* ShownChart() const { return Find<QStackedWidget>("Charts")->currentWidget(); }
    QTableWidget* Markers() const { return Table("Markers"); }
    QString Readout() const { return Text("Readout"); }
};

class BuildDriver : public WindowDriver<BuildWindow> {
public:
    using WindowDriver::WindowDriver;

    QTableWidget* Elements() const { return Table("Elements"); }
    QTableWidget* Figures() const { return Table("Figures"); }
    QCustomPlot* Histogram() const { return Find<QCustomPlot>("Histogram"); }
    QCustomPlot* Sensitivity() const { return Find<QCustomPlot>("Sensitivity"); }
    QProgressBar* Progress() const { return Find<QProgressBar>("Progress"); }
    QString Message() const { return Text("Message"); }
};

class LoadDriver : public WindowDriver<LoadWindow> {
public:
    using WindowDriver::WindowDriver;

    QTableWidget* Fits() const { return Table("Fits"); }
    QTableWidget* Network() const { return Table("Network"); }
    QTableWidget* Figures() const { return Table("Figures"); }
    // The one line that says what went wrong, or what was done.
    QString Message() const { return Text("LoadMessage"); }
    QString FileName() const { return Text("LoadFileName"); }
    QTableWidget* Routes() const { return Table("Routes"); }

    // The most elements the route search may try, typed into its box.
    void TypeLargestOrder(int elements) const {
        auto* box = Find<QSpinBox>("LargestOrder");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(elements));
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Design, as a click on its button, and the wait until its run has ended
    // and the windows show what became of it.
    void Design() const {
        Click("DesignButton");
        WaitForDesign();
    }
    void WaitForDesign() const {
        while ((*this)->Designing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// The main window, and the secondary windows it holds: each made, hidden,
// where it is not there yet, as the window's own accessors make them.
class MainWindowDriver : public WindowDriver<MainWindow> {
public:
    explicit MainWindowDriver(MainWindow& window) : WindowDriver(&window) {}

    // The band and the terminations typed into their boxes.
    void TypeDesign(const QString& f1, const QString& f2, const QString& high, const QString& low) const {
        Type("F1_text", f1);
        Type("F2_text", f2);
        Type("Zhigh_text", high);
        Type("Zlow_text", low);
    }
    void Calculate() const { Click("Calc_Zembro"); }
    void Print() const { Click("PrintOut"); }
    // The status line, and its tooltip.
    QString Status() const { return Text("Error_text"); }
    QString StatusTip() const { return ToolTip("Error_text"); }
    // The report panel's lines; none for an empty panel.
    QStringList PanelLines() const {
        QStringList lines;
        const auto* panel = Find<QPlainTextEdit>("Zembro_Out");
        for (QTextBlock b = panel->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
        if (lines == QStringList{""}) lines.clear();
        return lines;
    }

    AbsorptionDriver Absorption() const { return AbsorptionDriver((*this)->Absorption()); }
    ManualDriver Manual() const { return ManualDriver((*this)->Manual()); }
    AboutDriver About() const { return AboutDriver((*this)->About()); }
    ResponseDriver Response() const { return ResponseDriver((*this)->Response()); }
    BuildDriver Build() const { return BuildDriver((*this)->Build()); }
    LoadDriver Load() const { return LoadDriver((*this)->Load()); }
};

}  // namespace zembro::ui::testing
