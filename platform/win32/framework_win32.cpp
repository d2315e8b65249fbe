// The framework layer on Win32: modal dialogs from the module's dialog
// templates, controls bound by id, scroll bars, the string table, the system
// menu, painting and the GDI frame surface. ANSI throughout: every text goes
// through the ...A functions in the process's code page (Windows-1252 here).
#include "platform/win32/windows_api.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scroll_bar.h"
#include "platform/framework.h"
#include "platform/win32/gdi_surface.h"
#include "viewer/software_canvas.h"

namespace {

// What the backend keeps about the platform's windows and menus. All of it is
// touched on the one user-interface thread only.
struct Registry {
  // Windows with an object of their own: dialogs while they run, and the
  // controls bound to members by DDX_Control.
  std::map<HWND, CWnd*> attached;
  // The controls each running dialog has bound, to detach when it closes.
  std::map<HWND, std::vector<CWnd*>> boundBy;
  // Objects made for windows of this process that have none (FromHandle,
  // GetDlgItem), kept until the window is gone.
  std::map<HWND, std::unique_ptr<CScrollBar>> temporary;
  // The one object lent to every other handle: a WM_VSCROLL may carry any
  // lParam another process posts, and none of them may make the table grow.
  CScrollBar stranger;
  std::map<HMENU, std::unique_ptr<CMenu>> menus;
  // The frame surface of each window that has drawn a frame.
  std::map<HWND, std::unique_ptr<GdiSurface>> surfaces;
  // The dialog manager's window procedure of each subclassed dialog.
  std::map<HWND, WNDPROC> superProc;
  // Wheel delta each scroll bar has been given and not yet turned into a
  // line, in the units of WM_MOUSEWHEEL (WHEEL_DELTA a notch).
  std::map<HWND, int> wheelDelta;
  // The static control's own window procedure of each text that the backend
  // lays out itself (WrapStaticText below).
  std::map<HWND, WNDPROC> staticProc;
};

Registry& Windows() {
  static Registry registry;
  return registry;
}

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

bool IsWindowOfThisProcess(HWND hwnd) {
  DWORD process = 0;
  return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, &process) != 0 &&
         process == GetCurrentProcessId();
}

// The object for a handle that has none. The stranger's object is valid until
// the next call, which is as long as a handler keeps a temporary one.
CScrollBar* TemporaryFor(HWND hwnd) {
  Registry& r = Windows();
  if (!IsWindowOfThisProcess(hwnd)) {
    r.stranger.m_hWnd = hwnd;
    return &r.stranger;
  }
  std::unique_ptr<CScrollBar>& slot = r.temporary[hwnd];
  if (!slot) {
    slot = std::make_unique<CScrollBar>();
    slot->m_hWnd = hwnd;
  }
  return slot.get();
}

// Forgets what belongs to a dialog that is gone: its bound controls go back to
// no window, and objects made for windows or menus that no longer exist go.
void ForgetDialog(HWND dialog) {
  Registry& r = Windows();
  auto bound = r.boundBy.find(dialog);
  if (bound != r.boundBy.end()) {
    for (CWnd* control : bound->second) {
      r.attached.erase(control->m_hWnd);
      control->m_hWnd = nullptr;
    }
    r.boundBy.erase(bound);
  }
  r.attached.erase(dialog);
  r.superProc.erase(dialog);
  for (auto it = r.surfaces.begin(); it != r.surfaces.end();) {
    it = it->first != dialog && IsWindow(it->first) ? std::next(it) : r.surfaces.erase(it);
  }
  for (auto it = r.temporary.begin(); it != r.temporary.end();) {
    it = IsWindow(it->first) ? std::next(it) : r.temporary.erase(it);
  }
  for (auto it = r.menus.begin(); it != r.menus.end();) {
    it = IsMenu(it->first) ? std::next(it) : r.menus.erase(it);
  }
  for (auto it = r.wheelDelta.begin(); it != r.wheelDelta.end();) {
    it = IsWindow(it->first) && GetParent(it->first) != dialog ? std::next(it)
                                                                : r.wheelDelta.erase(it);
  }
}

