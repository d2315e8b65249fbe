// The main dialog: the seven scroll bars and the buttons of the viewer, the
// About item of the system menu, and the frame painted into the client area.
#pragma once

#include <cstdint>

#include "platform/framework.h"
#include "viewer/bars.h"
#include "viewer/view_state.h"

class CViewerDlg : public CDialog, public ScrollBars {
 public:
  explicit CViewerDlg(CWnd* pParent = nullptr);
  ~CViewerDlg() override = default;

  static const MessageMap* GetThisMessageMap();
  const MessageMap* GetMessageMap() const override;

  // The program's one model record, in static storage.
  static Viewer& Model();

  // Initial positions, switches and pose; draws nothing.
  void ResetView();
  // One frame into the client area at (150, 70).
  void RenderFrame();

  // The viewer reaches the bars by control id through the bar members.
  void SetScrollRange(int controlId, int32_t minimum, int32_t maximum) override;
  void SetScrollPos(int controlId, int32_t position) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT nID, std::intptr_t lParam);
  void OnPaint();
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  // A click on the viewer button of row Row of kButtons.
  template <int Row>
  void OnViewerButton();
  void OnAcerca();
  void OnInstrucciones();
  HICON OnQueryDragIcon();
  void OnCancelMode();

  // Where the platform keeps the pose (the web page's address): the start in
  // the kept pose, and the pose kept after every event.
  void StartInKeptPose();
  void KeepPose();

  // The bar bound to a control id; null for an id that names no bar.
  CScrollBar* BarById(int controlId);

  CScrollBar m_bars[kBarCount];  // by row of kBars
  HICON m_hIcon;
  // True while the About or the Instructions box runs its modal loop.
  bool m_bBoxOpen = false;
};
