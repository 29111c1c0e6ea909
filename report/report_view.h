#pragma once

#include <string>
#include <vector>

namespace zembro {

// The report's view of the main window: the report panel and the status
// line.
class ReportView {
public:
    virtual ~ReportView() = default;
    virtual void AppendLine(const std::string& text) = 0;
    virtual void Clear() = 0;
    virtual void SetStatus(const std::string& text) = 0;
};

// The panel and the status line kept as text, for a run without windows.
class TextReportView : public ReportView {
public:
    void AppendLine(const std::string& text) override { Panel.push_back(text); }
    void Clear() override { Panel.clear(); }
    void SetStatus(const std::string& text) override { Status = text; }

    std::vector<std::string> Panel;
    std::string Status;
};

}  // namespace zembro
