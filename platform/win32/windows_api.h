// <windows.h> for the Win32 backend's files, without the macros that would
// rename framework members: these names stand for the ...A/...W functions
// there, so the backend calls the ...A functions by their own names.
#pragma once

#include <windows.h>

#undef SendMessage
#undef LoadIcon
#undef LoadString
#undef AppendMenu
#undef SetWindowText
#undef GetWindowText
#undef DefWindowProc