// The most notches one wheel message may turn a bar, so that no message runs
// unbounded work; whole notches beyond it are dropped. The same cap as the
// dialog core's, which the other backends' wheels go through.
constexpr int kMaxWheelNotches = dlgcore::kMaxNotchesPerEvent;

// The vertical scroll-bar control of `dialog` under a screen point, or null.
HWND VerticalBarAt(HWND dialog, POINT screen) {
  POINT client = screen;
  if (!ScreenToClient(dialog, &client)) return nullptr;
  HWND child = ChildWindowFromPointEx(dialog, client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
  if (child == nullptr || child == dialog) return nullptr;
  char name[16] = {};
  if (GetClassNameA(child, name, sizeof name) == 0 || lstrcmpiA(name, "ScrollBar") != 0)
    return nullptr;
  if ((GetWindowLongA(child, GWL_STYLE) & SBS_VERT) == 0) return nullptr;
  return child;
}

// The wheel turns the bar under the pointer, wherever the focus is (the
// message comes to the focus window and its parents): the deltas over a bar
// are summed, and each whole notch is a line up (turned away from the user)
// or down, sent as the bar itself sends one, followed by the end of the
// gesture. A turn the other way starts a new notch. False when no bar is
// under the pointer, for the default handling.
bool TurnBarUnderPointer(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const POINT screen{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  HWND bar = VerticalBarAt(dialog, screen);
  if (bar == nullptr) return false;
  const int delta = static_cast<short>(HIWORD(wParam));
  int& sum = Windows().wheelDelta[bar];
  if ((delta > 0 && sum < 0) || (delta < 0 && sum > 0)) sum = 0;
  sum += delta;
  int notches = sum / WHEEL_DELTA;
  sum -= notches * WHEEL_DELTA;
  notches = notches > kMaxWheelNotches    ? kMaxWheelNotches
            : notches < -kMaxWheelNotches ? -kMaxWheelNotches
                                          : notches;
  const LPARAM from = reinterpret_cast<LPARAM>(bar);
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
    // The handler may end the dialog; a bar that is gone takes no more.
    if (!IsWindow(bar)) break;
    SendMessageA(dialog, WM_VSCROLL, MAKEWPARAM(notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0), from);
    if (!IsWindow(bar)) break;
    SendMessageA(dialog, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), from);
  }
  return true;
}

