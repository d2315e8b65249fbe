// The dialog window: a widget for each of the core's controls, the keys and
// the focus handed to the core, painting into the client image, the frames
// copied into it, the system menu and the ways of closing.
#include "platform/qt/dialog_window.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/qt/handles.h"
#include "platform/qt/widgets.h"
#include "platform/resources/embedded.h"

namespace qtfw {
namespace {

using dlgcore::Control;
using dlgcore::Kind;

// A key as the dialog core takes it: its virtual-key code, 0 for none.
int VirtualKeyOf(const QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return dlgcore::kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return dlgcore::kVkReturn;
    case Qt::Key_Escape:
      return dlgcore::kVkEscape;
    case Qt::Key_Space:
      return dlgcore::kVkSpace;
    case Qt::Key_PageUp:
      return dlgcore::kVkPrior;
    case Qt::Key_PageDown:
      return dlgcore::kVkNext;
    case Qt::Key_End:
      return dlgcore::kVkEnd;
    case Qt::Key_Home:
      return dlgcore::kVkHome;
    case Qt::Key_Left:
      return dlgcore::kVkLeft;
    case Qt::Key_Up:
      return dlgcore::kVkUp;
    case Qt::Key_Right:
      return dlgcore::kVkRight;
    case Qt::Key_Down:
      return dlgcore::kVkDown;
    case Qt::Key_Menu:
      return dlgcore::kVkApps;
    case Qt::Key_F4:
      return dlgcore::kVkF4;
    case Qt::Key_F10:
      return dlgcore::kVkF10;
    default:
      return 0;
  }
}

int ModifiersOf(const QKeyEvent* event) {
  const Qt::KeyboardModifiers held = event->modifiers();
  return ((held & Qt::ShiftModifier) != 0 || event->key() == Qt::Key_Backtab ? dlgcore::kShift : 0) |
         ((held & Qt::ControlModifier) != 0 ? dlgcore::kControl : 0) |
         ((held & Qt::AltModifier) != 0 ? dlgcore::kAlt : 0);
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
    : QDialog(parent), owner_(owner), core_(owner, Resources(), templateId), canvas_(*this) {
  core_.SetView(this);
  // A dialog without an owner is the program's own window, as Win32 gives a
  // task-bar button to it; the others are modal and transient for their
  // owner, and ask for a close button only, as a Win32 dialog box has.
  setWindowFlags((parent == nullptr ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromStdString(core_.caption()));
  setFont(DialogFont());
  setModal(parent != nullptr);
  setFixedSize(core_.width(), core_.height());
  setAttribute(Qt::WA_OpaquePaintEvent);

  for (const auto& control : core_.controls()) controls_.push_back(MakeWidget(*control));
  // Win32 stacks the first control of a template on top; so must we, or a
  // group box made later would sit over the buttons inside it.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) (*it)->raise();
  QWidget* previous = nullptr;
  for (QWidget* control : controls_) {
    if (control->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

DialogWindow::~DialogWindow() {
  if (systemMenu_) systemMenu_->close();
  core_.SetView(nullptr);
}

QWidget* DialogWindow::MakeWidget(Control& control) {
  const QString text = QString::fromStdString(control.text);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case Kind::kGroupBox: {
      auto* box = new GroupBoxWidget(text, this);
      box->setFocusPolicy(Qt::NoFocus);
      box->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = box;
      break;
    }
    case Kind::kPushButton: {
      // The caption's "&" marks its mnemonic for the toolkit as for Win32.
      auto* button = new PushButtonWidget(text, this);
      button->setAutoDefault(true);
      button->setDefault(control.defaultButton);
      button->setFocusPolicy(control.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      const int id = control.id;
      const HWND handle = control.handle;
      connect(button, &QPushButton::clicked, this,
              [this, id, handle] { SendCommand(id, BN_CLICKED, handle); });
      widget = button;
      break;
    }
    case Kind::kStatic:
    case Kind::kImage: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      label->setMargin(0);
      label->setIndent(0);
      label->setFocusPolicy(Qt::NoFocus);
      if (control.kind == Kind::kImage) {
        if (control.picture.width > 0) label->setPixmap(QPixmap::fromImage(ImageOf(control.picture)));
      } else {
        label->setWordWrap(true);
        const std::uint32_t type = control.style & resources::kSsTypeMask;
        const Qt::Alignment horizontal = type == resources::kSsCenter  ? Qt::AlignHCenter
                                         : type == resources::kSsRight ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
      }
      widget = label;
      break;
    }
    case Kind::kScrollBar: {
      auto* bar = new ScrollBarWidget(control, this);
      const HWND handle = control.handle;
      control.bar.SetSink([this, handle](UINT code, int position) {
        const std::uintptr_t wParam =
            (code & 0xFFFFu) |
            (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
        owner_.WindowProc(WM_VSCROLL, wParam, reinterpret_cast<std::intptr_t>(handle));
      });
      if (!control.name.empty()) bar->setAccessibleName(QString::fromStdString(control.name));
      widget = bar;
      break;
    }
    case Kind::kOther:
      // A class these dialogs do not use: an empty placeholder keeps its place.
      widget = new QWidget(this);
      widget->setFocusPolicy(Qt::NoFocus);
      break;
  }
  const dlgcore::Rect& r = control.rect;
  widget->setGeometry(r.x, r.y, r.width, r.height);
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->wordWrap())
    SetStaticText(label, QString::fromStdString(control.Shown()));
  if (auto* bar = qobject_cast<ScrollBarWidget*>(widget)) bar->Sync();
  widget->setProperty(kControlIdProperty, control.id);
  widget->setProperty(kControlClassProperty, QString::fromStdString(control.className));
  widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(control.handle)));
  widget->setEnabled(control.enabled);
  widget->setVisible(control.visible);
  widget->installEventFilter(this);
  return widget;
}

void DialogWindow::TextChanged(Control* control) {
  if (control == nullptr) {
    setWindowTitle(QString::fromStdString(core_.caption()));
    return;
  }
  QWidget* widget = controls_[control->index];
  const QString value = QString::fromStdString(control->text);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    SetStaticText(label, QString::fromStdString(control->Shown()));
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(value);
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(value);
  }
}

void DialogWindow::BarChanged(Control& bar) {
  if (auto* widget = qobject_cast<ScrollBarWidget*>(controls_[bar.index])) widget->Sync();
}

QWidget* DialogWindow::control(int id) const {
  Control* control = core_.Find(id);
  return control != nullptr ? controls_[control->index] : nullptr;
}

QWidget* DialogWindow::firstTabStop() const {
  Control* first = core_.FirstTabStop();
  return first != nullptr ? controls_[first->index] : nullptr;
}

void DialogWindow::ShowFocus(Control* before) {
  Control* focus = core_.focus();
  if (before != nullptr && before->kind == Kind::kScrollBar) BarChanged(*before);
  if (focus == nullptr || focus == before) return;
  if (focus->kind == Kind::kScrollBar) BarChanged(*focus);
  controls_[focus->index]->setFocus(Qt::OtherFocusReason);
}

bool DialogWindow::HandleKey(QKeyEvent* event, bool down) {
  const int key = VirtualKeyOf(event);
  if (key == 0) return false;
  // A held key comes again as a release and a press; only the real release
  // is a release.
  if (!down && event->isAutoRepeat()) return true;
  QPointer<DialogWindow> self(this);
  Control* before = core_.focus();
  const dlgcore::KeyOutcome outcome = core_.Key(key, ModifiersOf(event), down, Now());
  if (!self) return true;
  ShowFocus(before);
  switch (outcome.action) {
    case dlgcore::KeyOutcome::kNone:
      return false;
    case dlgcore::KeyOutcome::kTaken:
      return true;
    case dlgcore::KeyOutcome::kCommand:
      SendCommand(outcome.id, BN_CLICKED, outcome.from);
      return true;
    case dlgcore::KeyOutcome::kSystemMenu:
      ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
      return true;
    case dlgcore::KeyOutcome::kClose:
      owner_.WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
  }
  return false;
}

bool DialogWindow::focusNextPrevChild(bool /*next*/) {
  // Tab and Shift+Tab are the core's, as keys; the toolkit's own walk does nothing.
  return true;
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event, true)) QWidget::keyPressEvent(event);
}

