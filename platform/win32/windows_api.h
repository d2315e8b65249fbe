// <windows.h> for the Win32 backend's files, without the macros that would
// rename framework members: these names stand for the ...A/...W functions
// there, so the backend calls the ...A functions by their own names.
//
// The Win32 backend differs from Win32 in nothing: its dialogs, controls,
// focus, keys and scroll bars are USER32's own, which the dialog core of the
// other backends is written to match.
#pragma once

#include <windows.h>

#undef SendMessage
#undef LoadIcon
#undef LoadString
#undef AppendMenu
#undef SetWindowText
#undef GetWindowText
#undef DefWindowProc