// A static text's lines, by the rule of Windows' own static control: a line
// breaks at spaces (which go at the break) and at line feeds only, never
// after "/" or "-" as Wine's text layout also does, so an address or a name
// with hyphens stays whole where it fits. A word wider than the whole line
// starts a line of its own and is broken before the last single "/" that
// keeps the part within the width (the next line then begins with the slash
// and cannot be read as a word of its own), or else where it overflows.
// `fits` tells whether a line's text fits the width.
template <typename Fits>
std::vector<std::string> WrapStaticText(const std::string& text, const Fits& fits) {
  std::vector<std::string> lines;
  std::string rest;
  for (const char c : text)
    if (c != '\r') rest += c;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = rest.find('\n', start);
    const std::string paragraph =
        rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    bool hasWord = false;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      std::size_t wordStart = at;
      while (wordStart < paragraph.size() && paragraph[wordStart] == ' ') ++wordStart;
      std::size_t wordEnd = wordStart;
      while (wordEnd < paragraph.size() && paragraph[wordEnd] != ' ') ++wordEnd;
      const std::string spaces = paragraph.substr(at, wordStart - at);
      std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
      at = wordEnd;
      if (word.empty()) {
        line += spaces;  // spaces that end the paragraph stay on its line
        break;
      }
      if (fits(line + spaces + word)) {
        line += spaces + word;
        hasWord = true;
        continue;
      }
      if (hasWord) {
        lines.push_back(line);  // the spaces at the break go
        line.clear();
      } else {
        line += spaces;  // a paragraph's indent stays
      }
      while (!fits(line + word)) {
        std::size_t fit = 0;
        while (fit < word.size() && fits(line + word.substr(0, fit + 1))) ++fit;
        // An "&" and the letter after it ("&&" is one "&" on the screen, "&x"
        // an underlined x) stay together.
        std::size_t whole = 0;
        while (whole < fit) whole += word[whole] == '&' && whole + 1 < word.size() ? 2 : 1;
        if (whole > fit && fit > 1) --fit;
        std::size_t cut = fit;
        for (std::size_t i = fit; i > 0; --i) {
          const bool single =
              word[i] == '/' && word[i - 1] != '/' && (i + 1 >= word.size() || word[i + 1] != '/');
          if (single) {
            cut = i;
            break;
          }
        }
        if (cut == 0 && line.empty()) cut = 1;  // at least one letter a line
        if (cut >= word.size()) break;          // that letter alone is wider than the line
        lines.push_back(line + word.substr(0, cut));
        line.clear();
        word = word.substr(cut);
      }
      line += word;
      hasWord = true;
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Paints a static text control as the control itself does (its parent's
// colours and brush, its font, grey when disabled), with the lines of
// WrapStaticText.
void PaintStaticText(HWND control, HDC dc) {
  RECT rect;
  GetClientRect(control, &rect);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      format |= DT_CENTER;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT;
      break;
    default:
      format |= DT_LEFT;
      break;
  }
  if ((GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_RIGHT) != 0)
    format = (format & ~(DT_LEFT | DT_CENTER)) | DT_RIGHT;
  if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
  HWND parent = GetParent(control);
  if (parent == nullptr) parent = control;
  auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
      parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  if (brush == nullptr) {
    brush = reinterpret_cast<HBRUSH>(DefWindowProcA(parent, WM_CTLCOLORSTATIC,
                                                    reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(control)));
  }
  auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  FillRect(dc, &rect, brush);
  if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const int length = GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  const int got = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  const LONG width = rect.right - rect.left;
  const UINT measure = DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | (format & DT_NOPREFIX);
  const auto fits = [&](const std::string& line) {
    RECT r{0, 0, width, 0};
    DrawTextA(dc, line.data(), static_cast<int>(line.size()), &r, measure);
    return r.right - r.left <= width;
  };
  // The lines joined by line feeds, which the text drawn without
  // DT_WORDBREAK breaks at and nowhere else.
  std::string shown;
  for (const std::string& line : WrapStaticText(text, fits)) shown += line + '\n';
  if (!shown.empty()) shown.pop_back();
  DrawTextA(dc, shown.data(), static_cast<int>(shown.size()), &rect, format);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// The window procedure of the static texts that wrap: their painting is
// PaintStaticText's, the rest the control's own.
LRESULT CALLBACK StaticTextProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Registry& r = Windows();
  auto found = r.staticProc.find(hwnd);
  if (found == r.staticProc.end()) return DefWindowProcA(hwnd, message, wParam, lParam);
  const WNDPROC proc = found->second;
  switch (message) {
    case WM_PAINT: {
      if (wParam != 0) {
        PaintStaticText(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
      }
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      PaintStaticText(hwnd, dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintStaticText(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The control repaints itself at once here, by its own layout; the
      // repaint that follows is ours.
      const LRESULT result = CallWindowProcA(proc, hwnd, message, wParam, lParam);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return result;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
      r.staticProc.erase(found);
      return CallWindowProcA(proc, hwnd, message, wParam, lParam);
    default:
      return CallWindowProcA(proc, hwnd, message, wParam, lParam);
  }
}

// Gives the dialog's wrapping static texts (left, centred or right aligned,
// with no ellipsis or single-line style) the layout of StaticTextProc.
BOOL CALLBACK TakeOverStaticText(HWND child, LPARAM) {
  char name[16] = {};
  if (GetClassNameA(child, name, sizeof name) == 0 || lstrcmpiA(name, "Static") != 0) return TRUE;
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  const LONG type = style & SS_TYPEMASK;
  if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return TRUE;
  if ((style &
       (SS_CENTERIMAGE | SS_ENDELLIPSIS | SS_PATHELLIPSIS | SS_WORDELLIPSIS | SS_EDITCONTROL)) != 0)
    return TRUE;
  Registry& r = Windows();
  if (r.staticProc.count(child) != 0) return TRUE;
  r.staticProc[child] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticTextProc)));
  return TRUE;
}

// Every message of a running dialog enters its object here; what the message
// map leaves goes on to the dialog manager through CWnd::DefWindowProc.
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Registry& r = Windows();
  auto found = r.attached.find(hwnd);
  auto super = r.superProc.find(hwnd);
  if (super == r.superProc.end()) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY || found == r.attached.end()) {
    const WNDPROC proc = super->second;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    ForgetDialog(hwnd);
    return CallWindowProcA(proc, hwnd, message, wParam, lParam);
  }
  if (message == WM_MOUSEWHEEL && TurnBarUnderPointer(hwnd, wParam, lParam)) return 0;
  return found->second->WindowProc(message, static_cast<std::uintptr_t>(wParam),
                                   static_cast<std::intptr_t>(lParam));
}

