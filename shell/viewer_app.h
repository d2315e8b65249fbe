// The application object: runs the main dialog modally and ends the program
// when it closes.
#pragma once

#include "platform/framework.h"

class CViewerApp : public CWinApp {
 public:
  CViewerApp();

  static const MessageMap* GetThisMessageMap();
  const MessageMap* GetMessageMap() const override;

  // Runs the main dialog; always FALSE, so the program ends with the dialog.
  BOOL InitInstance() override;
};

extern CViewerApp theApp;
