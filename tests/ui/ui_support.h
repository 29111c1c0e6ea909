#pragma once

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "ui/application.h"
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

// The main window in a temporary working folder, so that its report file
// stays out of the way.
struct MainWindowFixture {
    QTemporaryDir folder;
    QString previous = QDir::currentPath();
    std::unique_ptr<MainWindow> window;

    explicit MainWindowFixture(MainWindow::PrinterFactory printer = {}) {
        QDir::setCurrent(folder.path());
        window = std::make_unique<MainWindow>(std::move(printer));
        window->show();
    }
    ~MainWindowFixture() {
        window.reset();
        QDir::setCurrent(previous);
    }
    QString ReportPath() const { return folder.filePath("zembro.prt"); }

    void TypeDesign(const QString& f1, const QString& f2, const QString& high, const QString& low) {
        Type(window->F1_text, f1);
        Type(window->F2_text, f2);
        Type(window->Zhigh_text, high);
        Type(window->Zlow_text, low);
    }
    QStringList Panel() const {
        QStringList lines;
        for (QTextBlock b = window->Zembro_Out->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
        if (lines == QStringList{""}) lines.clear();  // an empty panel
        return lines;
    }
};

}  // namespace zembro::ui::testing
