// The Qt 6 Widgets backend of the framework layer, for the backend's own
// programs and its tests: the dialog windows, the handles and the widgets.
// The shell never includes it.
#pragma once

#include "platform/qt/dialog_window.h"
#include "platform/qt/handles.h"
#include "platform/qt/widgets.h"
