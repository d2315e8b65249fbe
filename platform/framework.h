// The framework layer the shell is written against: an application object,
// modal dialogs built from dialog templates, controls bound by id, scroll bars,
// strings from the string table, the system menu, icons, painting, and the
// window surface a frame is copied into. One header, one backend per toolkit
// (platform/qt, platform/win32, platform/web, platform/none; HYPERCUBE_BACKEND
// chooses); the shell never sees a backend header.
//
// What a backend provides
// -----------------------
// Everything written inline here (the message maps and their dispatch,
// CString but LoadString, CRect, UpdateData, the CWnd, CDialog and CWinApp
// maps, OnOK, OnCancel) is shared, so every platform routes a message the same
// way. Exactly one backend library (CMake target `platform_backend`) defines
// the rest, each member where it is declared below ("backend:"):
//   the entry point     main (WinMain on Windows): sets up the toolkit, calls
//                       AfxGetApp()->InitInstance(), exits with code 0
//   CString             LoadString (the backends that embed the resources take
//                       it, and CWnd::GetSystemMetrics, from
//                       platform/resources/embedded.cpp)
//   CWnd                DefWindowProc, GetDlgCtrlID, GetDlgItem,
//                       SetWindowText, GetWindowText, GetSystemMenu, IsIconic,
//                       GetClientRect, GetSystemMetrics, GetWindowSurface
//   CScrollBar          FromHandle, SetScrollPos, SetScrollRange,
//                       GetScrollPos, GetScrollRange
//   data exchange       DDX_Control, DDX_Text
//   CDialog             DoModal, EndDialog
//   CMenu               FromHandle, AppendMenu
//   CPaintDC            the constructor, the destructor, DrawIcon, and the
//                       struct Impl they keep
//   CWinApp             LoadIcon
// The backends built on the dialog core (none, Qt, web) share the members
// that only read or set its records (GetDlgCtrlID, GetDlgItem, the window
// texts, GetSystemMenu, GetClientRect, the CScrollBar members, DDX_Control,
// DDX_Text, CMenu), from platform/core/framework_core.cpp.
// The window surface (GetWindowSurface) is the backend's own DrawingSurface,
// written once: the none backend hands out a software canvas aimed at the
// dialog's client image, the web backend one whose copied frame goes from the
// canvas straight to the page, the Qt backend a canvas that keeps the frame's
// drawing calls, which the paint draws straight into Qt's backing store (the
// frame reaches a client image only when one is needed), the Win32 backend a
// GDI surface.
//
// Messages
// --------
// A backend turns toolkit events into Win32-style messages and hands them to
// CWnd::WindowProc(message, wParam, lParam) with the Win32 packing:
//   WM_VSCROLL     wParam = code | (uint16 position << 16), lParam = the sending
//                  scroll bar's HWND, or 0 when no control sent it;
//   WM_COMMAND     wParam = id | (notification code << 16), lParam = control HWND;
//   WM_SYSCOMMAND  wParam = command id, lParam = screen position or 0;
//   WM_PAINT       0, 0.
// The dispatch looks the message up in the object's message map, then in its
// bases' maps; an unhandled WM_COMMAND is then offered to the application's map;
// anything left gets CWnd::DefWindowProc, the platform's default handling.
// Default() runs that default handling for the message being handled, at once,
// so a handler can do something after it (OnPaint paints after the background).
// The thumb position reaches a WM_VSCROLL handler sign-extended from 16 bits.
//
// Living with <windows.h>
// -----------------------
// The Win32 backend's .cpp files include <windows.h> BEFORE any project header.
// So every constant below is defined only when it is not defined yet, with the
// Win32 value; the only typedefs (BOOL, UINT, the handle types) are the very
// ones Windows declares; WPARAM, LPARAM and LRESULT are never named here
// (std::uintptr_t, std::intptr_t and std::intptr_t stand for them).
// Several member names below are function-like macros in <windows.h> that
// expand to ...A or ...W names. Rule: the Win32 backend includes <windows.h>
// through platform/win32/windows_api.h, which #undefs exactly these macros,
// then includes this header, and calls the ...A functions explicitly:
//   SendMessage LoadIcon LoadString AppendMenu SetWindowText GetWindowText
//   DefWindowProc
// Shell files never include <windows.h>, so they see the plain names. If one of
// those macros is still defined here, the build stops with an #error.
//
// Texts
// -----
// Narrow strings (CString, const char*) are the platform's narrow encoding:
// UTF-8 on Linux, Windows-1252 on Windows (shell files are UTF-8 source compiled
// with -fexec-charset=CP1252 there). So shell code never counts or indexes the
// bytes of non-ASCII text; it only joins and passes whole strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "platform/pose_keeper.h"
#include "viewer/drawing_surface.h"

