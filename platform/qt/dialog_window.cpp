// The dialog window: controls from the template, painting into the client
// image, the frames copied into it, the system menu and the ways of closing.
#include "platform/qt/dialog_window.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/qt/handles.h"
#include "platform/qt/widgets.h"
#include "platform/resources/dialog_layout.h"
#include "platform/resources/embedded.h"

namespace qtfw {
namespace {

// The style bits and class atoms of the templates.
using namespace ::resources;

// A static control without SS_NOPREFIX shows "&&" as "&" and drops a single
// "&" (the mnemonic marker).
QString StripPrefix(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

QString FromNarrow(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }

QString FromUtf16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The dialog font's space is a third of an em, wider than this font's; shown
// with U+2004 (three-per-em space), texts laid out with spaces, such as the
// row of bar names, keep their places.
void SetStaticText(QLabel* label, const QString& text) {
  label->setProperty(kSourceTextProperty, text);
  auto shownOf = [](QString part) { return part.replace(QChar(u' '), QChar(0x2004)); };
  QString shown = shownOf(text);
  // Broken into lines here, by the Win32 rule, not by the toolkit's (which
  // also breaks after "/" and "-").
  if (label->wordWrap() && label->width() > 0) {
    const QFontMetrics metrics(label->font());
    shown = WrapStaticText(text, label->width(), [&](const QString& part) {
              return metrics.horizontalAdvance(shownOf(part));
            }).join(QChar(u'\n'));
    shown = shownOf(shown);
  }
  label->setText(shown);
}

int MulDiv(int number, int numerator, int denominator) {
  return resources::MulDiv(number, numerator, denominator);
}

QRect MapDialogRect(int x, int y, int cx, int cy) {
  const resources::PixelRect r = resources::MapDialogRect(x, y, cx, cy);
  return QRect(r.x, r.y, r.width, r.height);
}

const resources::ResourceFile& Resources() { return resources::EmbeddedResources(); }

QFont DialogFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  // Its letters average 5.8 pixels at this size, the width the 6 x 13 base
  // units of the 8-point dialog font stand for.
  font.setPixelSize(10);
  font.setStyleHint(QFont::SansSerif);
  // Full hinting at this size flattens the accent over a capital to a dot.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QString TextOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    const QVariant source = label->property(kSourceTextProperty);
    return source.isValid() ? source.toString() : label->text();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  return widget->windowTitle();
}

// ---------------------------------------------------------------------------
// DialogWindow

DialogWindow::DialogWindow(CDialog& owner, UINT templateId, QWidget* parent)
    : QDialog(parent), owner_(owner), canvas_(*this) {
  const resources::DialogTemplate dialogTemplate =
      Resources().dialog(static_cast<std::uint16_t>(templateId));
  // A dialog without an owner is the program's own window, as Win32 gives a
  // task-bar button to it; the others are modal and transient for their owner.
  setWindowFlags((parent == nullptr ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(FromUtf16(dialogTemplate.caption));
  setFont(DialogFont());
  setModal(parent != nullptr);
  const QRect client = MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy);
  setFixedSize(client.size());
  setAttribute(Qt::WA_OpaquePaintEvent);
  Register(this);

  for (const auto& control : dialogTemplate.controls) BuildControl(control);
  NameScrollBars();
  // Win32 stacks the first control of a template on top; so must we, or a
  // group box made later would sit over the buttons inside it.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) (*it)->raise();
  QWidget* previous = nullptr;
  for (QWidget* control : controls_) {
    if (control->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }

  systemMenuObject_.m_hMenu = reinterpret_cast<HMENU>(&systemMenu_);
  Register(&systemMenu_);
  QAction* close = systemMenu_.addAction(QStringLiteral("&Cerrar\tAlt+F4"));
  close->setData(static_cast<uint>(SC_CLOSE));
  // Alt+Space as on Windows, and the context-menu keys of Linux desktops,
  // whose window managers keep Alt+Space for their own menu.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::Key_Menu),
        QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this,
            [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
  }
}

DialogWindow::~DialogWindow() {
  for (auto& [widget, object] : bound_) object->m_hWnd = nullptr;
  for (auto& [widget, object] : temporaries_) object->m_hWnd = nullptr;
  MenuObjects().erase(systemMenuObject_.m_hMenu);
}

void DialogWindow::BuildControl(const resources::DialogControl& control) {
  const QString text = control.title.isOrdinal ? QString() : FromUtf16(control.title.text);
  const std::uint32_t style = control.style;
  QRect rect = MapDialogRect(control.x, control.y, control.cx, control.cy);
  QWidget* widget = nullptr;
  QString className = FromUtf16(control.className).toUpper();
  if (control.classAtom == kAtomButton || className == u"BUTTON") {
    className = QStringLiteral("BUTTON");
    if ((style & kBsTypeMask) == kBsGroupBox) {
      auto* box = new GroupBoxWidget(text, this);
      box->setFocusPolicy(Qt::NoFocus);
      box->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = box;
    } else {
      auto* button = new PushButtonWidget(text, this);
      button->setAutoDefault(true);
      button->setDefault((style & kBsTypeMask) == kBsDefPushButton);
      button->setFocusPolicy((style & kWsTabStop) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      const int id = control.id;
      connect(button, &QPushButton::clicked, this,
              [this, id, button] { SendCommand(id, BN_CLICKED, button); });
      widget = button;
    }
  } else if (control.classAtom == kAtomStatic || className == u"STATIC") {
    className = QStringLiteral("STATIC");
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setMargin(0);
    label->setIndent(0);
    const std::uint32_t type = style & kSsTypeMask;
    if (type == kSsIcon || type == kSsBitmap) {
      // An image control takes the size of its image.
      QImage image;
      if (control.title.isOrdinal) {
        try {
          image = type == kSsIcon ? IconImageOf(Resources().iconGroup(control.title.ordinal))
                                  : ImageOf(Resources().bitmap(control.title.ordinal).pixels);
        } catch (const resources::ResourceError& error) {
          std::fprintf(stderr, "hypercube: %s\n", error.what());
        }
      }
      if (!image.isNull()) {
        label->setPixmap(QPixmap::fromImage(image));
        rect.setSize(image.size());
      }
    } else {
      label->setWordWrap(true);
      SetStaticText(label, (style & kSsNoPrefix) != 0 ? text : StripPrefix(text));
      const Qt::Alignment horizontal = type == kSsCenter  ? Qt::AlignHCenter
                                       : type == kSsRight ? Qt::AlignRight
                                                          : Qt::AlignLeft;
      label->setAlignment(horizontal | Qt::AlignTop);
    }
    label->setFocusPolicy(Qt::NoFocus);
    widget = label;
  } else if (control.classAtom == kAtomScrollBar || className == u"SCROLLBAR") {
    className = QStringLiteral("SCROLLBAR");
    auto* bar = new ScrollBarWidget((style & kSbsVert) != 0 ? Qt::Vertical : Qt::Horizontal, this);
    bar->setRange(0, 0);
    bar->SetSink([this, bar](UINT code, int position) {
      const std::uintptr_t wParam =
          (code & 0xFFFFu) |
          (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
      owner_.WindowProc(WM_VSCROLL, wParam, reinterpret_cast<std::intptr_t>(HandleOf(bar)));
    });
    widget = bar;
  } else {
    // A class these dialogs do not use: an empty placeholder keeps its place.
    widget = new QWidget(this);
    widget->setFocusPolicy(Qt::NoFocus);
  }
  widget->setGeometry(rect);
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->wordWrap()) {
    SetStaticText(label, label->property(kSourceTextProperty).toString());
  }
  widget->setProperty(kControlIdProperty, control.id);
  widget->setProperty(kControlClassProperty, className);
  widget->setEnabled((style & kWsDisabled) == 0);
  widget->setVisible((style & kWsVisible) != 0);
  widget->installEventFilter(this);
  Register(widget);
  controls_.push_back(widget);
  styles_.push_back(style);
}

void DialogWindow::NameScrollBars() {
  // A bar is named after the word of the text over it (a row of names above
  // a row of bars): the word of the nearest static above whose letters lie
  // nearest to the bar's middle.
  for (QWidget* widget : controls_) {
    auto* bar = qobject_cast<ScrollBarWidget*>(widget);
    if (bar == nullptr) continue;
    const int middle = bar->geometry().center().x();
    QString best;
    int bestDistance = 0;
    int bestGap = 0;
    for (QWidget* other : controls_) {
      auto* label = qobject_cast<QLabel*>(other);
      if (label == nullptr || !label->pixmap().isNull() ||
          label->geometry().bottom() > bar->geometry().top())
        continue;
      const int gap = bar->geometry().top() - label->geometry().bottom();
      const QString shown = label->text();
      const QFontMetrics metrics(label->font());
      for (qsizetype start = 0; start < shown.size();) {
        if (shown[start].isSpace()) {
          ++start;
          continue;
        }
        qsizetype end = start;
        while (end < shown.size() && !shown[end].isSpace()) ++end;
        const int left = label->x() + metrics.horizontalAdvance(shown.left(start));
        const int right = label->x() + metrics.horizontalAdvance(shown.left(end));
        const int distance = std::abs((left + right) / 2 - middle);
        if (best.isEmpty() || gap < bestGap || (gap == bestGap && distance < bestDistance)) {
          best = shown.mid(start, end - start);
          bestDistance = distance;
          bestGap = gap;
        }
        start = end;
      }
    }
    if (!best.isEmpty()) bar->setAccessibleName(best);
  }
}

QWidget* DialogWindow::control(int id) const {
  for (QWidget* widget : controls_) {
    if (widget->property(kControlIdProperty).toInt() == id) return widget;
  }
  return nullptr;
}

QWidget* DialogWindow::nextTabItem(const QWidget* from, bool previous) const {
  const int count = static_cast<int>(controls_.size());
  const auto at = std::find(controls_.begin(), controls_.end(), from);
  const int start =
      at != controls_.end() ? static_cast<int>(at - controls_.begin()) : (previous ? 0 : count - 1);
  for (int step = 1; step <= count; ++step) {
    const int index = ((previous ? start - step : start + step) % count + count) % count;
    QWidget* widget = controls_[index];
    if ((styles_[index] & kWsTabStop) != 0 && widget->isEnabled() && !widget->isHidden())
      return widget;
  }
  return nullptr;
}

QWidget* DialogWindow::nextGroupItem(const QWidget* from, bool previous) const {
  // The walk of the Win32 dialog manager as Wine does it: always forward and
  // round the end of the template; a WS_GROUP control met on the way starts
  // a stretch that is skipped until the walk is back at `from`, and the walk
  // then resumes at the last WS_GROUP control seen. Going back, the answer is
  // the last control the walk accepted before it returned to `from`.
  const int count = static_cast<int>(controls_.size());
  const auto at = std::find(controls_.begin(), controls_.end(), from);
  if (count == 0 || at == controls_.end()) return nullptr;
  const int origin = static_cast<int>(at - controls_.begin());
  auto eligible = [this](int index) {
    return controls_[index]->isEnabled() && !controls_[index]->isHidden();
  };
  int answer = origin;
  int index = origin;
  int lastGroup = -1;
  bool looped = false;
  bool skipping = false;
  for (int guard = 0; guard < 4 * count + 4; ++guard) {
    int next = index + 1;
    if (next == count) {
      next = 0;
      if (looped) break;
      looped = true;
    }
    index = next;
    if ((styles_[index] & kWsGroup) != 0) {
      lastGroup = index;
      skipping = true;
    }
    if (index == origin) {
      if (!skipping || lastGroup == index) break;
      index = lastGroup;
      skipping = false;
      looped = false;
    }
    if (!skipping && eligible(index)) {
      answer = index;
      if (!previous) break;
    }
  }
  return answer != origin ? controls_[answer] : nullptr;
}

bool DialogWindow::focusNextPrevChild(bool next) {
  // Tab and Shift+Tab, whichever control has the focus.
  QWidget* target = nextTabItem(focusWidget(), !next);
  if (target != nullptr) target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  // The arrows move the focus within the group, unless the control takes the
  // arrows itself (a scroll bar does).
  if (event->type() != QEvent::KeyPress || qobject_cast<ScrollBarWidget*>(watched) != nullptr) {
    return QDialog::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return QDialog::eventFilter(watched, event);
  bool previous = false;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
      previous = true;
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      break;
    default:
      return QDialog::eventFilter(watched, event);
  }
  if (QWidget* target = nextGroupItem(qobject_cast<QWidget*>(watched), previous)) {
    target->setFocus(Qt::OtherFocusReason);
  }
  return true;
}

QWidget* DialogWindow::firstTabStop() const {
  for (QWidget* widget : controls_) {
    if (widget->focusPolicy() == Qt::StrongFocus && widget->isEnabled() && !widget->isHidden())
      return widget;
  }
  return nullptr;
}

QColor DialogWindow::background() const { return palette().color(QPalette::Window); }

void DialogWindow::EnsureClientImage() {
  if (client_.size() == size()) return;
  client_ = QImage(size(), QImage::Format_RGB32);
  client_.fill(background());
  canvas_.Drop();
}

WindowCanvas::WindowCanvas(DialogWindow& window)
    : window_(window),
      canvases_{SoftwareCanvas(WindowImage{nullptr, 0, 0, 0}),
                SoftwareCanvas(WindowImage{nullptr, 0, 0, 0})} {}

// Pens and the brush are made and chosen in both canvases alike, so that a
// pen's number means the same colour whichever canvas draws the frame.
DrawingSurface::Pen WindowCanvas::CreatePen(Rgb colour) {
  const Pen pen = canvases_[0].CreatePen(colour);
  canvases_[1].CreatePen(colour);
  return pen;
}

void WindowCanvas::DeletePen(Pen pen) {
  canvases_[0].DeletePen(pen);
  canvases_[1].DeletePen(pen);
}

void WindowCanvas::SelectPen(Pen pen) {
  canvases_[0].SelectPen(pen);
  canvases_[1].SelectPen(pen);
}

void WindowCanvas::SelectBackgroundBrush() {
  canvases_[0].SelectBackgroundBrush();
  canvases_[1].SelectBackgroundBrush();
}

void WindowCanvas::OpenWindowSurface() {
  // The new frame is drawn in the canvas that does not hold the last one.
  current_ = pending_ == 0 ? 1 : 0;
}

void WindowCanvas::CreateCanvas(int width, int height) {
  canvases_[current_].CreateCanvas(width, height);
  size_[current_][0] = std::clamp(width, 0, kCanvasSize);
  size_[current_][1] = std::clamp(height, 0, kCanvasSize);
}

void WindowCanvas::DrawRectangle(int left, int top, int right, int bottom) {
  canvases_[current_].DrawRectangle(left, top, right, bottom);
}

void WindowCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  canvases_[current_].DrawLine(x0, y0, x1, y1);
}

void WindowCanvas::CopyToWindow(int width, int height, int left, int top) {
  // What the copy would change: the block, clipped to the canvas as made and
  // to the client area.
  const QRect block =
      QRect(left, top, std::min(width, size_[current_][0]), std::min(height, size_[current_][1]))
          .intersected(window_.clientRect());
  if (!block.isEmpty()) {
    // The frame held so far stays wanted where the new one does not cover it.
    if (pending_ >= 0 && !block.contains(pendingRect_)) Settle();
    pending_ = current_;
    pendingRect_ = block;
    pendingWidth_ = width;
    pendingHeight_ = height;
    pendingLeft_ = left;
    pendingTop_ = top;
  }
  window_.FrameCopied(QRect(left, top, width, height));
}

QImage WindowCanvas::pendingImage() const {
  if (pending_ < 0) return QImage();
  return QImage(reinterpret_cast<const uchar*>(canvases_[pending_].canvas()), kCanvasSize,
                kCanvasSize, kCanvasSize * 4, QImage::Format_RGB32);
}

void WindowCanvas::Settle() {
  if (pending_ < 0) return;
  SoftwareCanvas& canvas = canvases_[pending_];
  pending_ = -1;
  canvas.SetWindow(window_.ClientPixels());
  canvas.CopyToWindow(pendingWidth_, pendingHeight_, pendingLeft_, pendingTop_);
}

WindowImage DialogWindow::ClientPixels() {
  EnsureClientImage();
  // bits() detaches the image from any copy made of it, so the pointer is
  // taken afresh for every copy.
  return WindowImage{reinterpret_cast<std::uint32_t*>(client_.bits()), client_.width(),
                     client_.height(), static_cast<int>(client_.bytesPerLine() / 4)};
}

void DialogWindow::SendCommand(int id, UINT notifyCode, QWidget* from) {
  const std::uintptr_t wParam = (static_cast<std::uintptr_t>(id) & 0xFFFFu) |
                                (static_cast<std::uintptr_t>(notifyCode & 0xFFFFu) << 16);
  owner_.WindowProc(WM_COMMAND, wParam, reinterpret_cast<std::intptr_t>(HandleOf(from)));
}

std::intptr_t DialogWindow::DefaultProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case WM_PAINT: {
      // The dialog's own background over the part being painted.
      QPainter painter(&clientImage());
      painter.fillRect(painting_ ? paintRect_ : client_.rect(), background());
      return 0;
    }
    case WM_ICONERASEBKGND: {
      clientImage().fill(background());
      return 1;
    }
    case WM_SETICON: {
      IconRecord* record = IconRecordOf(reinterpret_cast<HICON>(lParam));
      if (record != nullptr && wParam == ICON_BIG)
        setWindowIcon(IconOf(reinterpret_cast<HICON>(lParam)));
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0u) == SC_CLOSE) return owner_.WindowProc(WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      SendCommand(IDCANCEL, BN_CLICKED, nullptr);
      return 0;
    default:
      return 0;
  }
}

void DialogWindow::FrameCopied(const QRect& rect) {
  const QRect shown = rect.intersected(QRect(QPoint(0, 0), size()));
  if (shown.isEmpty()) return;
  ++framesCopied_;
  if (picture_ == nullptr) {
    // The square frames land in is the picture a screen reader names.
    picture_ = new PictureWidget(this);
    picture_->setAccessibleName(windowTitle());
    picture_->setGeometry(shown);
    picture_->lower();
    framesToShow_ += shown;  // its showing paints nothing of the dialog's own
    picture_->show();
  }
  if (painting_) {
    frameAfterPaint_ += shown;
    return;
  }
  framesToShow_ += shown;
  update(shown);
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  EnsureClientImage();
  const QRegion asked = event->region();
  // A paint that only puts copied frames on screen, or that only lies under
  // controls repainting themselves, is no paint of the dialog: the client
  // image already holds it, and a Win32 control's own repaint never reaches
  // its dialog's WM_PAINT.
  QRegion controls;
  for (QWidget* widget : controls_) {
    if (!widget->isHidden()) controls += widget->geometry();
  }
  const bool clientImageHoldsIt = (asked - framesToShow_ - controls).isEmpty();
  framesToShow_ = QRegion();
  if (!clientImageHoldsIt) {
    painting_ = true;
    paintRect_ = asked.boundingRect();
    frameAfterPaint_ = QRegion();
    owner_.WindowProc(WM_PAINT, 0, 0);
    painting_ = false;
  }
  // Rectangle by rectangle, the last frame from the canvas that holds it and
  // the rest from the client image.
  QPainter painter(this);
  const QRect pending = canvas_.pendingRect();
  for (const QRect& rect : asked - pending) painter.drawImage(rect.topLeft(), client_, rect);
  if (!pending.isEmpty()) {
    const QImage frame = canvas_.pendingImage();
    const QPoint origin = canvas_.pendingOrigin();
    for (const QRect& rect : asked& pending)
      painter.drawImage(rect.topLeft(), frame, rect.translated(-origin));
  }
  const QRegion rest = frameAfterPaint_ - asked;
  frameAfterPaint_ = QRegion();
  if (!rest.isEmpty()) {
    framesToShow_ += rest;
    update(rest);
  }
}

void DialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (pendingFocus_ != nullptr) {
    pendingFocus_->setFocus(Qt::OtherFocusReason);
    pendingFocus_ = nullptr;
  }
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  if (ended_) {
    event->accept();
    return;
  }
  // The close box and Alt+F4: the system's close command, through the map.
  event->ignore();
  owner_.WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The menu key opens the system menu through its shortcut.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    event->accept();
    return;
  }
  // The window menu of a Win32 window, offered on a right click in the
  // dialog's free area (the window manager keeps its own menu to itself).
  if (childAt(event->pos()) != nullptr) {
    event->ignore();
    return;
  }
  event->accept();
  ShowSystemMenu(event->globalPos());
}

void DialogWindow::ShowSystemMenu(const QPoint& globalPos) {
  QAction* chosen = systemMenu_.exec(globalPos);
  if (chosen != nullptr && chosen->data().isValid()) {
    owner_.WindowProc(WM_SYSCOMMAND, chosen->data().toUInt(), 0);
  }
}

void DialogWindow::reject() {
  // Esc: IDCANCEL, as the Win32 dialog manager sends it.
  if (!ended_) SendCommand(IDCANCEL, BN_CLICKED, nullptr);
}

void DialogWindow::accept() {
  if (!ended_) SendCommand(IDOK, BN_CLICKED, nullptr);
}

void DialogWindow::Finish(int result) {
  ended_ = true;
  QDialog::done(result);
}

void DialogWindow::Bind(QWidget* widget, CWnd* object) { bound_[widget] = object; }

CWnd* DialogWindow::BoundObject(QWidget* widget) const {
  auto it = bound_.find(widget);
  return it != bound_.end() ? it->second : nullptr;
}

CWnd* DialogWindow::TemporaryObject(QWidget* widget) {
  auto& slot = temporaries_[widget];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = HandleOf(widget);
  }
  return slot.get();
}

}  // namespace qtfw
