#include "acquire/fetch.h"

#include "acquire/csv_loader.h"
#include "app/desktop_port.h"
#include "kit/scope_exit.h"
#include "ui/list_port.h"

#include <array>

namespace velmora {
namespace {

constexpr std::string_view kRequiredExtension = "xlsx";
constexpr std::string_view kWrongExtensionText = "文件后缀错误！";
constexpr std::string_view kWrongExtensionTitle = "提示";
constexpr int kNameTries = 100;

// The last four bytes of the url, compared byte for byte.
bool HasRequiredExtension(std::string_view url) {
    const std::string_view tail = url.size() > kRequiredExtension.size()
                                      ? url.substr(url.size() - kRequiredExtension.size())
                                      : url;
    return tail == kRequiredExtension;
}

// The automation sequence: each step runs whatever the step before it yielded. True when the
// server reported the file saved. Without a path to save under (no free temporary name), the
// workbook is neither opened nor converted: a SaveAs with an empty path could leave a file that
// nothing deletes. The application is still told to quit.
bool ConvertToCsv(const AutomationObject& application, std::string_view url,
                  std::int32_t sheetIndex, const std::string& csvPath) {
    application.Put("DisplayAlerts", false);
    if (csvPath.empty()) {
        application.Invoke("Quit");
        return false;
    }
    AutomationObject workbook =
        application.Get("Workbooks")
            .InvokeForObject("Open", {std::string(url)}); // the workbooks collection goes at once
    AutomationObject sheets = workbook.Get("Sheets");
    AutomationObject worksheet = sheets.Get("Item", {sheetIndex});
    worksheet.InvokeForObject("Activate");             // its result goes at once
    AutomationObject cells = application.Get("Cells"); // of the active worksheet
    cells.Invoke("Replace", {std::string("\n"), std::string()});
    cells.Invoke("Replace", {std::string("\r"), std::string()});
    cells.Invoke("Replace", {std::string(","), std::string(";")});
    const bool saved = workbook.Invoke("SaveAs", {csvPath, kCsvFileFormat});
    cells.Reset();
    worksheet.Reset();
    sheets.Reset();
    workbook.Invoke("Close");
    workbook.Reset();
    application.Invoke("Quit");
    return saved;
}

} // namespace

std::string MakeTempCsvPath(FilesPort& files, const std::function<std::int32_t()>& drawNumber) {
    std::string folder = files.TempFolder();
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    for (int i = 0; i < kNameTries; ++i) {
        std::string path = folder + "template" + std::to_string(drawNumber()) + ".csv";
        if (!files.FileExists(path))
            return path;
    }
    return {}; // every name drawn was taken
}

void ImportWorkbook(const HandlerContext& context, ListPort& list, std::string_view url,
                    std::int32_t sheetIndex, std::int32_t firstDataRow,
                    std::span<const std::int32_t> columnMap) {
    bool wrongExtension = false;
    {
        // COM for the call, uninitialised on every way out when it was initialised; the list's
        // redrawing off, on again on every way out.
        const bool initialised = context.automation.Initialize();
        const kit::ScopeExit uninitialise([&] {
            if (initialised)
                context.automation.Uninitialize();
        });
        list.SetRedraw(false);
        const kit::ScopeExit redrawOn([&] { list.SetRedraw(true); });
        if (!HasRequiredExtension(url)) {
            wrongExtension = true;
        } else if (AutomationObject application(
                       context.automation, context.automation.CreateObject(kSpreadsheetProgId));
                   !application.Empty()) {
            const std::string csvPath = MakeTempCsvPath(context.files, context.drawNumber);
            // The file goes on every way out, also when loading it fails half-way.
            const kit::ScopeExit removeCsv([&] {
                if (!csvPath.empty())
                    context.files.RemoveFile(csvPath);
            });
            const bool saved = ConvertToCsv(application, url, sheetIndex, csvPath);
            application.Reset();
            // A fetch reads only a file that it had written, and only once the server has
            // reported it whole: a server that died while saving may have left part of it.
            if (saved)
                LoadCsvRows(list, context.progress, context.files, csvPath, firstDataRow,
                            columnMap);
        }
    }
    // Shown once redrawing is back on and COM is uninitialised.
    if (wrongExtension)
        context.desktop.ShowMessageBox(kWrongExtensionText, 0, kWrongExtensionTitle);
}

void OnFetchClicked(HandlerContext& context) {
    constexpr std::array<std::int32_t, 4> kColumnMap{1, 2, 3, 4};
    context.gameList.DeleteAllRows();
    ImportWorkbook(context, context.gameList, context.listUrl, kSheetIndex, kFirstDataRow,
                   kColumnMap);
}

} // namespace velmora
