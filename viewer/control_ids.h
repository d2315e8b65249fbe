/* Ids of the main dialog's viewer controls. Plain #defines, so that the
   resource script and C++ code share this one list. */
#ifndef HYPERCUBE_VIEWER_CONTROL_IDS_H
#define HYPERCUBE_VIEWER_CONTROL_IDS_H

#define IDC_ROT_YZ 1000
#define IDC_ROT_XZ 1001
#define IDC_PROYECCION 1002
#define IDC_ROT_XY 1003
#define IDC_ROT_ZT 1004
#define IDC_ROT_YT 1005
#define IDC_ROT_XT 1006
#define IDC_SECCION 1007
#define IDC_TRS 1008
#define IDC_AMBOS 1009
#define IDC_INICIALIZAR 1010

#endif
