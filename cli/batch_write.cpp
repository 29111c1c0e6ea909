// zembro-batch's files, written once the whole run has been computed: an
// interrupted run leaves every output as it was.

#include <string>
#include <vector>

#include "cli/batch_job.h"
#include "design/calculate.h"

namespace zembro {

namespace {

// Writes one export's text to its file, or to standard output for "-" (kept
// for the emitted text), or says why it was not written: nothing to export, a
// refused export, or a file that cannot be written.
void WriteExport(const PlannedExport& e, BatchRun& run) {
    const std::string name = OneLine(e.File);
    if (!e.Text) {
        run.WriteProblems.push_back("zembro-batch: no design to write to " + name);
    } else if (e.Text->Refused()) {
        run.WriteProblems.push_back("zembro-batch: not exported to " + name + ": " +
                                    std::string(ExportRefusalText(e.Text->Refusal)));
    } else if (e.File == StandardOutputName) {
        run.StandardOutputText = e.Text->Text;
    } else if (const WholeFileResult written = WriteExportFile(e.File, e.Text->Text); !written.Written()) {
        run.WriteProblems.push_back("zembro-batch: cannot write " + name + ": " + WholeFileFaultText(written));
    }
}

}  // namespace

void WriteBatchOutputs(const BatchJob& job, BatchRun& run) {
    if (run.Measured) {
        MeasuredDesign& d = *run.Measured;
        if (!d.Ok()) return;
        // A load no model suits has no analytic design and no report.
        if (d.ModelFits) {
            WriteReportFile(d.Calculation, job.Directory);
            d.ReportFile = job.ReportFile;
            d.View.Status = d.Calculation.Status;
        }
    } else {
        WriteReportFile(run.Calculation, job.Directory);
        run.View.Status = run.Calculation.Status;
    }
    for (const PlannedExport& e : run.Exports) WriteExport(e, run);
    if (run.Bom) WriteExport(*run.Bom, run);
    for (const PlannedExport& e : run.StripExports) WriteExport(e, run);
}

}  // namespace zembro
