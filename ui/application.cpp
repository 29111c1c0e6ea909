#include "ui/application.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>

#include "ui/look.h"

namespace zembro::ui {

namespace {

// Fusion, with a focus mark that every control with the keyboard focus shows
// from the start: a dotted frame in the control's text colour. Fusion's own
// mark waits for the first Tab and on a default button looks like no mark.
class FocusMarkStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        // Fusion draws a push button without a focus frame: the frame goes inside its bevel.
        if (element == CE_PushButton && (option->state & State_HasFocus)) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(*option);
            frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget).adjusted(1, 1, -1, -1);
            drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(option->palette.color(QPalette::WindowText), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

}  // namespace

void PrepareApplication(QApplication& app) {
    app.setStyle(new FocusMarkStyle(QStyleFactory::create("Fusion")));
    app.setApplicationName("Zembro");
    app.setWindowIcon(QIcon(ZembroPicture()));
    InstallFontSubstitutions();
    app.setFont(LayoutFont("Arial", 7.5, true));
}

}  // namespace zembro::ui
