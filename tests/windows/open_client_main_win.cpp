// A client of "Excel.Application" that opens a workbook and then holds the application and the
// workbook, making no further call, as a viewer does that was stopped after Open:
//   velmora_open_client.exe URL
// The event "VelmoraOpenClientOpened" is set once Open has returned. It ends by itself after a
// minute, when no test has ended it before.
#include "acquire/automation_win.h"
#include "acquire/fetch.h"
#include "kit/handles_win.h"

#include <windows.h>

namespace {

int OpenAndHold(velmora::Win32Automation& automation, const char* url) {
    velmora::AutomationObject application(automation,
                                          automation.CreateObject(velmora::kSpreadsheetProgId));
    velmora::AutomationObject workbook =
        application.Get("Workbooks").InvokeForObject("Open", {std::string(url)});
    if (workbook.Empty())
        return 2;
    const kit::UniqueHandle opened(::CreateEventA(nullptr, TRUE, FALSE, "VelmoraOpenClientOpened"));
    ::SetEvent(opened.Get());
    ::Sleep(60000);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    velmora::Win32Automation automation;
    if (!automation.Initialize())
        return 1;
    const int code = OpenAndHold(automation, commandLine);
    automation.Uninitialize();
    return code;
}
