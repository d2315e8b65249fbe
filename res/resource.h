/* Resource ids of the viewer: dialogs, controls, the icon, the bitmap, the
   string and the system-menu command. Plain #defines, read by the resource
   script and by C++ alike. */
#ifndef HYPERCUBE_RES_RESOURCE_H
#define HYPERCUBE_RES_RESOURCE_H

#include "viewer/control_ids.h"

/* Windows headers define these three too; keep their values when present. */
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

/* System-menu command of the About box; system commands must stay below 0xF000
   and have their low four bits clear. */
#define IDM_ABOUTBOX 0x0010

/* Dialog templates */
#define IDD_ABOUTBOX 100
#define IDD_MAIN_DIALOG 102
#define IDD_INSTRUCCIONES 130

/* String table */
#define IDS_ABOUTBOX 101

/* Group icon and bitmap */
#define IDR_MAINFRAME 128
#define IDB_EJES 138

/* Controls of the main dialog beyond the viewer's own, and of the
   Instructions dialog */
#define IDC_ACERCA 1011
#define IDC_INSTRUCCIONES 1012
#define IDC_TEXTO 1014

#endif
