// The Instructions dialog: the help text on the modes and movements.
#pragma once

#include "platform/framework.h"

class CInstructionsDlg : public CDialog {
 public:
  explicit CInstructionsDlg(CWnd* pParent);
  ~CInstructionsDlg() override = default;

  static const MessageMap* GetThisMessageMap();
  const MessageMap* GetMessageMap() const override;

  CString m_strTexto;  // the text of IDC_TEXTO

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancelMode();
};