// The dialog procedure the dialog manager calls. It takes over the window at
// WM_INITDIALOG, the first message after the controls exist; from then on the
// object's WindowProc sees every message first, and default handling (the
// dialog manager's own procedure) calls back here only to be told "not handled".
INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = reinterpret_cast<CDialog*>(lParam);
  Registry& r = Windows();
  dialog->m_hWnd = hwnd;
  r.attached[hwnd] = dialog;
  r.superProc[hwnd] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogWindowProc)));
  EnumChildWindows(hwnd, &TakeOverStaticText, 0);
  return dialog->OnInitDialog();
}

}  // namespace

// ---------------------------------------------------------------------------
// CString

BOOL CString::LoadString(UINT id) {
  // A pointer into the resource itself and its length, in UTF-16 code units.
  const wchar_t* text = nullptr;
  const int units = LoadStringW(Module(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (units <= 0 || text == nullptr) {
    text_.clear();
    return FALSE;
  }
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_ACP, 0, text, units, narrow.data(), bytes, nullptr, nullptr);
  text_ = std::move(narrow);
  return TRUE;
}

// ---------------------------------------------------------------------------
// CWnd

std::intptr_t CWnd::DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (m_hWnd == nullptr) return 0;
  const Registry& r = Windows();
  auto super = r.superProc.find(m_hWnd);
  if (super != r.superProc.end()) {
    return CallWindowProcA(super->second, m_hWnd, message, static_cast<WPARAM>(wParam),
                           static_cast<LPARAM>(lParam));
  }
  return DefWindowProcA(m_hWnd, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

int CWnd::GetDlgCtrlID() const { return m_hWnd != nullptr ? ::GetDlgCtrlID(m_hWnd) : 0; }

CWnd* CWnd::GetDlgItem(int id) const {
  if (m_hWnd == nullptr) return nullptr;
  HWND child = ::GetDlgItem(m_hWnd, id);
  if (child == nullptr) return nullptr;
  auto found = Windows().attached.find(child);
  if (found != Windows().attached.end()) return found->second;
  return TemporaryFor(child);
}

void CWnd::SetWindowText(const char* text) {
  if (m_hWnd != nullptr) SetWindowTextA(m_hWnd, text != nullptr ? text : "");
}

CString CWnd::GetWindowText() const {
  if (m_hWnd == nullptr) return CString();
  const int length = GetWindowTextLengthA(m_hWnd);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  const int got = GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return CString(text);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
  if (m_hWnd == nullptr) return nullptr;
  return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

BOOL CWnd::IsIconic() const { return m_hWnd != nullptr && ::IsIconic(m_hWnd) ? TRUE : FALSE; }

void CWnd::GetClientRect(CRect* rect) const {
  RECT r{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &r);
  *rect = CRect{r.left, r.top, r.right, r.bottom};
}

int CWnd::GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

// ---------------------------------------------------------------------------
// CScrollBar

CScrollBar* CScrollBar::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  auto found = Windows().attached.find(hWnd);
  if (found != Windows().attached.end()) {
    if (auto* bar = dynamic_cast<CScrollBar*>(found->second)) return bar;
  }
  return TemporaryFor(hWnd);
}

int CScrollBar::SetScrollPos(int position, BOOL redraw) {
  return ::SetScrollPos(m_hWnd, SB_CTL, position, redraw);
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL redraw) {
  ::SetScrollRange(m_hWnd, SB_CTL, minimum, maximum, redraw);
}

int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const {
  ::GetScrollRange(m_hWnd, SB_CTL, minimum, maximum);
}

// ---------------------------------------------------------------------------
// Data exchange

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;  // bound by an earlier exchange
  HWND dialog = pDX->m_pDlgWnd->m_hWnd;
  HWND child = ::GetDlgItem(dialog, id);
  if (child == nullptr) return;
  Registry& r = Windows();
  control.m_hWnd = child;
  r.attached[child] = &control;
  r.temporary.erase(child);
  r.boundBy[dialog].push_back(&control);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  HWND dialog = pDX->m_pDlgWnd->m_hWnd;
  if (pDX->m_bSaveAndValidate) {
    HWND child = ::GetDlgItem(dialog, id);
    const int length = child != nullptr ? GetWindowTextLengthA(child) : 0;
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    value = CString(text);
  } else {
    SetDlgItemTextA(dialog, id, value.GetString());
  }
}

// ---------------------------------------------------------------------------
// CDialog

std::intptr_t CDialog::DoModal() {
  // The owner takes no input while the dialog runs; a dialog without a parent
  // is owned by the application's main window, unless it is that window.
  HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  if (owner == nullptr) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
      owner = app->m_pMainWnd->m_hWnd;
    }
  }
  const INT_PTR result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(m_nIDTemplate), owner,
                                         &DialogProc, reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  return static_cast<std::intptr_t>(result);
}