#if defined(SendMessage) || defined(LoadIcon) || defined(LoadString) || defined(AppendMenu) || \
    defined(SetWindowText) || defined(GetWindowText) || defined(DefWindowProc)
#error "framework.h: #undef the A/W name macros of <windows.h> before including it"
#endif

// ---------------------------------------------------------------------------
// Types and constants, identical to the Win32 ones.

typedef int BOOL;
typedef unsigned int UINT;
struct HWND__;
typedef HWND__* HWND;
struct HICON__;
typedef HICON__* HICON;
struct HMENU__;
typedef HMENU__* HMENU;
struct HDC__;
typedef HDC__* HDC;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifndef WM_PAINT
#define WM_PAINT 0x000F
#endif
#ifndef WM_CLOSE
#define WM_CLOSE 0x0010
#endif
#ifndef WM_CANCELMODE
#define WM_CANCELMODE 0x001F
#endif
#ifndef WM_ICONERASEBKGND
#define WM_ICONERASEBKGND 0x0027
#endif
#ifndef WM_QUERYDRAGICON
#define WM_QUERYDRAGICON 0x0037
#endif
#ifndef WM_SETICON
#define WM_SETICON 0x0080
#endif
#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif
#ifndef WM_SYSCOMMAND
#define WM_SYSCOMMAND 0x0112
#endif
#ifndef WM_VSCROLL
#define WM_VSCROLL 0x0115
#endif

#ifndef SB_LINEUP
#define SB_LINEUP 0
#endif
#ifndef SB_LINEDOWN
#define SB_LINEDOWN 1
#endif
#ifndef SB_PAGEUP
#define SB_PAGEUP 2
#endif
#ifndef SB_PAGEDOWN
#define SB_PAGEDOWN 3
#endif
#ifndef SB_THUMBPOSITION
#define SB_THUMBPOSITION 4
#endif
#ifndef SB_THUMBTRACK
#define SB_THUMBTRACK 5
#endif
#ifndef SB_TOP
#define SB_TOP 6
#endif
#ifndef SB_BOTTOM
#define SB_BOTTOM 7
#endif
#ifndef SB_ENDSCROLL
#define SB_ENDSCROLL 8
#endif
#ifndef SB_CTL
#define SB_CTL 2
#endif

#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef MF_STRING
#define MF_STRING 0x00000000
#endif
#ifndef MF_SEPARATOR
#define MF_SEPARATOR 0x00000800
#endif
#ifndef ICON_SMALL
#define ICON_SMALL 0
#endif
#ifndef ICON_BIG
#define ICON_BIG 1
#endif
#ifndef SM_CXICON
#define SM_CXICON 11
#endif
#ifndef SM_CYICON
#define SM_CYICON 12
#endif
#ifndef SC_CLOSE
#define SC_CLOSE 0xF060
#endif
#ifndef SC_MINIMIZE
#define SC_MINIMIZE 0xF020
#endif
#ifndef SC_RESTORE
#define SC_RESTORE 0xF120
#endif
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CCmdTarget;
class CWnd;
class CScrollBar;
class CDialog;
class CWinApp;
class CDataExchange;
class CMenu;

// ---------------------------------------------------------------------------
// Message maps: one static table per class, chained to the base class's table.
// Each entry knows its message (and for WM_COMMAND the id and notification
// code) and a thunk that unpacks wParam/lParam and calls the typed handler.

using MessageThunk = std::intptr_t (*)(CCmdTarget& target, std::uintptr_t wParam,
                                       std::intptr_t lParam);

struct MessageMapEntry {
  UINT message;
  UINT notifyCode;  // WM_COMMAND only: the notification code to match
  int id;           // WM_COMMAND only: the control or command id to match
  MessageThunk thunk;
};

struct MessageMap {
  const MessageMap* (*base)();  // the base class's table, or null at the root
  const MessageMapEntry* entries;
  std::size_t count;
};

