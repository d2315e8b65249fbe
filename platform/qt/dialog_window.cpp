// The dialog window: a widget for each of the core's controls, the keys and
// the focus handed to the core, painting into the client image, the frames
// copied into it, the system menu and the ways of closing.
#include "platform/qt/dialog_window.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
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
}

void DialogWindow::FillBackground(const QRect& rect) {
  // Without a client image the dialog's pixels are the background already,
  // but for the frames under `rect`, which the fill paints over.
  canvas_.Erase(rect);
  if (!client_.isNull()) QPainter(&client_).fillRect(rect, background());
}

void DialogWindow::DrawIcon(int x, int y, const QIcon& icon) {
  QPainter painter(&clientImage());
  painter.drawPixmap(x, y, icon.pixmap(32, 32));
}

WindowImage DialogWindow::ClientPixels() {
  EnsureClientImage();
  // bits() detaches the image from any copy made of it, so the pointer is
  // taken afresh for every copy.
  return WindowImage{reinterpret_cast<std::uint32_t*>(client_.bits()), client_.width(),
                     client_.height(), static_cast<int>(client_.bytesPerLine() / 4)};
}

// ---------------------------------------------------------------------------
// WindowCanvas

namespace {

// The image a painter paints on, when it puts each pixel it is given onto one
// pixel of the image (no scale, a whole-pixel shift) and the image's pixels
// are laid out as the canvas's (0xAARRGGBB, alpha opaque); otherwise null.
QImage* OneForOneImage(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  // A shared image would be copied by bits(), away from the painter.
  if (!image->isDetached()) return nullptr;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
      transform.dy() != std::floor(transform.dy()))
    return nullptr;
  return image;
}

}  // namespace

WindowCanvas::WindowCanvas(DialogWindow& window) : window_(window) {}

void WindowCanvas::CreateCanvas(int width, int height) {
  // The canvas keeps what the calls before drew, as the software canvas does.
  width_ = std::clamp(width, 0, kCanvasSize);
  height_ = std::clamp(height, 0, kCanvasSize);
}

void WindowCanvas::Add(const Call& call) {
  if (call.reach.isEmpty()) return;
  if (!call.line) {
    // A rectangle sets every pixel it reaches: what it covers is gone.
    std::erase_if(calls_, [&](const Call& before) { return call.reach.contains(before.reach); });
  }
  calls_.push_back(call);
  if (calls_.size() <= kMaxCalls) return;
  // Drawn down into pixels, which the frames held keep as they were.
  const QRect canvas(0, 0, kCanvasSize, kCanvasSize);
  const Frame all{std::move(calls_), canvas, QPoint(), QRegion(canvas), base_};
  calls_.clear();
  std::shared_ptr<uint32_t[]> drawn(new uint32_t[std::size_t{kCanvasSize} * kCanvasSize]);
  Draw(all, PixelArea{drawn.get(), kCanvasSize, 0, 0, 0, 0, 0, 0}, canvas);
  base_ = std::move(drawn);
}

void WindowCanvas::DrawRectangle(int left, int top, int right, int bottom) {
  Call call{false, left, top, right, bottom, pen_, brush_, width_, height_, QRect()};
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  const int x1 = std::min(right, width_);
  const int y1 = std::min(bottom, height_);
  if (x0 < x1 && y0 < y1) call.reach = QRect(x0, y0, x1 - x0, y1 - y0);
  Add(call);
}

void WindowCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  Call call{true, x0, y0, x1, y1, pen_, brush_, width_, height_, QRect()};
  // Every pixel of a line lies between its two ends.
  const int64_t left = std::max<int64_t>(std::min(x0, x1), 0);
  const int64_t top = std::max<int64_t>(std::min(y0, y1), 0);
  const int64_t right = std::min<int64_t>(int64_t{std::max(x0, x1)} + 1, width_);
  const int64_t bottom = std::min<int64_t>(int64_t{std::max(y0, y1)} + 1, height_);
  if (left < right && top < bottom) {
    call.reach = QRect(static_cast<int>(left), static_cast<int>(top),
                       static_cast<int>(right - left), static_cast<int>(bottom - top));
  }
  Add(call);
}

void WindowCanvas::CopyToWindow(int width, int height, int left, int top) {
  // What the copy changes: the block, clipped to the canvas as made and to
  // the client area.
  const QRect block = QRect(left, top, std::clamp(width, 0, width_), std::clamp(height, 0, height_))
                          .intersected(QRect(QPoint(0, 0), window_.size()));
  if (!block.isEmpty()) {
    Erase(block);  // what the new frame covers of the ones before is never seen again
    Frame frame{{}, block, QPoint(left, top), QRegion(block), base_};
    const QRect inCanvas = block.translated(-frame.origin);
    for (const Call& call : calls_) {
      if (call.reach.intersects(inCanvas)) frame.calls.push_back(call);
    }
    frames_.push_back(std::move(frame));
    if (frames_.size() > kMaxFrames) {
      SettleOne(frames_.front());
      frames_.erase(frames_.begin());
    }
  }
  window_.FrameCopied(QRect(left, top, width, height));
}

QRegion WindowCanvas::framesRegion() const {
  QRegion region;
  for (const Frame& frame : frames_) region += frame.visible;
  return region;
}

