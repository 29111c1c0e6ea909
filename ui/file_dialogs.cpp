#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace zembro::ui {

namespace {

const char* const AllFiles = "All files (*)";

}  // namespace

QString WithAllFiles(const QString& filters) {
    if (filters.split(";;").contains(AllFiles)) return filters;
    return filters.isEmpty() ? QString(AllFiles) : filters + ";;" + AllFiles;
}

QString FilterExtension(const QString& filter) {
    // The patterns stand in the filter's last parentheses, or make the whole filter.
    const QRegularExpressionMatch inParentheses = QRegularExpression(R"(\(([^()]*)\)\s*$)").match(filter);
    const QString patterns = inParentheses.hasMatch() ? inParentheses.captured(1) : filter;
    const QStringList each = patterns.split(' ', Qt::SkipEmptyParts);
    if (each.isEmpty()) return {};
    // Only a plain "*.ext" names one extension; a wildcard in it names many.
    const QRegularExpressionMatch plain = QRegularExpression(R"(^\*\.([A-Za-z0-9_-]+)$)").match(each.front());
    return plain.hasMatch() ? plain.captured(1) : QString();
}

QString WithFilterExtension(const QString& fileName, const QString& filter) {
    const QString extension = FilterExtension(filter);
    if (fileName.isEmpty() || extension.isEmpty()) return fileName;
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || name.contains('.')) return fileName;
    return fileName + "." + extension;
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestion, const QString& filters) {
    QFileDialog dialog(parent, caption, QDir::current().filePath(suggestion), WithAllFiles(filters));
    dialog.setObjectName("SaveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself adds the chosen filter's extension to a name without
    // one, so that it asks about replacing the file that will be written.
    const auto follow = [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterExtension(filter)); };
    follow(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // A dialog of the desktop's own may leave the extension to the program.
    return WithFilterExtension(dialog.selectedFiles().front(), dialog.selectedNameFilter());
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& filters) {
    QFileDialog dialog(parent, caption, QDir::currentPath(), WithAllFiles(filters));
    dialog.setObjectName("OpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString ChooseFolder(QWidget* parent, const QString& caption) {
    QFileDialog dialog(parent, caption, QDir::currentPath());
    dialog.setObjectName("FolderDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace zembro::ui