// The entry makers for class T. A class writes its table like this:
//   const MessageMap* CMyDlg::GetThisMessageMap() {
//     using Map = MessageMapFor<CMyDlg>;
//     static constexpr MessageMapEntry kEntries[] = {
//         Map::Paint<&CMyDlg::OnPaint>(),
//         Map::Clicked<IDC_SOMETHING, &CMyDlg::OnSomething>(),
//     };
//     static constexpr MessageMap kMap{&CDialog::GetThisMessageMap, kEntries,
//                                      std::size(kEntries)};
//     return &kMap;
//   }
// and returns GetThisMessageMap() from its GetMessageMap() override.
// Handlers may be private: the table is built inside a member function.
template <class T>
struct MessageMapFor {
  // void OnSysCommand(UINT id, std::intptr_t lParam)
  template <void (T::*F)(UINT, std::intptr_t)>
  static constexpr MessageMapEntry SysCommand() {
    return {WM_SYSCOMMAND, 0, 0,
            [](CCmdTarget& t, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
              (static_cast<T&>(t).*F)(static_cast<UINT>(w), l);
              return 0;
            }};
  }
  // void OnPaint()
  template <void (T::*F)()>
  static constexpr MessageMapEntry Paint() {
    return {WM_PAINT, 0, 0, [](CCmdTarget& t, std::uintptr_t, std::intptr_t) -> std::intptr_t {
              (static_cast<T&>(t).*F)();
              return 0;
            }};
  }
  // void OnVScroll(UINT code, int position, CScrollBar* bar); the position is
  // sign-extended from the message's 16 bits, bar is null when no control sent it.
  template <void (T::*F)(UINT, int, CScrollBar*)>
  static constexpr MessageMapEntry VScroll();
  // void OnSomething(): WM_COMMAND with this id and BN_CLICKED.
  template <int Id, void (T::*F)()>
  static constexpr MessageMapEntry Clicked() {
    return {WM_COMMAND, BN_CLICKED, Id,
            [](CCmdTarget& t, std::uintptr_t, std::intptr_t) -> std::intptr_t {
              (static_cast<T&>(t).*F)();
              return 0;
            }};
  }
  // A command id from a menu, accelerator or button (notification code 0).
  template <int Id, void (T::*F)()>
  static constexpr MessageMapEntry Command() {
    return Clicked<Id, F>();
  }
  // HICON OnQueryDragIcon()
  template <HICON (T::*F)()>
  static constexpr MessageMapEntry QueryDragIcon() {
    return {WM_QUERYDRAGICON, 0, 0,
            [](CCmdTarget& t, std::uintptr_t, std::intptr_t) -> std::intptr_t {
              return reinterpret_cast<std::intptr_t>((static_cast<T&>(t).*F)());
            }};
  }
  // void OnCancelMode()
  template <void (T::*F)()>
  static constexpr MessageMapEntry CancelMode() {
    return {WM_CANCELMODE, 0, 0, [](CCmdTarget& t, std::uintptr_t, std::intptr_t) -> std::intptr_t {
              (static_cast<T&>(t).*F)();
              return 0;
            }};
  }
};

// The root of everything that has a message map.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  static const MessageMap* GetThisMessageMap() {
    static constexpr MessageMap kMap{nullptr, nullptr, 0};
    return &kMap;
  }
  virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }

  // Runs the first matching entry of this object's maps, most derived first.
  // Returns false when no entry matches.
  bool RouteMessage(UINT message, std::uintptr_t wParam, std::intptr_t lParam,
                    std::intptr_t& result) {
    const UINT low = static_cast<UINT>(wParam & 0xFFFFu);
    const UINT high = static_cast<UINT>((wParam >> 16) & 0xFFFFu);
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base != nullptr ? map->base() : nullptr) {
      for (std::size_t i = 0; i < map->count; ++i) {
        const MessageMapEntry& entry = map->entries[i];
        if (entry.message != message) continue;
        if (message == WM_COMMAND &&
            (static_cast<int>(low) != (entry.id & 0xFFFF) || high != entry.notifyCode)) {
          continue;
        }
        result = entry.thunk(*this, wParam, lParam);
        return true;
      }
    }
    return false;
  }
};

// ---------------------------------------------------------------------------
// Small value types.

// Narrow text in the platform's encoding (see "Texts" above).
class CString {
 public:
  CString() = default;
  CString(const char* text) : text_(text != nullptr ? text : "") {}  // NOLINT: implicit
  CString(const std::string& text) : text_(text) {}                  // NOLINT: implicit

  // backend: string `id` of the string table, converted to the narrow
  // encoding; empty and FALSE when there is no such string.
  BOOL LoadString(UINT id);

  BOOL IsEmpty() const { return text_.empty() ? TRUE : FALSE; }
  void Empty() { text_.clear(); }
  const char* GetString() const { return text_.c_str(); }
  operator const char*() const { return text_.c_str(); }  // NOLINT: implicit, as LPCTSTR
  const std::string& str() const { return text_; }

