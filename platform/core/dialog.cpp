// The dialog core: controls from the template, the handles, the focus and
// the keyboard of the Win32 dialog manager.
#include "platform/core/dialog.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/resources/embedded.h"

namespace dlgcore {
namespace {

using namespace resources;

// Everything live; touched on the one user-interface thread only.
struct Registry {
  // The first three maps only borrow their pointers: the Dialog constructor enters them and the
  // destructor takes them out, so an entry must not outlive its dialog. The scrollBars and
  // menuObjects maps own what they hold.
  std::map<HWND, Dialog*> dialogs;
  std::map<HWND, Control*> controls;
  std::map<HMENU, Dialog*> menus;
  std::map<HWND, std::unique_ptr<CScrollBar>> scrollBars;  // for handles nothing is bound to
  std::map<HMENU, std::unique_ptr<CMenu>> menuObjects;
  std::uintptr_t next = 0x10000;
};

// The registry is made on the first call, so it does not depend on the order in which static
// objects of other files are initialised.
Registry& State() {
  static Registry registry;
  return registry;
}

// Windows, controls and menus draw on this one counter, so no two of them share a number. The
// first handle is 0x10010, and none is null until the counter wraps.
std::uintptr_t NewHandle() {
  State().next += 0x10;
  return State().next;
}

// Folds ASCII letters only, which is enough to compare class names with "BUTTON", "STATIC" and
// "SCROLLBAR"; other characters pass unchanged.
std::u16string Upper(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return out;
}

}  // namespace

// Works byte by byte, which suits UTF-8 because the byte of '&' does not occur inside a longer
// sequence. "&Save && exit" becomes "Save & exit", and a single '&' at the very end is dropped.
std::string StripPrefix(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// The SS_NOPREFIX test has to come first, since the next test would strip every static. Images,
// bars and controls of other classes give their text back unchanged.
std::string Control::Shown() const {
  if (kind == Kind::kStatic && (style & kSsNoPrefix) != 0) return text;
  if (kind == Kind::kStatic || kind == Kind::kPushButton || kind == Kind::kGroupBox)
    return StripPrefix(text);
  return text;
}

CWnd* Control::Object() {
  if (bound != nullptr) return bound;
  if (!temporary) {
    temporary = kind == Kind::kScrollBar ? std::make_unique<CScrollBar>() : std::make_unique<CWnd>();
    temporary->m_hWnd = handle;
  }
  return temporary.get();
}

// ---------------------------------------------------------------------------
// Building

Dialog::Dialog(CDialog& owner, const ResourceFile& file, UINT templateId) : owner_(owner) {
  // A template that cannot be read throws here, before anything is entered in the registry. That
  // order matters: the destructor does not run for a constructor that throws, so entries made
  // earlier would be left pointing at a dead dialog.
  const DialogTemplate dialogTemplate = file.dialog(static_cast<std::uint16_t>(templateId));
  caption_ = ToUtf8(dialogTemplate.caption);
  const Rect client = MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy);
  width_ = client.width;
  height_ = client.height;
  for (const DialogControl& item : dialogTemplate.controls) Build(file, item);
  // Must follow the loop above, because labels and bars are matched across the whole template and
  // may come in either order.
  NameBars();
  Registry& r = State();
  handle_ = reinterpret_cast<HWND>(NewHandle());
  r.dialogs[handle_] = this;
  // The controls sit behind unique_ptr, so these raw pointers do not depend on where the vector
  // keeps its elements.
  for (const auto& control : controls_) r.controls[control->handle] = control.get();
  menuObject_.m_hMenu = reinterpret_cast<HMENU>(NewHandle());
  r.menus[menuObject_.m_hMenu] = this;
  menu_.push_back(MenuItem{false, SC_CLOSE, "&Cerrar\tAlt+F4"});
  // From here on DialogOf finds this dialog through its owner object as well as through the
  // handle.
  owner_.m_hWnd = handle_;
}

Dialog::~Dialog() {
  Registry& r = State();
  for (const auto& control : controls_) {
    // A bound object is the program's own and is not deleted here; it only loses its handle, so
    // that it no longer names a control that is gone.
    if (control->bound != nullptr) control->bound->m_hWnd = nullptr;
    r.controls.erase(control->handle);
    r.scrollBars.erase(control->handle);
  }
  // Objects made for handles that name no window (a hostile lParam) go too.
  for (auto it = r.scrollBars.begin(); it != r.scrollBars.end();) {
    // This dialog's controls have left the registry by now, while those of other open dialogs are
    // still in it, so the test keeps the objects others may be using. Both branches yield the next
    // iterator, since erase invalidates the current one.
    it = r.controls.count(it->first) != 0 || r.dialogs.count(it->first) != 0
             ? std::next(it)
             : r.scrollBars.erase(it);
  }
  r.menus.erase(menuObject_.m_hMenu);
  r.menuObjects.erase(menuObject_.m_hMenu);
  r.dialogs.erase(handle_);
  // An owner that already carries the handle of another dialog keeps it.
  if (owner_.m_hWnd == handle_) owner_.m_hWnd = nullptr;
}

// Turns one template entry into a Control. The class decides the kind, and a class that matches
// none of the three branches leaves the kind at kOther.
void Dialog::Build(const ResourceFile& file, const DialogControl& item) {
  auto control = std::make_unique<Control>();
  Control& c = *control;
  c.handle = reinterpret_cast<HWND>(NewHandle());
  c.dialog = this;
  // Taken before the push_back at the end, so controls_[index] is this control. NextTabItem and
  // NextGroupItem start their walks from this number, so the vector must not be reordered later.
  c.index = static_cast<int>(controls_.size());
  c.id = item.id;
  c.style = item.style;
  c.rect = MapDialogRect(item.x, item.y, item.cx, item.cy);
  c.visible = (item.style & kWsVisible) != 0;
  c.enabled = (item.style & kWsDisabled) == 0;
  c.groupStart = (item.style & kWsGroup) != 0;
  // An ordinal title is the number of a resource, not words to show.
  c.text = item.title.isOrdinal ? std::string() : ToUtf8(item.title.text);
  const std::u16string name = Upper(item.className);
  // A template may give the class as a predefined atom or as a string in any case, so each branch
  // tests both.
  if (item.classAtom == kAtomButton || name == u"BUTTON") {
    c.className = "BUTTON";
    // Every button type other than the group box is handled as a push button; the type then only
    // decides whether it is the default one.
    if ((item.style & kBsTypeMask) == kBsGroupBox) {
      c.kind = Kind::kGroupBox;
    } else {
      c.kind = Kind::kPushButton;
      c.tabStop = (item.style & kWsTabStop) != 0;
      c.defaultButton = (item.style & kBsTypeMask) == kBsDefPushButton;
    }
  } else if (item.classAtom == kAtomStatic || name == u"STATIC") {
    c.className = "STATIC";
    c.kind = Kind::kStatic;
    const std::uint32_t type = item.style & kSsTypeMask;
    // A static with an image style but a text title has no resource number to load, so it stays an
    // ordinary static.
    if ((type == kSsIcon || type == kSsBitmap) && item.title.isOrdinal) {
      // An image control takes the size of its image.
      c.kind = Kind::kImage;
      c.image = item.title.ordinal;
      c.icon = type == kSsIcon;
      try {
        if (c.icon) {
          const IconGroup group = file.iconGroup(item.title.ordinal);
          // A null result leaves the picture empty, and the rectangle then stays as the template
          // gave it.
          if (const IconImage* image = resources::IconImageFor(group)) c.picture = image->pixels;
        } else {
          c.picture = file.bitmap(item.title.ordinal).pixels;
        }
      } catch (const ResourceError& error) {
        std::fprintf(stderr, "hypercube: %s\n", error.what());
      }
      if (c.picture.width > 0) {
        c.rect.width = c.picture.width;
        c.rect.height = c.picture.height;
      }
    }
  } else if (item.classAtom == kAtomScrollBar || name == u"SCROLLBAR") {
    c.className = "SCROLLBAR";
    c.kind = Kind::kScrollBar;
    const bool vertical = (item.style & kSbsVert) != 0;
    c.bar.SetSize(c.rect.width, c.rect.height, vertical);
  } else {
    c.className = ToUtf8(item.className);
  }
  // Applies to every kind: the style bit alone makes a tab stop, and whether it can be reached now
  // is left to TakesFocus.
  c.tabStop = (item.style & kWsTabStop) != 0;
  controls_.push_back(std::move(control));
}

// Each label is tried against all bars, so when two labels fit the same bars the later one in the
// template gives the names.
void Dialog::NameBars() {
  // A row of bars under a static text of as many words: each bar is named
  // after its word, left to right ("TRS", "YZ", ...).
  for (const auto& label : controls_) {
    if (label->kind != Kind::kStatic) continue;
    std::vector<Control*> bars;
    const int labelBottom = label->rect.y + label->rect.height;
    for (const auto& bar : controls_) {
      if (bar->kind != Kind::kScrollBar) continue;
      // The top of the bar must lie from 0 to 15 pixels under the label. A label at y 10 with
      // height 8 ends at 18, so bars with y from 18 to 33 count.
      const bool below = bar->rect.y >= labelBottom && bar->rect.y - labelBottom < 16;
      // The two must overlap in width; edges that merely touch do not count.
      const bool within = bar->rect.x + bar->rect.width > label->rect.x &&
                          bar->rect.x < label->rect.x + label->rect.width;
      if (below && within) bars.push_back(bar.get());
    }
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise not be stored. Runs of spaces give
    // no empty words.
    for (const char c : label->Shown() + " ") {
      if (c == ' ') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    // A label whose word count differs from the number of bars is taken as ordinary text, and the
    // bars keep the names they had.
    if (bars.empty() || words.size() != bars.size()) continue;
    // The template may list the bars in another order than they stand on the screen.
    std::sort(bars.begin(), bars.end(),
              [](const Control* a, const Control* b) { return a->rect.x < b->rect.x; });
    for (std::size_t i = 0; i < bars.size(); ++i) bars[i]->name = words[i];
  }
}

// Where several controls share an id, the first in template order is returned.
Control* Dialog::Find(int id) const {
  for (const auto& control : controls_) {
    if (control->id == id) return control.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The focus

bool Dialog::SetFocus(Control* control, double now) {
  // Setting the focus where it already is changes nothing: the blink is not restarted and a held
  // Space stays armed.
  if (control == focus_) return false;
  Control* before = focus_;
  // Set before the bars are told, so code that runs from their SetFocused already sees the new
  // focus.
  focus_ = control;
  if (before != nullptr && before->kind == Kind::kScrollBar) before->bar.SetFocused(false, now);
  if (control != nullptr && control->kind == Kind::kScrollBar) control->bar.SetFocused(true, now);
  // A Space pressed on the old control must not fire a command when it is released after the move.
  spacePressed_ = nullptr;
  return true;
}

Control* Dialog::FirstTabStop() const { return NextTabItem(nullptr, false); }

Control* Dialog::NextTabItem(const Control* from, bool previous) const {
  const int count = static_cast<int>(controls_.size());
  // With no starting control the walk begins one place outside the range: forward from count - 1,
  // so that 0 comes first, and back from 0, so that count - 1 comes first.
  const int start = from != nullptr ? from->index : (previous ? 0 : count - 1);
  // The last step comes back to the start, so a lone tab stop is its own successor. With no
  // controls the loop does not run and the result is null.
  for (int step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative in C++, hence the added count. Going back
    // from 0 among 5 controls, -1 % 5 is -1, plus 5 is 4.
    const int index = ((previous ? start - step : start + step) % count + count) % count;
    const Control& control = *controls_[index];
    if (control.tabStop && TakesFocus(control)) return controls_[index].get();
  }
  return nullptr;
}

Control* Dialog::NextGroupItem(const Control* from, bool previous) const {
  // The walk of the Win32 dialog manager as Wine does it: always forward and
  // round the end of the template; a WS_GROUP control met on the way starts
  // a stretch that is skipped until the walk is back at `from`, and the walk
  // then resumes at the last WS_GROUP control seen. Going back, the answer is
  // the last control the walk accepted before it returned to `from`.
  const int count = static_cast<int>(controls_.size());
  // Example with five controls and WS_GROUP on 0 and 3: forward from 2 the walk skips 3, 4, 0 and
  // 1, reaches 2 again with 0 as the last group, resumes there and answers 0. Back from 0 it
  // accepts 1 and then 2, skips the group at 3, and answers 2.
  if (count == 0 || from == nullptr) return nullptr;
  const int origin = from->index;
  int answer = origin;
  int index = origin;
  int lastGroup = -1;
  bool looped = false;
  bool skipping = false;
  // The bound only makes sure that the walk ends; the exits inside the loop are the ones that
  // decide.
  for (int guard = 0; guard < 4 * count + 4; ++guard) {
    int next = index + 1;
    if (next == count) {
      next = 0;
      // A second pass over the end without having met the origin in between means there is nothing
      // more to find.
      if (looped) break;
      looped = true;
    }
    index = next;
    if (controls_[index]->groupStart) {
      lastGroup = index;
      skipping = true;
    }
    if (index == origin) {
      // The walk is finished if it came round without a skipped stretch, or if the origin itself
      // starts its group, as there is then no earlier part of the group to visit.
      if (!skipping || lastGroup == index) break;
      index = lastGroup;
      skipping = false;
      // The resumed stretch may cross the end once more. With WS_GROUP on 3 alone among five
      // controls, going back from 1 resumes at 3, then takes 4 and, past the end, 0, which is the
      // answer; without the reset it would stop at 4.
      looped = false;
    }
    if (!skipping && TakesFocus(*controls_[index])) {
      answer = index;
      if (!previous) break;
    }
  }
  // Null tells the caller to leave the focus alone, as no other control of the group qualifies.
  return answer != origin ? controls_[answer].get() : nullptr;
}

// ---------------------------------------------------------------------------
// The keyboard

KeyOutcome Dialog::Key(int key, int modifiers, bool down, double now) {
  Control* focus = focus_;
  if (!down) {
    // Releases are handled before any modifier is looked at, so a bar's gesture ends even if Ctrl
    // or Alt went down in the meantime.
    if (focus != nullptr && focus->kind == Kind::kScrollBar && focus->bar.KeyUp(key))
      return {KeyOutcome::kTaken};
    // A push button sends its command when Space is released, not when it is pressed, and only if
    // it still has the focus.
    if (key == kVkSpace && spacePressed_ != nullptr) {
      Control* button = spacePressed_;
      spacePressed_ = nullptr;
      if (button == focus) return {KeyOutcome::kCommand, button->id, button->handle};
      return {KeyOutcome::kTaken};
    }
    return {};
  }
  // Combinations with Ctrl are left to the backend, even Ctrl+Tab and Ctrl+Esc.
  if ((modifiers & kControl) != 0) return {};
  if ((key == kVkF10 && (modifiers & kShift) != 0) || key == kVkApps ||
      (key == kVkSpace && (modifiers & kAlt) != 0))
    return {KeyOutcome::kSystemMenu};
  if (key == kVkF4 && (modifiers & kAlt) != 0) return {KeyOutcome::kClose};
  // Has to follow the system menu and Alt+F4 tests, which need Alt; what remains with Alt held is
  // not the dialog's.
  if ((modifiers & kAlt) != 0) return {};
  if (key == kVkTab) {
    // Tab counts as taken even when there is nowhere to go.
    if (Control* next = NextTabItem(focus, (modifiers & kShift) != 0)) SetFocus(next, now);
    return {KeyOutcome::kTaken};
  }
  // The focused bar is asked before the arrow walk, so arrows that it uses move the bar and not
  // the focus. Tab was dealt with above and does not reach it.
  if (focus != nullptr && focus->kind == Kind::kScrollBar && focus->bar.KeyDown(key))
    return {KeyOutcome::kTaken};
  if (key == kVkLeft || key == kVkUp || key == kVkRight || key == kVkDown) {
    // Without a focus the walk starts from the first tab stop, so the focus lands on a neighbour
    // of that control. If there is no tab stop, NextGroupItem takes the null and nothing moves.
    const Control* from = focus != nullptr ? focus : FirstTabStop();
    if (Control* next = NextGroupItem(from, key == kVkLeft || key == kVkUp)) SetFocus(next, now);
    return {KeyOutcome::kTaken};
  }
  if (key == kVkSpace) {
    // Only arms the button; a repeated key press while Space is held arms the same button again.
    if (focus != nullptr && focus->kind == Kind::kPushButton) spacePressed_ = focus;
    return {KeyOutcome::kTaken};
  }
  if (key == kVkReturn) {
    // The focused push button, else the default one, else IDOK.
    Control* target = focus != nullptr && focus->kind == Kind::kPushButton ? focus : nullptr;
    // Once a target is set the loop changes nothing more, so the focused button wins, and
    // otherwise the first default button in template order.
    for (const auto& control : controls_) {
      if (target == nullptr && control->defaultButton) target = control.get();
    }
    if (target != nullptr) return {KeyOutcome::kCommand, target->id, target->handle};
    // The command is sent even if the template has no such control; the handle is then null.
    Control* ok = Find(IDOK);
    return {KeyOutcome::kCommand, IDOK, ok != nullptr ? ok->handle : nullptr};
  }
  if (key == kVkEscape) {
    Control* cancel = Find(IDCANCEL);
    return {KeyOutcome::kCommand, IDCANCEL, cancel != nullptr ? cancel->handle : nullptr};
  }
  return {};
}

// Also disarms a held Space, so that its later release sends no command. The focus stays where it
// is.
void Dialog::CancelMode() {
  spacePressed_ = nullptr;
  for (const auto& control : controls_) {
    if (control->kind == Kind::kScrollBar) control->bar.Cancel();
  }
}

// A bar that waits for nothing reports a negative time and is passed over. Times of -1, 5.2 and
// 3.1 give 3.1.
double Dialog::NextDue() const {
  double earliest = -1;
  for (const auto& control : controls_) {
    if (control->kind != Kind::kScrollBar) continue;
    const double at = control->bar.NextDue();
    if (at >= 0 && (earliest < 0 || at < earliest)) earliest = at;
  }
  return earliest;
}

std::vector<Control*> Dialog::Tick(double now) {
  std::vector<Control*> changed;
  // Copied to a local because a bar's Tick may run program code that destroys this dialog. The
  // check after it uses only this copy and the registry, not a member. If the dialog has gone, the
  // gathered pointers would dangle, so an empty list is returned.
  const HWND self = handle_;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    Control& control = *controls_[i];
    if (control.kind != Kind::kScrollBar) continue;
    const double at = control.bar.NextDue();
    // A time equal to now counts as due. Each bar is ticked at most once per call.
    if (at < 0 || at > now) continue;
    if (control.bar.Tick(now)) changed.push_back(&control);
    // A scroll code's handler may have ended the dialog.
    if (DialogOf(self) != this) return {};
  }
  return changed;
}

// ---------------------------------------------------------------------------
// Handles

Dialog* DialogOf(HWND handle) {
  auto found = State().dialogs.find(handle);
  return found != State().dialogs.end() ? found->second : nullptr;
}

Dialog* DialogOf(const CWnd* object) { return object != nullptr ? DialogOf(object->m_hWnd) : nullptr; }

Control* ControlOf(HWND handle) {
  auto found = State().controls.find(handle);
  return found != State().controls.end() ? found->second : nullptr;
}

Dialog* MenuOwner(HMENU menu) {
  auto found = State().menus.find(menu);
  return found != State().menus.end() ? found->second : nullptr;
}

// Gives an object for any handle but null, even one that names no control.
CScrollBar* ScrollBarFor(HWND handle) {
  if (handle == nullptr) return nullptr;
  if (Control* control = ControlOf(handle)) {
    // The cast fails for a control with nothing bound or with a member of another class; both go
    // on to the object kept by handle.
    if (auto* bound = dynamic_cast<CScrollBar*>(control->bound)) return bound;
  }
  // The lookup creates an empty slot on first use. Later calls return the same object, and its
  // address stays put as the map grows.
  std::unique_ptr<CScrollBar>& slot = State().scrollBars[handle];
  if (!slot) slot = std::make_unique<CScrollBar>();
  slot->m_hWnd = handle;
  return slot.get();
}

// A dialog's own menu is looked up first, so its handle leads to the object inside the Dialog and
// no second one is made for it.
CMenu* MenuFor(HMENU handle) {
  if (handle == nullptr) return nullptr;
  if (Dialog* dialog = MenuOwner(handle)) return &dialog->menuObject();
  std::unique_ptr<CMenu>& slot = State().menuObjects[handle];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = handle;
  }
  return slot.get();
}

}  // namespace dlgcore
