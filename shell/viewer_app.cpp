// The application object and its start-up sequence.
#include "shell/viewer_app.h"

#include "shell/viewer_dlg.h"

CViewerApp theApp;

CViewerApp::CViewerApp() : CWinApp(nullptr) {}

const MessageMap* CViewerApp::GetThisMessageMap() {
  // The handler is the base class's, so the entry is made for CWinApp.
  static constexpr MessageMapEntry kEntries[] = {
      MessageMapFor<CWinApp>::Command<ID_HELP, &CWinApp::OnHelp>(),
  };
  static constexpr MessageMap kMap{&CWinApp::GetThisMessageMap, kEntries, std::size(kEntries)};
  return &kMap;
}

const MessageMap* CViewerApp::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CViewerApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControls();

  CViewerDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();  // every way of closing ends the program alike
  m_pMainWnd = nullptr;
  return FALSE;
}