  CString& operator=(const char* text) {
    text_ = text != nullptr ? text : "";
    return *this;
  }
  CString& operator+=(const CString& other) {
    text_ += other.text_;
    return *this;
  }
  CString& operator+=(const char* other) {
    if (other != nullptr) text_ += other;
    return *this;
  }

  friend CString operator+(const CString& a, const CString& b) {
    return CString(a.text_ + b.text_);
  }
  friend CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
  }
  friend CString operator+(const char* a, const CString& b) { return CString(a) + b; }
  friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
  friend bool operator==(const CString& a, const char* b) { return a.text_ == CString(b).text_; }

 private:
  std::string text_;
};

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// ---------------------------------------------------------------------------
// Windows.

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override = default;

  static const MessageMap* GetThisMessageMap() {
    static constexpr MessageMap kMap{&CCmdTarget::GetThisMessageMap, nullptr, 0};
    return &kMap;
  }
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

  // The platform's window, or null while this object is not attached to one.
  HWND m_hWnd = nullptr;

  // The entry of every message: the message map first, then default handling.
  virtual std::intptr_t WindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam);

  // Sends a message to this window and returns its result (the same road as a
  // message from the toolkit: message map, then default handling).
  std::intptr_t SendMessage(UINT message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    return WindowProc(message, wParam, lParam);
  }
  // Default handling of the message being handled now; 0 outside a message.
  std::intptr_t Default() {
    return current_ != nullptr
               ? DefWindowProc(current_->message, current_->wParam, current_->lParam)
               : 0;
  }
  // Default handling of a scroll message.
  virtual void OnVScroll(UINT /*code*/, int /*position*/, CScrollBar* /*bar*/) { Default(); }

  // Data exchange between members and controls: FALSE puts the members into
  // the controls, TRUE reads the controls back.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* /*pDX*/) {}

  // backend: the control's id in its dialog (0 when not attached).
  int GetDlgCtrlID() const;
  // backend: the child control with this id, as a window object owned by the
  // backend (a bound member when one is bound to it); null when there is none.
  CWnd* GetDlgItem(int id) const;
  // backend: the caption of a window, the text of a control.
  void SetWindowText(const char* text);
  CString GetWindowText() const;
  // backend: the window's system menu as a menu object owned by the backend,
  // or null when it has none. bRevert is FALSE for the current menu.
  CMenu* GetSystemMenu(BOOL bRevert) const;
  // backend
  BOOL IsIconic() const;
  void GetClientRect(CRect* rect) const;
  static int GetSystemMetrics(int index);
  // backend: the client area as the frame's drawing surface: the backend's own
  // DrawingSurface, kept by the backend for this window (while the object has
  // no window, a surface that draws nowhere). The frame lands in the window
  // when CopyToWindow runs, and no other client pixel is touched.
  DrawingSurface& GetWindowSurface();

 protected:
  // backend: the platform's default handling of one message.
  std::intptr_t DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  struct CurrentMessage {
    UINT message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    const CurrentMessage* outer;
  };
  const CurrentMessage* current_ = nullptr;
};

class CScrollBar : public CWnd {
 public:
  // backend: the bound scroll bar object of this handle, else a scroll bar
  // object the backend keeps for that handle; null for a null handle.
  static CScrollBar* FromHandle(HWND hWnd);

  // backend; the bar redraws when `redraw` is TRUE. SetScrollPos returns the
  // previous position.
  int SetScrollPos(int position, BOOL redraw = TRUE);
  void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
  int GetScrollPos() const;
  void GetScrollRange(int* minimum, int* maximum) const;
};

template <class T>
template <void (T::*F)(UINT, int, CScrollBar*)>
constexpr MessageMapEntry MessageMapFor<T>::VScroll() {
  return {WM_VSCROLL, 0, 0, [](CCmdTarget& t, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
            const UINT code = static_cast<UINT>(w & 0xFFFFu);
            const int position =
                static_cast<std::int16_t>(static_cast<std::uint16_t>((w >> 16) & 0xFFFFu));
            (static_cast<T&>(t).*F)(code, position,
                                    CScrollBar::FromHandle(reinterpret_cast<HWND>(l)));
            return 0;
          }};
}

// Where a data exchange is going and for which dialog.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;
};

