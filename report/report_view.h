#pragma once

#include <string>

namespace zembro {

// The report's view of the main window: the panel Zembro_Out and the status
// line Error_text.
class ReportView {
public:
    virtual ~ReportView() = default;
    virtual void AppendLine(const std::string& text) = 0;
    virtual void Clear() = 0;
    virtual void SetStatus(const std::string& text) = 0;
};

}  // namespace zembro
