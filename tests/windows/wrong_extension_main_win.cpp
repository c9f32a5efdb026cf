// The program with a catalogue URL that ends in ".xls": a fetch is refused with the message.
#include "app/program_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return velmora::RunProgram(instance, "http://127.0.0.1:8650/650.xls");
}