// backend: attaches `control` to the dialog's child with this id (once; later
// calls leave it attached), so that its operations act on that control.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// backend: puts `value` into the control's text, or reads it back on save.
void DDX_Text(CDataExchange* pDX, int id, CString& value);

inline BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

// A modal dialog made from a dialog template of the program's resources.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
  ~CDialog() override = default;

  static const MessageMap* GetThisMessageMap() {
    using Map = MessageMapFor<CDialog>;
    static constexpr MessageMapEntry kEntries[] = {
        Map::Command<IDOK, &CDialog::OnOK>(),
        Map::Command<IDCANCEL, &CDialog::OnCancel>(),
    };
    static constexpr MessageMap kMap{&CWnd::GetThisMessageMap, kEntries, std::size(kEntries)};
    return &kMap;
  }
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

  // backend: creates the dialog and its controls from the template, calls
  // OnInitDialog (a TRUE result puts the focus on the first control with
  // WS_TABSTOP), runs the modal loop until EndDialog, then destroys the window.
  // Returns EndDialog's result, or -1 when the dialog cannot be made. While it
  // runs, the owner (the parent, else the application's main window) takes no
  // input.
  virtual std::intptr_t DoModal();
  // The first data exchange, into the controls. Returns TRUE.
  virtual BOOL OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
  }
  // IDOK (the default button, Enter): read the controls back, end with IDOK.
  virtual void OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
  }
  // IDCANCEL (Esc, the close box, Alt+F4): end with IDCANCEL.
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // backend: ends the modal loop after the current message; DoModal returns
  // `result`.
  void EndDialog(int result);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
};

// ---------------------------------------------------------------------------
// Menus, painting, the frame surface.

class CMenu {
 public:
  HMENU m_hMenu = nullptr;

  // backend: the menu object for a handle, kept by the backend; null for null.
  static CMenu* FromHandle(HMENU hMenu);
  // backend: appends a separator (MF_SEPARATOR) or a text item (MF_STRING)
  // whose choice sends WM_SYSCOMMAND (system menu) with `idNewItem`.
  BOOL AppendMenu(UINT flags, std::uintptr_t idNewItem = 0, const char* newItem = nullptr);
};

// Painting of one WM_PAINT: begins in the constructor, ends in the destructor.
class CPaintDC {
 public:
  explicit CPaintDC(CWnd* window);  // backend
  ~CPaintDC();                      // backend
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  // backend: draws the icon with its top-left corner at (x, y).
  BOOL DrawIcon(int x, int y, HICON icon);

  HDC m_hDC = nullptr;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// The application.

class CWinApp : public CCmdTarget {
 public:
  // The one application object registers itself; AfxGetApp() returns it.
  explicit CWinApp(const char* appName = nullptr) : m_pszAppName(appName) { Current() = this; }
  ~CWinApp() override {
    if (Current() == this) Current() = nullptr;
  }

  static const MessageMap* GetThisMessageMap() {
    static constexpr MessageMap kMap{&CCmdTarget::GetThisMessageMap, nullptr, 0};
    return &kMap;
  }
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

  // Called once by the entry point; FALSE ends the program.
  virtual BOOL InitInstance() { return FALSE; }
  // backend: the program's icon resource `id`; a shared handle, never destroyed.
  HICON LoadIcon(UINT id) const;
  // The help command: there is no help file, so it does nothing.
  void OnHelp() {}
  // Kept for the shell's start-up sequence; nothing to do on these platforms.
  BOOL Enable3dControls() { return TRUE; }

  const char* m_pszAppName;
  CWnd* m_pMainWnd = nullptr;

  static CWinApp*& Current() {
    static CWinApp* app = nullptr;
    return app;
  }
};

inline CWinApp* AfxGetApp() { return CWinApp::Current(); }
// The full path of the running program's file in the narrow encoding, or an
// empty string where it has none (the browser) or it cannot be found. Not a
// backend's: written once for every toolkit (platform/program_file.cpp).
std::string AfxGetProgramFile();
inline void AfxEnableControlContainer() {}

inline std::intptr_t CWnd::WindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  const CurrentMessage here{message, wParam, lParam, current_};
  current_ = &here;
  std::intptr_t result = 0;
  bool handled = RouteMessage(message, wParam, lParam, result);
  if (!handled && message == WM_COMMAND) {
    if (CCmdTarget* app = static_cast<CCmdTarget*>(AfxGetApp())) {
      handled = app->RouteMessage(message, wParam, lParam, result);
    }
  }
  if (!handled) result = DefWindowProc(message, wParam, lParam);
  current_ = here.outer;
  return result;
}
