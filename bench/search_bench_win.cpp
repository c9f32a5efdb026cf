// A search click that finds nothing in a 100,000-row GameList, against a bare loop of
// LVM_GETITEMTEXTA over the same rows, twice over as the search's two passes are.
//   search_bench [ROWS] [RUNS]
#include "actions/search.h"
#include "acquire/automation_win.h"
#include "acquire/files_win.h"
#include "app/desktop_win.h"
#include "app/form_win.h"
#include "app/main_window_record.h"
#include "bench/timer.h"
#include "ui/game_list_win.h"
#include "ui/program_controls_win.h"
#include "ui/progress_window_win.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace velmora;

namespace {

// Returns the same text on every call, so each search click looks for exactly what BareLoop looks
// for.
class FixedText final : public TextBoxPort {
public:
    std::string Text() const override { return "没有这个游戏"; }
};

// Reads column 1 of every row into a 512-byte buffer and looks for the text, twice.
double BareLoop(HWND list, int rows) {
    const std::string searched = FixedText().Text();
    const double start = NowSeconds();
    int found = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < rows; ++row) {
            // A fresh buffer is cleared each row so strstr sees an empty string if the message
            // writes nothing.
            char buffer[512];
            buffer[0] = '\0';
            LVITEMA item{};
            // Column 1 is the name column filled by the setup loop below.
            item.iSubItem = 1;
            item.pszText = buffer;
            item.cchTextMax = sizeof buffer;
            ::SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
            found += std::strstr(buffer, searched.c_str()) != nullptr;
        }
    }
    const double elapsed = (NowSeconds() - start) * 1000;
    // Any match means the search would not run its full two passes, so the run is reported as -1
    // instead of a time.
    return found ? -1 : elapsed;
}

} // namespace

int main(int argc, char** argv) {
    // Without arguments: 100,000 rows and 7 runs.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    FormEnvironment environment(::GetModuleHandleA(nullptr));
    AddProgramControlKinds(environment);
    Form* main = environment.Load(kMainWindowRecord);
    if (!main)
        return 1;
    HWND listWindow = main->Control(Role::GameList);
    GameListControl list(listWindow);
    // Redraw stays off while rows are inserted, so filling the list does not repaint it on every
    // insert.
    list.SetRedraw(false);
    for (int i = 0; i < rows; ++i) {
        const int row = list.InsertRow();
        list.SetCellText(row, 0, std::to_string(row + 1));
        // Odd rows get the first text, even rows "Dragon Quest "; e.g. row 0 is "Dragon Quest 0".
        list.SetCellText(row, 1, (i % 2 ? "星海传说 " : "Dragon Quest ") + std::to_string(i));
        // Row 2 gets the suffix 15838, which is 2 x 7919.
        list.SetCellText(row, 2, "https://dl.example.org/s/" + std::to_string(i * 7919));
    }
    list.SetRedraw(true);
    // No row selected: both passes read every row, as the baseline does.
    FixedText text;
    Win32Desktop desktop(main);
    Win32Automation automation;
    Win32Files files;
    ProgressWindowControl progress(environment.Loader());
    HandlerContext context{list, text, desktop, automation, files, progress, {}, {}};

    std::vector<double> baseline, search;
    // Baseline and search runs alternate, so both see the list in the same state.
    for (int run = 0; run < runs; ++run) {
        baseline.push_back(BareLoop(listWindow, rows));
        const double start = NowSeconds();
        OnSearchClicked(context);
        search.push_back((NowSeconds() - start) * 1000);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory);
    // Medians keep one slow run from moving the result.
    const double base = Median(baseline), ours = Median(search);
    // A selected row would mean the search found a match.
    std::printf("rows                 %d, selected row after the clicks %d (none expected)\n", rows,
                list.SelectedRow());
    std::printf("baseline median      %.1f ms (2 x %d LVM_GETITEMTEXTA, 512-byte buffer)\n", base,
                rows);
    std::printf("search click median  %.1f ms (a search that finds nothing)\n", ours);
    // E.g. a 46 ms search against a 40 ms baseline prints 1.150.
    std::printf("ratio                %.3f (target <= 1.2)\n", ours / base);
    // Divides by 1048576 bytes per MB.
    std::printf("peak working set     %.1f MB\n", memory.PeakWorkingSetSize / 1048576.0);
    ::DestroyWindow(main->hwnd);
    return 0;
}
