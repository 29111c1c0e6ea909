#include "ui/qt_print_sink.h"

#include <QFontMetrics>
#include <QPrinterInfo>

namespace zembro::ui {

QtPrintSink::QtPrintSink() = default;

std::unique_ptr<QtPrintSink> QtPrintSink::Named(const QString& printerName) {
    auto sink = std::make_unique<QtPrintSink>();
    sink->printerName_ = printerName;
    return sink;
}

std::unique_ptr<QtPrintSink> QtPrintSink::PdfFile(const QString& path) {
    auto sink = std::make_unique<QtPrintSink>();
    sink->pdfFile_ = path;
    return sink;
}

bool QtPrintSink::BeginDocument() {
    if (pdfFile_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(*pdfFile_);
    } else {
        const QPrinterInfo info =
            printerName_ ? QPrinterInfo::printerInfo(*printerName_) : QPrinterInfo::defaultPrinter();
        if (info.isNull()) return false;
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer_->isValid()) return false;
    }
    printer_->setDocName("zembro.prt");
    if (!painter_.begin(printer_.get())) return false;
    y_ = 0;
    pages_ = 1;
    return true;
}

bool QtPrintSink::PrintLine(const std::string& text) {
    const QFontMetrics metrics(painter_.font(), printer_.get());
    const int pageHeight = printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
    if (y_ + metrics.height() > pageHeight) {
        if (!printer_->newPage()) return false;
        y_ = 0;
        ++pages_;
    }
    painter_.drawText(0, y_ + metrics.ascent(), QString::fromStdString(text));
    y_ += metrics.lineSpacing();
    return true;
}

bool QtPrintSink::EndDocument() { return painter_.end(); }

}  // namespace zembro::ui
