// The About box; its whole content comes from its dialog template.
#include "shell/about_dlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

const MessageMap* CAboutDlg::GetThisMessageMap() {
  static constexpr MessageMap kMap{&CDialog::GetThisMessageMap, nullptr, 0};
  return &kMap;
}

const MessageMap* CAboutDlg::GetMessageMap() const { return GetThisMessageMap(); }

void CAboutDlg::DoDataExchange(CDataExchange* /*pDX*/) {}
