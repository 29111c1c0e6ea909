#pragma once

// A file dialog of the program answered as a user answers it, for the window
// tests: the dialog that the next command opens is found once it shows.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace zembro::ui::testing {

// The file dialog that the next command opens, answered as a user does: the
// filter chosen from its list by the arrow key, the name in place of the
// suggestion, Enter. What the dialog offered is kept.
struct DialogAnswer {
    explicit DialogAnswer(QString name, int filterSteps = 0) : Name(std::move(name)), FilterSteps(filterSteps) {}
    QString Name;
    int FilterSteps = 0;  // how far down the list of filters
    QStringList Offered;
    bool Answered = false;
};

inline void AnswerNextDialog(DialogAnswer& answer) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, &answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer.Offered = dialog->nameFilters();
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        for (int k = 0; k < answer.FilterSteps; ++k) QTest::keyClick(types, Qt::Key_Down);
        // Set rather than typed key by key: typed, the dialog's completer may
        // open its list over the box on a real screen and take the Enter.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->setText(answer.Name);
        QTest::keyClick(name, Qt::Key_Return);
        answer.Answered = true;
    });
    poll->start();
}

}  // namespace zembro::ui::testing
