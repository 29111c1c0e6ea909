#pragma once

#include <QByteArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "ui/schematic.h"

namespace zembro::ui {

// The size of the schematic at its own scale, in pixels of its 12-pixel
// lettering: as wide as its elements and their values need.
QSizeF SchematicNaturalSize(const Schematic& schematic);

// Draws the schematic into target on any device (a window, an SVG, a
// picture, a printed page): the rails, the source, each series element on
// the top wire and each shunt element down to the ground rail with its
// designator and value beside it, the load, and the load's own reactance
// in the load's dashed box. It is scaled to fit target, at most maxScale
// times its own size, and centred there.
void PaintSchematic(QPainter& painter, const Schematic& schematic, const QRectF& target, double maxScale = 1.5);

// The schematic at its own size as an SVG drawing ("svg") or a PNG picture
// at twice that ("png"); empty for any other format.
QByteArray SchematicPicture(const Schematic& schematic, const QString& format);

// A schematic drawn in a window, scaled to the room it is given.
class SchematicView : public QWidget {
public:
    explicit SchematicView(QWidget* parent = nullptr);
    void SetSchematic(Schematic schematic);
    const Schematic& Shown() const { return schematic_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {240, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Schematic schematic_;
};

// A schematic with its "Save schematic..." button: saved as SVG or PNG,
// whole, never onto the report file, the design file or the measured load's
// data of the design it belongs to. What became of a save is said through
// the window's own message line.
class SchematicPane : public QWidget {
public:
    using FileChooser = std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)>;
    // A message for the window's line; fault for what went wrong.
    using Say = std::function<void(const QString& text, bool fault)>;

    // name is the pane's objectName; its view and button take it with "View" and "Save" after it.
    SchematicPane(const QString& name, QWidget* parent);

    // The schematic of a design whose measured load's data file and design
    // file (each unless empty) no save replaces.
    void Show(Schematic schematic, const std::filesystem::path& loadFile = {},
              const std::filesystem::path& designFile = {});
    const Schematic& Shown() const { return view_->Shown(); }

    // Writes the schematic into path, as SVG or PNG by its extension, and
    // says what became of it; true when the file holds it whole.
    bool Save(const QString& path);
    // Asks for a file and saves into it.
    void SaveAsked();
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetSay(Say say) { say_ = std::move(say); }

private:
    SchematicView* view_;
    QPushButton* save_;
    std::filesystem::path loadFile_;
    std::filesystem::path designFile_;
    FileChooser chooseFile_;
    Say say_;
};

}  // namespace zembro::ui
