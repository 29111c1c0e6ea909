#pragma once

#include <QString>
#include <QWidget>

namespace zembro::ui {

// The name filters of a file dialog with "All files (*)" last, unless they
// hold it already.
QString WithAllFiles(const QString& filters);

// The extension a name filter writes, without its dot: "zembro" for
// "Zembro designs (*.zembro)", the first pattern's where it has several
// ("cir" for "SPICE netlists (*.cir *.sp *.net)"); empty for a filter of no
// single extension ("All files (*)", "*.s?p").
QString FilterExtension(const QString& filter);

// A file name with the extension of the chosen filter added where the
// name has none ("mydesign" to "mydesign.zembro"); a name with an extension
// of its own, or a filter of none, leaves it as it is.
QString WithFilterExtension(const QString& fileName, const QString& filter);

// The dialog of every save and export of the windows: the name suggested in
// the working folder, the filters offered with "All files (*)", and the
// chosen filter's extension added to a name typed without one, before the
// dialog asks whether to replace a file of that name. Empty when cancelled.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestion, const QString& filters);

// The dialog of every file opened: the working folder, the filters offered
// with "All files (*)". Empty when cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& filters);

// The dialog of every folder chosen: an existing folder, from the working
// folder. Empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& caption);

}  // namespace zembro::ui