void CDialog::EndDialog(int result) {
  if (m_hWnd != nullptr) ::EndDialog(m_hWnd, result);
}

// ---------------------------------------------------------------------------
// CMenu

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  std::unique_ptr<CMenu>& slot = Windows().menus[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = hMenu;
  }
  return slot.get();
}

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idNewItem, const char* newItem) {
  return AppendMenuA(m_hMenu, flags, static_cast<UINT_PTR>(idNewItem), newItem);
}

// ---------------------------------------------------------------------------
// CPaintDC

struct CPaintDC::Impl {
  HWND window;
  PAINTSTRUCT paint;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = window->m_hWnd;
  m_hDC = BeginPaint(impl_->window, &impl_->paint);
}

CPaintDC::~CPaintDC() { EndPaint(impl_->window, &impl_->paint); }

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

// ---------------------------------------------------------------------------
// The window surface: GDI on the window's client area.

DrawingSurface& CWnd::GetWindowSurface() {
  if (m_hWnd == nullptr) {
    static SoftwareCanvas nowhere(WindowImage{nullptr, 0, 0, 0});
    return nowhere;
  }
  std::unique_ptr<GdiSurface>& slot = Windows().surfaces[m_hWnd];
  if (!slot) slot = std::make_unique<GdiSurface>(m_hWnd);
  return *slot;
}

// ---------------------------------------------------------------------------
// CWinApp

HICON CWinApp::LoadIcon(UINT id) const { return LoadIconA(Module(), MAKEINTRESOURCEA(id)); }
