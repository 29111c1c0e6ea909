#pragma once

#include <QPainter>
#include <QPrinter>
#include <QString>
#include <memory>
#include <optional>

#include "report/print_report.h"

namespace zembro::ui {

// The printer behind the Print button: the system's default printer, a named
// one, or a PDF file written through the same code. Lines are drawn top to
// bottom in the printer's default font, with a new page when one is full.
class QtPrintSink : public PrintSink {
public:
    QtPrintSink();                                      // the default printer
    static std::unique_ptr<QtPrintSink> Named(const QString& printerName);
    static std::unique_ptr<QtPrintSink> PdfFile(const QString& path);

    bool BeginDocument() override;
    bool PrintLine(const std::string& text) override;
    bool EndDocument() override;

    int Pages() const { return pages_; }

private:
    std::optional<QString> printerName_;  // none: the default printer
    std::optional<QString> pdfFile_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    int y_ = 0;
    int pages_ = 0;
};

}  // namespace zembro::ui
