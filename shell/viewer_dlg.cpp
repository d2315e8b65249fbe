// The main dialog: binds the bars, extends the system menu, sets the icons,
// and hands every viewer control event to the viewer's handlers.
#include "shell/viewer_dlg.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "res/resource.h"
#include "shell/about_dlg.h"
#include "shell/instructions_dlg.h"
#include "viewer/buttons.h"
#include "viewer/controls.h"
#include "viewer/frame.h"
#include "viewer/saved_state.h"

namespace {

// Zero-filled at start, like every model record, and kept for the whole run.
Viewer g_viewer;

// Marks one of the information boxes open for as long as it lives, unless one
// is open already. A click cannot ask for a second box (the main dialog takes
// no input meanwhile), but a posted message can, and every box would nest one
// more modal loop on the stack until the stack runs out.
class OpenBox {
 public:
  explicit OpenBox(bool& open) : open_(open), refused_(open) { open_ = true; }
  ~OpenBox() {
    if (!refused_) open_ = false;
  }
  OpenBox(const OpenBox&) = delete;
  OpenBox& operator=(const OpenBox&) = delete;

  bool refused() const { return refused_; }

 private:
  bool& open_;
  const bool refused_;
};

}  // namespace

CViewerDlg::CViewerDlg(CWnd* pParent) : CDialog(IDD_MAIN_DIALOG, pParent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

const MessageMap* CViewerDlg::GetThisMessageMap() {
  using Map = MessageMapFor<CViewerDlg>;
  // The viewer's buttons come from their table, one entry per row.
  static constexpr auto kEntries = []<std::size_t... Rows>(std::index_sequence<Rows...>) {
    return std::array{
        Map::SysCommand<&CViewerDlg::OnSysCommand>(),
        Map::Paint<&CViewerDlg::OnPaint>(),
        Map::VScroll<&CViewerDlg::OnVScroll>(),
        Map::Clicked<kButtons[Rows].id, &CViewerDlg::OnViewerButton<Rows>>()...,
        Map::Clicked<IDC_ACERCA, &CViewerDlg::OnAcerca>(),
        Map::Clicked<IDC_INSTRUCCIONES, &CViewerDlg::OnInstrucciones>(),
        Map::QueryDragIcon<&CViewerDlg::OnQueryDragIcon>(),
        Map::CancelMode<&CViewerDlg::OnCancelMode>(),
    };
  }
  (std::make_index_sequence<kButtonCount>());
  static constexpr MessageMap kMap{&CDialog::GetThisMessageMap, kEntries.data(), kEntries.size()};
  return &kMap;
}

const MessageMap* CViewerDlg::GetMessageMap() const { return GetThisMessageMap(); }

Viewer& CViewerDlg::Model() { return g_viewer; }

void CViewerDlg::ResetView() { ::ResetView(g_viewer, *this); }

void CViewerDlg::RenderFrame() { ::RenderFrame(g_viewer, GetWindowSurface()); }

CScrollBar* CViewerDlg::BarById(int controlId) {
  const int row = RowOfBar(controlId);
  return row < 0 ? nullptr : &m_bars[row];
}

void CViewerDlg::SetScrollRange(int controlId, int32_t minimum, int32_t maximum) {
  if (CScrollBar* bar = BarById(controlId)) bar->SetScrollRange(minimum, maximum, TRUE);
}

void CViewerDlg::SetScrollPos(int controlId, int32_t position) {
  if (CScrollBar* bar = BarById(controlId)) bar->SetScrollPos(position, TRUE);
}

namespace {

// The rows of kBars from the highest control id down: the order the dialog
// has always bound its bars in.
constexpr std::array<int, kBarCount> RowsByDescendingId() {
  std::array<int, kBarCount> rows{};
  for (int row = 0; row < kBarCount; ++row) rows[row] = row;
  std::sort(rows.begin(), rows.end(), [](int a, int b) { return kBars[a].id > kBars[b].id; });
  return rows;
}

}  // namespace

void CViewerDlg::DoDataExchange(CDataExchange* pDX) {
  static constexpr std::array<int, kBarCount> kExchangeOrder = RowsByDescendingId();
  for (int row : kExchangeOrder) DDX_Control(pDX, kBars[row].id, m_bars[row]);
}

BOOL CViewerDlg::OnInitDialog() {
  CDialog::OnInitDialog();  // binds the bars through the first data exchange

  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUTBOX);
    if (!strAboutMenu.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
    }
  }

  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<std::intptr_t>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<std::intptr_t>(m_hIcon));

  ResetView();  // the first frame comes with the first paint
  StartInKeptPose();
  return TRUE;  // the focus goes to "Cerrar"
}

void CViewerDlg::StartInKeptPose() {
  PoseKeeper* keeper = AfxPoseKeeper();
  if (keeper == nullptr) return;
  const std::string pose = keeper->StartPose();
  if (!pose.empty()) {
    SavedState state;
    if (const std::optional<StateFault> fault = DecodeStateLink(pose, state)) {
      keeper->StartPoseRefused(fault->ToString());
    } else {
      RestoreState(g_viewer, *this, state);
    }
  }
  KeepPose();
}

void CViewerDlg::KeepPose() {
  if (PoseKeeper* keeper = AfxPoseKeeper()) keeper->Keep(EncodeStateLink(CaptureState(g_viewer)));
}

void CViewerDlg::OnSysCommand(UINT nID, std::intptr_t /*lParam*/) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    const OpenBox box(m_bBoxOpen);
    if (box.refused()) return;
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    Default();
  }
}

void CViewerDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<std::uintptr_t>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
  } else {
    Default();
  }
  RenderFrame();
}

void CViewerDlg::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  std::optional<int> barId;
  if (pScrollBar != nullptr) barId = pScrollBar->GetDlgCtrlID();
  ::OnVScroll(g_viewer, *this, GetWindowSurface(), nSBCode, nPos, barId);
  KeepPose();
  CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

template <int Row>
void CViewerDlg::OnViewerButton() {
  kButtons[Row].handler(g_viewer, *this, GetWindowSurface());
  KeepPose();
}

void CViewerDlg::OnAcerca() {
  const OpenBox box(m_bBoxOpen);
  if (box.refused()) return;
  CAboutDlg dlgAbout;
  dlgAbout.DoModal();
}

void CViewerDlg::OnInstrucciones() {
  const OpenBox box(m_bBoxOpen);
  if (box.refused()) return;
  CInstructionsDlg dlg(this);
  dlg.DoModal();
}

HICON CViewerDlg::OnQueryDragIcon() { return reinterpret_cast<HICON>(Default()); }

void CViewerDlg::OnCancelMode() { Default(); }