void DialogWindow::keyReleaseEvent(QKeyEvent* event) {
  if (!HandleKey(event, false)) QWidget::keyReleaseEvent(event);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // Every key of a control goes to the dialog manager first, as
      // IsDialogMessage takes it.
      if (HandleKey(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress)) return true;
      break;
    case QEvent::FocusIn:
      // A click or the program gave a control the focus.
      for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i] != watched) continue;
        Control* before = core_.focus();
        core_.SetFocus(core_.controls()[i].get(), Now());
        if (before != nullptr && before->kind == Kind::kScrollBar) BarChanged(*before);
        if (core_.focus()->kind == Kind::kScrollBar) BarChanged(*core_.focus());
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void DialogWindow::CancelMode() {
  core_.CancelMode();
  for (const auto& control : core_.controls()) {
    if (control->kind == Kind::kScrollBar && dlgcore::DialogOf(core_.handle()) == &core_)
      BarChanged(*control);
  }
}

void DialogWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Another window took the input.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) CancelMode();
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

void DialogWindow::SendCommand(int id, UINT notifyCode, HWND from) {
  const std::uintptr_t wParam = (static_cast<std::uintptr_t>(id) & 0xFFFFu) |
                                (static_cast<std::uintptr_t>(notifyCode & 0xFFFFu) << 16);
  owner_.WindowProc(WM_COMMAND, wParam, reinterpret_cast<std::intptr_t>(from));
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
    case WM_CANCELMODE:
      CancelMode();
      return 0;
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
  // The controls are taken away one by one, and only those that meet what
  // is left: a frame's paint leaves nothing after the frames, and a
  // control's repaint meets one or two of them.
  QRegion left = asked - framesToShow_;
  for (QWidget* widget : controls_) {
    if (left.isEmpty()) break;
    if (!widget->isHidden() && left.intersects(widget->geometry())) left -= widget->geometry();
  }
  const bool clientImageHoldsIt = left.isEmpty();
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

void DialogWindow::ShowImages() {
  // At the screen's scale the pictures are enlarged pixel by pixel, as the
  // frame is, never smoothed into colours they do not have.
  const qreal scale = devicePixelRatioF();
  for (const auto& control : core_.controls()) {
    auto* label = qobject_cast<QLabel*>(controls_[control->index]);
    if (control->kind != Kind::kImage || label == nullptr || control->picture.width == 0) continue;
    const QImage image = ImageOf(control->picture);
    QPixmap shown = QPixmap::fromImage(image.scaled(
        qRound(image.width() * scale), qRound(image.height() * scale), Qt::IgnoreAspectRatio,
        Qt::FastTransformation));
    shown.setDevicePixelRatio(scale);
    label->setPixmap(shown);
  }
}

void DialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ShowImages();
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
  // The menu takes the input: what the dialog's bars held ends.
  CancelMode();
  QMenu menu(this);
  for (const dlgcore::MenuItem& item : core_.menu()) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(item.text));
    action->setData(static_cast<uint>(item.id));
  }
  systemMenu_ = &menu;
  QPointer<DialogWindow> self(this);
  QAction* chosen = menu.exec(globalPos);
  if (!self) return;
  systemMenu_ = nullptr;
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

}  // namespace qtfw
