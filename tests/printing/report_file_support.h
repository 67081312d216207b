// Reports written to a file (character pages and RTF): a fresh engine with the output kind
// and the file chosen, and the file read back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "printing/report_contents.h"
#include "printing/report_layout.h"
#include "printing/report_settings.h"
#include "printing/rtf_output.h"
#include "tests/printing/print_support.h"

namespace tq::test {

class ReportFileTest : public PrintTest {
protected:
    void TearDown() override {
        if (Report().open)
            Close();
        ResetContentsState();
        ResetRtfWriterState();
        ResetReportSettingsState();
        for (const std::string& failure : failures)
            ADD_FAILURE() << failure;
        PrintTest::TearDown();
    }
    // Opens a report of the kind on a new file of the scratch folder.
    bool Open(int kind, const std::string& name = "report.out") {
        ApplyReportDefaults();
        SetDestinationFile();
        SetReportOutputKind(kind);
        path = folder + "/" + name;
        std::strncpy(ReportOpts().outputFile, path.c_str(), sizeof ReportOpts().outputFile - 1);
        window = MakeTop("Report");
        return OpenReport(window, "Report");
    }
    // A paragraph of one text, split into runs at tabs and line ends as the layout does.
    static void Paragraph(const char* text, DWORD flags = 0, LONG borders = 0, LONG alignment = 0) {
        ReportParagraph p{};
        InitParagraph(&p);
        p.alignment = alignment;
        SetBlockBorders(&p, borders);
        BeginParagraph(&p);
        AddReportText(text, flags, -1);
        EndParagraph();
    }
    // A file report ends by saying whether the file was written.
    bool Close() {
        automation::AnswerMessageBox("The report", IDOK);
        return CloseReport(window);
    }
    std::string Output() const { return ReadFile(path); }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
            lines.push_back(text.substr(start, at - start));
            start = at + 2;
        }
        if (start < text.size())
            lines.push_back(text.substr(start));
        return lines;
    }

    std::string path;
    HWND window = nullptr;
};

}  // namespace tq::test