void WindowCanvas::Draw(const Frame& frame, const PixelArea& area, const QRect& clip) const {
  // What the calls draw on: the canvas's kept pixels, or black, unless the
  // first call is a rectangle over all of it.
  const bool covered =
      !frame.calls.empty() && !frame.calls.front().line && frame.calls.front().reach.contains(clip);
  if (!covered) {
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
      uint32_t* const row = area.pixels + (int64_t{y} + area.offsetY) * area.stride +
                            (int64_t{clip.left()} + area.offsetX);
      if (frame.base != nullptr) {
        const uint32_t* const from = frame.base.get() + std::size_t(y) * kCanvasSize + clip.left();
        std::copy(from, from + clip.width(), row);
      } else {
        std::fill(row, row + clip.width(), PackRgb({0, 0, 0}));
      }
    }
  }
  for (const Call& call : frame.calls) {
    PixelArea clipped = area;
    clipped.clipLeft = clip.left();
    clipped.clipTop = clip.top();
    clipped.clipRight = std::min(clip.left() + clip.width(), call.width);
    clipped.clipBottom = std::min(clip.top() + clip.height(), call.height);
    if (call.line) {
      StrokeLine(clipped, call.a, call.b, call.c, call.d, call.pen);
    } else {
      FillRectangle(clipped, call.a, call.b, call.c, call.d, call.pen, call.brush);
    }
  }
}

void WindowCanvas::PaintFrame(QPainter& painter, const Frame& frame, const QRect& clip) const {
  const QRect rect = clip.intersected(frame.block);
  if (rect.isEmpty()) return;
  // Straight into the image painted on (Qt's backing store), when the painter
  // puts window pixels one for one onto 32-bit pixels of the canvas's layout.
  if (QImage* image = OneForOneImage(painter)) {
    const QTransform transform = painter.deviceTransform();
    const QPoint shift(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    const QRect onImage = rect.translated(shift).intersected(image->rect());
    if (onImage.isEmpty()) return;
    const QPoint at = frame.origin + shift;
    Draw(frame,
         PixelArea{reinterpret_cast<uint32_t*>(image->bits()),
                   static_cast<int>(image->bytesPerLine() / 4), at.x(), at.y(), 0, 0, 0, 0},
         onImage.translated(-at));
    return;
  }
  // Otherwise through an image of the block's canvas pixels, shown as the
  // painter shows any image (at the screen's scale, pixel by pixel).
  const QRect inCanvas = frame.block.translated(-frame.origin);
  QImage pixels(inCanvas.size(), QImage::Format_RGB32);
  Draw(frame,
       PixelArea{reinterpret_cast<uint32_t*>(pixels.bits()),
                 static_cast<int>(pixels.bytesPerLine() / 4), -inCanvas.left(), -inCanvas.top(), 0,
                 0, 0, 0},
       inCanvas);
  painter.drawImage(rect.topLeft(), pixels, rect.translated(-frame.block.topLeft()));
}

void WindowCanvas::SettleOne(const Frame& frame) {
  const WindowImage client = window_.ClientPixels();
  const PixelArea area{
      client.pixels, client.stride, frame.origin.x(), frame.origin.y(), 0, 0, 0, 0};
  for (const QRect& rect : frame.visible) Draw(frame, area, rect.translated(-frame.origin));
}

void WindowCanvas::Settle() {
  for (const Frame& frame : frames_) SettleOne(frame);
  frames_.clear();
}

void WindowCanvas::Erase(const QRect& rect) {
  for (Frame& frame : frames_) frame.visible -= rect;
  std::erase_if(frames_, [](const Frame& frame) { return frame.visible.isEmpty(); });
}

void DialogWindow::SendCommand(int id, UINT notifyCode, HWND from) {
  const std::uintptr_t wParam = (static_cast<std::uintptr_t>(id) & 0xFFFFu) |
                                (static_cast<std::uintptr_t>(notifyCode & 0xFFFFu) << 16);
  owner_.WindowProc(WM_COMMAND, wParam, reinterpret_cast<std::intptr_t>(from));
}

std::intptr_t DialogWindow::DefaultProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case WM_PAINT:
      // The dialog's own background over the part being painted.
      FillBackground(painting_ ? paintRect_ : rect());
      return 0;
    case WM_ICONERASEBKGND:
      FillBackground(rect());
      return 1;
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
  const QRegion asked = event->region();
  // A paint that only puts copied frames on screen, or that only lies under
  // controls repainting themselves, is no paint of the dialog: the client
  // image (or the background) and the frames already hold it, and a Win32
  // control's own repaint never reaches its dialog's WM_PAINT.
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
  // Rectangle by rectangle, the client image (or the background) where no
  // frame is held, then the frames from the canvas, the oldest first.
  QPainter painter(this);
  for (const QRect& rect : asked - canvas_.framesRegion()) {
    if (client_.isNull()) {
      painter.fillRect(rect, background());
    } else {
      painter.drawImage(rect.topLeft(), client_, rect);
    }
  }
  for (const WindowCanvas::Frame& frame : canvas_.frames()) {
    for (const QRect& rect : asked & frame.visible) canvas_.PaintFrame(painter, frame, rect);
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
