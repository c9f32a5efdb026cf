/*
 * Maps ReportList and ProgressBar records to GameList and the self-drawn bar, for the form
 * environment to make.
 */
#include "ui/program_controls_win.h"

#include "ui/game_list_win.h"
#include "ui/progress_bar_win.h"

namespace velmora {

void AddProgramControlKinds(FormEnvironment& environment) {
    environment.SetControlKind(ComponentKind::ReportList, GameListKind());
    environment.SetControlKind(ComponentKind::ProgressBar, ProgressBarKind());
}

} // namespace velmora
