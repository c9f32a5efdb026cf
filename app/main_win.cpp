// Program entry. The command line is ignored.
#include "app/program_win.h"

#ifndef VELMORA_LIST_URL
#define VELMORA_LIST_URL "http://127.0.0.1:8650/650.xlsx"
#endif

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return velmora::RunProgram(instance, VELMORA_LIST_URL);
}
