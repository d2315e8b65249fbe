// The framework layer on Qt 6 Widgets: dialogs from the embedded dialog
// templates, controls bound by id, the string table, icons, the system menu,
// painting and the frame surface.
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWindow>

#include <cstdio>
#include <span>
#include <unordered_set>

#include "res/embedded_resources.h"
#include "viewer/frame.h"

namespace qtfw {
namespace {

// Window and control styles of the templates.
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsDisabled = 0x08000000;
constexpr std::uint32_t kWsTabStop = 0x00010000;
// The low four bits of a button style hold one type number, not separate flags, so they are masked
// and compared whole: a group box (7) also has the bit of a default push button (1) set.
constexpr std::uint32_t kBsTypeMask = 0x0000000F;
constexpr std::uint32_t kBsDefPushButton = 0x00000001;
constexpr std::uint32_t kBsGroupBox = 0x00000007;
// Static types are numbers as well: an icon (3) has the bits of both centred (1) and right-aligned
// (2) text, so a test of single bits would mix them up.
constexpr std::uint32_t kSsTypeMask = 0x0000001F;
constexpr std::uint32_t kSsCenter = 0x00000001;
constexpr std::uint32_t kSsRight = 0x00000002;
constexpr std::uint32_t kSsIcon = 0x00000003;
constexpr std::uint32_t kSsBitmap = 0x0000000E;
constexpr std::uint32_t kSsNoPrefix = 0x00000080;
constexpr std::uint32_t kSbsVert = 0x00000001;

// Ordinals by which a dialog template can name a predefined window class in place of a string.
constexpr std::uint16_t kAtomButton = 0x80;
constexpr std::uint16_t kAtomStatic = 0x82;
constexpr std::uint16_t kAtomScrollBar = 0x84;

// Every widget this backend made and has not destroyed yet, so that a handle
// from a message is looked at only when it names one of them.
std::unordered_set<const QWidget*>& LiveWidgets() {
  static std::unordered_set<const QWidget*> live;
  return live;
}

// The destroyed signal comes while the object is being torn down, so the lambda uses the pointer
// purely as a key to erase and does not call into the widget.
void Register(QWidget* widget) {
  LiveWidgets().insert(widget);
  QObject::connect(widget, &QObject::destroyed, [widget] { LiveWidgets().erase(widget); });
}

QString FromNarrow(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }

QString FromUtf16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A static control without SS_NOPREFIX shows "&&" as "&" and drops a single
// "&" (the mnemonic marker).
QString StripPrefix(const QString& text) {
  // For example, "&Save && exit" becomes "Save & exit": the first marker is dropped, and the pair
  // adds one "&" and skips its second half. A lone "&" at the end is dropped too.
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

// The dialog font's space is a third of an em, wider than this font's; shown
// with U+2004 (three-per-em space), texts laid out with spaces, such as the
// row of bar names, keep their places.
void SetStaticText(QLabel* label, const QString& text) {
  // The label's own text differs from what was set once its spaces are replaced, so the original
  // is kept in a property, from which TextOf reads it back.
  label->setProperty(kSourceTextProperty, text);
  QString shown = text;
  shown.replace(QChar(u' '), QChar(0x2004));
  label->setText(shown);
}

// Writes straight into the scan lines. A pixel of Format_ARGB32 is one QRgb, so the value from
// pixels.at is stored as it comes, alpha included.
QImage ImageOf(const resources::Pixels& pixels) {
  QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width; ++x) row[x] = pixels.at(x, y);
  }
  return image;
}

// The image of an icon group that a 32 x 32 icon shows: the one with the most
// colours among the 32 x 32 ones, else the first.
QImage IconImageOf(const resources::IconGroup& group) {
  // An empty group ends in a null image; LoadIcon turns that into a null handle, and BuildControl
  // then leaves the label without a picture.
  const resources::IconImage* best = nullptr;
  for (const auto& image : group.images) {
    if (image.pixels.width == 32 && image.pixels.height == 32 &&
        (best == nullptr || image.bitCount > best->bitCount)) {
      best = &image;
    }
  }
  if (best == nullptr && !group.images.empty()) best = &group.images.front();
  return best != nullptr ? ImageOf(best->pixels) : QImage();
}

// The address of a record serves as its HICON. LoadIcon fills the image; the QIcon stays null
// until IconOf first needs it.
struct IconRecord {
  QImage image;
  QIcon icon;
};

std::map<UINT, std::unique_ptr<IconRecord>>& IconTable() {
  // Records are added by LoadIcon and not erased, and each sits behind its own unique_ptr, so an
  // HICON handed out stays valid as long as the table does.
  static std::map<UINT, std::unique_ptr<IconRecord>> table;
  return table;
}

IconRecord* IconRecordOf(HICON icon) {
  // Searches by address instead of casting the handle back to a record, so a null or unknown
  // handle ends in null and is not dereferenced.
  for (auto& [id, record] : IconTable()) {
    if (reinterpret_cast<HICON>(record.get()) == icon) return record.get();
  }
  return nullptr;
}

// Window objects for handles that no control object is bound to.
std::map<HWND, std::unique_ptr<CScrollBar>>& TemporaryScrollBars() {
  static std::map<HWND, std::unique_ptr<CScrollBar>> table;
  return table;
}

// Menu objects for menu handles.
std::map<HMENU, std::unique_ptr<CMenu>>& MenuObjects() {
  // Keyed by the address of a dialog's menu. The DialogWindow destructor erases its entry, since
  // that address means nothing once the dialog is gone.
  static std::map<HMENU, std::unique_ptr<CMenu>> table;
  return table;
}

QWidget* WidgetOfWnd(const CWnd* wnd) { return wnd != nullptr ? WidgetOf(wnd->m_hWnd) : nullptr; }

// The dialog that a control or a dialog widget belongs to.
DialogWindow* DialogOfWidget(QWidget* widget) {
  // The walk starts at the widget itself, so a dialog yields itself, and null yields null.
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<DialogWindow*>(w)) return dialog;
  }
  return nullptr;
}

ScrollBarWidget* ScrollBarOf(const CScrollBar* bar) {
  return qobject_cast<ScrollBarWidget*>(WidgetOfWnd(bar));
}

}  // namespace

// Rounds to the nearest integer, halves away from zero, with the product held in 64 bits. For 7 *
// 6 / 4 the product is 42, and (42 + 2) / 4 gives 11; for -7 it is (-42 - 2) / 4 = -11. The
// denominator must be positive; the calls below pass 4 and 8.
int MulDiv(int number, int numerator, int denominator) {
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = denominator / 2;
  const long long rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

// Converts dialog units, four to a base width and eight to a base height. With base units of 6 x
// 13, a size of 50 x 14 becomes 75 x 23 pixels (14 * 13 / 8 = 22.75). Position and size are
// rounded separately, so a control's right edge can differ by a pixel from the rounded sum: x = 1
// and cx = 1 give 2 + 2 = 4, whereas 2 units give 3.
QRect MapDialogRect(int x, int y, int cx, int cy) {
  return QRect(MulDiv(x, kBaseUnitX, 4), MulDiv(y, kBaseUnitY, 8), MulDiv(cx, kBaseUnitX, 4),
               MulDiv(cy, kBaseUnitY, 8));
}

const resources::ResourceFile& Resources() {
  // Parsed on the first call. If Parse throws, the static stays uninitialised, the exception
  // reaches the caller and the next call parses again, so a caller outside any try block has to
  // expect a ResourceError.
  static const resources::ResourceFile file = resources::ResourceFile::Parse(
      std::span<const std::uint8_t>(EmbeddedResourceData(), EmbeddedResourceSize()));
  return file;
}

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

// The widget must not be null. A label's stored source text is preferred because its visible text
// has had its spaces replaced; a label that was given no text through SetStaticText, such as an
// image control, falls back to its own.
QString TextOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    const QVariant source = label->property(kSourceTextProperty);
    return source.isValid() ? source.toString() : label->text();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  return widget->windowTitle();
}

// The handle is the widget's address itself, so null maps to null. The const_cast merely satisfies
// the handle type.
HWND HandleOf(const QWidget* widget) {
  return reinterpret_cast<HWND>(const_cast<QWidget*>(widget));
}

QWidget* WidgetOf(HWND handle) {
  auto* widget = reinterpret_cast<QWidget*>(handle);
  // The pointer is used as a key before anyone follows it: a value not in the live set, null
  // included, gives null. A dialog's system menu is registered as well, so menu handles resolve
  // here too.
  return LiveWidgets().count(widget) != 0 ? widget : nullptr;
}

// The cast keeps controls out: the window object of a button or a scroll bar gives null, and that
// of a dialog gives its window.
DialogWindow* WindowOf(const CWnd* wnd) { return qobject_cast<DialogWindow*>(WidgetOfWnd(wnd)); }

QIcon IconOf(HICON icon) {
  IconRecord* record = IconRecordOf(icon);
  if (record == nullptr) return QIcon();
  // The QIcon is made from the image on first use and kept in the record, so later calls share it.
  if (record->icon.isNull()) record->icon = QIcon(QPixmap::fromImage(record->image));
  return record->icon;
}

// ---------------------------------------------------------------------------
// Controls

void PushButtonWidget::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // With the text cleared, the style draws just the button itself; the label follows below, in a
  // rectangle that leaves one pixel on each side, so a long caption gets nearly the whole width.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  QRect face = rect().adjusted(1, 1, -1, -1);
  // While the button is held down the label moves one pixel right and down, along with the pressed
  // look.
  if (isDown()) face.translate(1, 1);
  // Active is named outright instead of taking the widget's current colour group, so an enabled
  // button's text keeps its colour when the window is inactive.
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void GroupBoxWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The caption sits two pixels down, so that an accent over a capital (Ó)
  // stays inside the control, as the dialog font's internal leading keeps it.
  const QFontMetrics metrics(font());
  // Puts the top line at half the caption's height. In a 100 x 50 box with a font height of 12,
  // top is 8 and the frame is (0, 8, 98, 40). drawRect outlines it to x = 98 and y = 48, and the
  // light copy one pixel further on ends at 99 and 49, the control's last column and row. Without
  // the two pixels taken off, the light line would be clipped.
  const int top = 2 + metrics.height() / 2;
  const QRect frame(0, top, width() - 2, height() - top - 2);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(frame);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.translated(1, 1));
  if (title().isEmpty()) return;
  const int textWidth = metrics.horizontalAdvance(title());
  const QRect textRect(8, 2, textWidth + 4, metrics.height());
  // Blanks the frame lines behind the caption, so it has to come after both drawRect calls and
  // before the text. The rectangle is four pixels wider than the text, which starts two pixels in
  // and so has a small gap on either side.
  painter.fillRect(textRect, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, title());
}

// ---------------------------------------------------------------------------
// DialogWindow

DialogWindow::DialogWindow(CDialog& owner, UINT templateId, QWidget* parent)
    : QDialog(parent), owner_(owner), canvas_(WindowImage{nullptr, 0, 0, 0}) {
  // Read before anything else is set up: a ResourceError leaves the constructor here, and DoModal
  // reports it and returns -1.
  const resources::DialogTemplate dialogTemplate =
      Resources().dialog(static_cast<std::uint16_t>(templateId));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(FromUtf16(dialogTemplate.caption));
  setFont(DialogFont());
  setModal(true);
  const QRect client = MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy);
  setFixedSize(client.size());
  // Tells Qt not to erase the window before a paint. This holds because paintEvent copies the
  // client image over the whole rectangle asked for; a paint that left pixels out would show stale
  // ones.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Register(this);

  // BuildControl appends to controls_, so the vector has the template's order, on which the
  // stacking, the tab chain, control() and firstTabStop() all rely.
  for (const auto& control : dialogTemplate.controls) BuildControl(control);
  // Win32 stacks the first control of a template on top; so must we, or a
  // group box made later would sit over the buttons inside it.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) (*it)->raise();
  // Links each focusable control to the focusable one before it, so Tab follows the template;
  // controls that take no focus are passed over without breaking the chain.
  QWidget* previous = nullptr;
  for (QWidget* control : controls_) {
    if (control->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }

  // The menu's handle is the address of this member. It is registered as a live widget so that
  // CMenu::AppendMenu can check the handle through WidgetOf before it touches the menu.
  systemMenuObject_.m_hMenu = reinterpret_cast<HMENU>(&systemMenu_);
  Register(&systemMenu_);
  QAction* close = systemMenu_.addAction(QStringLiteral("&Cerrar\tAlt+F4"));
  // An entry's data is the command that ShowSystemMenu sends when the entry is chosen.
  close->setData(static_cast<uint>(SC_CLOSE));
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  connect(shortcut, &QShortcut::activated, this, [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
}

DialogWindow::~DialogWindow() {
  // The bound objects belong to the program and outlive this window. DDX_Control skips an object
  // whose handle is set, so without this reset a second DoModal on the same dialog would not bind
  // its controls again.
  for (auto& [widget, object] : bound_) object->m_hWnd = nullptr;
  for (auto& [widget, object] : temporaries_) object->m_hWnd = nullptr;
  // The key is the address of a member that is about to go, so the entry must leave the table with
  // it.
  MenuObjects().erase(systemMenuObject_.m_hMenu);
}

void DialogWindow::BuildControl(const resources::DialogControl& control) {
  // An ordinal title is the id of an image resource, not text; the static branch below uses it to
  // load the picture.
  const QString text = control.title.isOrdinal ? QString() : FromUtf16(control.title.text);
  const std::uint32_t style = control.style;
  QRect rect = MapDialogRect(control.x, control.y, control.cx, control.cy);
  QWidget* widget = nullptr;
  // Win32 class names ignore case, so the name is raised to upper case before it is compared. A
  // class given by ordinal gets its name in the branches below, so the property set at the end is
  // the same either way.
  QString className = FromUtf16(control.className).toUpper();
  if (control.classAtom == kAtomButton || className == u"BUTTON") {
    className = QStringLiteral("BUTTON");
    if ((style & kBsTypeMask) == kBsGroupBox) {
      auto* box = new GroupBoxWidget(text, this);
      box->setFocusPolicy(Qt::NoFocus);
      // The box covers the area of the controls it frames, so the mouse has to pass through it; a
      // right click on its empty part then counts as the dialog's free area.
      box->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = box;
    } else {
      auto* button = new PushButtonWidget(text, this);
      button->setAutoDefault(true);
      button->setDefault((style & kBsTypeMask) == kBsDefPushButton);
      // Without the tab-stop style a button still takes the focus on a click, but Tab skips it.
      // firstTabStop() reads StrongFocus as the mark of a tab stop.
      button->setFocusPolicy((style & kWsTabStop) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      // Copied into a local because the click handler outlives the template record, which goes
      // when the constructor returns.
      const int id = control.id;
      connect(button, &QPushButton::clicked, this, [this, id, button] { SendCommand(id, BN_CLICKED, button); });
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
      // A picture that cannot be loaded is reported and the label stays empty at the template's
      // size; the dialog itself still opens.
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
        // Replaces the size from the template and keeps the position; setGeometry further down
        // applies it.
        rect.setSize(image.size());
      }
    } else {
      label->setWordWrap(true);
      SetStaticText(label, (style & kSsNoPrefix) != 0 ? text : StripPrefix(text));
      const Qt::Alignment horizontal =
          type == kSsCenter ? Qt::AlignHCenter : type == kSsRight ? Qt::AlignRight : Qt::AlignLeft;
      label->setAlignment(horizontal | Qt::AlignTop);
    }
    label->setFocusPolicy(Qt::NoFocus);
    widget = label;
  } else if (control.classAtom == kAtomScrollBar || className == u"SCROLLBAR") {
    className = QStringLiteral("SCROLLBAR");
    auto* bar = new ScrollBarWidget((style & kSbsVert) != 0 ? Qt::Vertical : Qt::Horizontal, this);
    bar->setRange(0, 0);
    bar->SetSink([this, bar](UINT code, int position) {
      // Packs the code into the low word and the position into the high word, as WM_VSCROLL
      // expects: code 5 at position 300 (0x012C) gives 0x012C0005. The cast to 16 bits keeps a
      // negative position from spreading into higher bits, and it also means that just the low 16
      // bits of a position travel in the message.
      const std::uintptr_t wParam =
          (code & 0xFFFFu) | (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
      owner_.WindowProc(WM_VSCROLL, wParam, reinterpret_cast<std::intptr_t>(HandleOf(bar)));
    });
    widget = bar;
  } else {
    // A class these dialogs do not use: an empty placeholder keeps its place.
    widget = new QWidget(this);
    widget->setFocusPolicy(Qt::NoFocus);
  }
  widget->setGeometry(rect);
  widget->setProperty(kControlIdProperty, control.id);
  widget->setProperty(kControlClassProperty, className);
  widget->setEnabled((style & kWsDisabled) == 0);
  widget->setVisible((style & kWsVisible) != 0);
  Register(widget);
  controls_.push_back(widget);
}

// Returns the first match in template order, so of several controls that share an id, as static
// texts often do, the later ones cannot be reached this way.
QWidget* DialogWindow::control(int id) const {
  for (QWidget* widget : controls_) {
    if (widget->property(kControlIdProperty).toInt() == id) return widget;
  }
  return nullptr;
}

QWidget* DialogWindow::firstTabStop() const {
  for (QWidget* widget : controls_) {
    // Asks isHidden() rather than isVisible(): DoModal calls this before the dialog is shown, when
    // isVisible() is still false for the children.
    if (widget->focusPolicy() == Qt::StrongFocus && widget->isEnabled() && !widget->isHidden()) return widget;
  }
  return nullptr;
}

QColor DialogWindow::background() const { return palette().color(QPalette::Window); }

void DialogWindow::EnsureClientImage() {
  // The image follows the window's size. A new one starts out as plain background, and whatever
  // the old one held is dropped.
  if (client_.size() == size()) return;
  client_ = QImage(size(), QImage::Format_RGB32);
  client_.fill(background());
}

// Points the canvas at the client image's current pixels. CWindowSurface::OpenWindowSurface calls
// it first, so that the frame about to be drawn is not copied through a pointer from before the
// image was remade or detached. The stride is counted in pixels, hence the division by the four
// bytes of each.
void DialogWindow::AttachCanvas() {
  EnsureClientImage();
  // bits() detaches the image from any copy made of it, so the pointer is
  // taken afresh for every frame.
  canvas_.SetWindow(WindowImage{reinterpret_cast<std::uint32_t*>(client_.bits()), client_.width(),
                                client_.height(), static_cast<int>(client_.bytesPerLine() / 4)});
}

void DialogWindow::SendCommand(int id, UINT notifyCode, QWidget* from) {
  // Low word the control id, high word the notification code, as in WM_COMMAND. An id of -1
  // travels as 0xFFFF. A null sender gives an lParam of 0, which is how commands that come from no
  // control are sent.
  const std::uintptr_t wParam = (static_cast<std::uintptr_t>(id) & 0xFFFFu) |
                                (static_cast<std::uintptr_t>(notifyCode & 0xFFFFu) << 16);
  owner_.WindowProc(WM_COMMAND, wParam, reinterpret_cast<std::intptr_t>(HandleOf(from)));
}

// What happens to a message the program passes on through CWnd::DefWindowProc. Closing runs in
// steps, each sent through the owner's WindowProc so that the program can step in: SC_CLOSE
// becomes WM_CLOSE, which becomes an IDCANCEL command. Messages not listed here return 0.
std::intptr_t DialogWindow::DefaultProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case WM_PAINT: {
      // The dialog's own background over the part being painted.
      EnsureClientImage();
      QPainter painter(&client_);
      // Paints into the client image, not onto the screen; paintEvent copies it across afterwards.
      // During a paint the fill is confined to the part asked for, so a frame elsewhere in the
      // image survives.
      painter.fillRect(painting_ ? paintRect_ : client_.rect(), background());
      return 0;
    }
    case WM_ICONERASEBKGND: {
      EnsureClientImage();
      client_.fill(background());
      return 1;
    }
    case WM_SETICON: {
      // The lookup proves that lParam is one of our icon records. The small icon is accepted
      // without effect; the big one becomes the window's icon.
      IconRecord* record = IconRecordOf(reinterpret_cast<HICON>(lParam));
      if (record != nullptr && wParam == ICON_BIG) setWindowIcon(IconOf(reinterpret_cast<HICON>(lParam)));
      return 0;
    }
    case WM_SYSCOMMAND:
      // Win32 uses the low four bits of a system command internally, so they are masked off before
      // the comparison.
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
  // Clipped to the client area; a frame that lies wholly outside it asks for no repaint.
  const QRect shown = rect.intersected(QRect(QPoint(0, 0), size()));
  if (shown.isEmpty()) return;
  if (painting_) {
    // The running paint will put its own part on the screen, so the area is just noted here, and
    // paintEvent asks for whatever falls outside that part.
    frameAfterPaint_ += shown;
    return;
  }
  // Noted before the update, so that the paint it causes is recognised as one that shows frames
  // and does not send WM_PAINT.
  framesToShow_ += shown;
  update(shown);
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  EnsureClientImage();
  const QRegion asked = event->region();
  // A paint that only puts copied frames on screen is no paint of the dialog:
  // the client image already holds them.
  const bool framesOnly = !framesToShow_.isEmpty() && framesToShow_.contains(asked.boundingRect()) &&
                          (asked - framesToShow_).isEmpty();
  // Cleared by every paint, after the test above has used it. One asked pixel outside the copied
  // frames is enough to make the paint a full WM_PAINT.
  framesToShow_ = QRegion();
  if (!framesOnly) {
    // The flag and the rectangle must be set before WM_PAINT goes out: the default handling fills
    // that rectangle, and FrameCopied postpones its update while the flag is up.
    painting_ = true;
    paintRect_ = asked.boundingRect();
    frameAfterPaint_ = QRegion();
    owner_.WindowProc(WM_PAINT, 0, 0);
    painting_ = false;
  }
  // Opened once WM_PAINT is done, since the program has drawn into the client image and the widget
  // receives the finished result in one copy.
  QPainter painter(this);
  painter.drawImage(event->rect(), client_, event->rect());
  const QRegion rest = frameAfterPaint_ - asked;
  frameAfterPaint_ = QRegion();
  if (!rest.isEmpty()) {
    // Handed on as copied frames, so the next paint just shows them. Were it a full paint, the
    // program would draw its frame again, leave another remainder and could keep the window
    // repainting without end.
    framesToShow_ += rest;
    update(rest);
  }
}

void DialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Applied once, on the first show after SetPendingFocus. It is then cleared, so a later show
  // leaves the focus where the user had it.
  if (pendingFocus_ != nullptr) {
    pendingFocus_->setFocus(Qt::OtherFocusReason);
    pendingFocus_ = nullptr;
  }
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // After Finish the close goes through; before that it is turned into a command, and the program
  // decides whether the dialog ends.
  if (ended_) {
    event->accept();
    return;
  }
  // The close box and Alt+F4: the system's close command, through the map.
  event->ignore();
  owner_.WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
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
  // Blocks until the menu closes and gives null when it is dismissed. Entries added by
  // CMenu::AppendMenu arrive here as well, so their ids reach the program as WM_SYSCOMMAND.
  QAction* chosen = systemMenu_.exec(globalPos);
  if (chosen != nullptr && chosen->data().isValid()) {
    owner_.WindowProc(WM_SYSCOMMAND, chosen->data().toUInt(), 0);
  }
}

// The base class is not called, so the dialog stays open until the program answers the command
// with EndDialog.
void DialogWindow::reject() {
  // Esc: IDCANCEL, as the Win32 dialog manager sends it.
  if (!ended_) SendCommand(IDCANCEL, BN_CLICKED, nullptr);
}

void DialogWindow::accept() {
  if (!ended_) SendCommand(IDOK, BN_CLICKED, nullptr);
}

void DialogWindow::Finish(int result) {
  // Set before done(), so that a close event or a reject() arriving while the dialog shuts down is
  // not sent to the program again. DoModal also reads it to see that EndDialog was called during
  // OnInitDialog.
  ended_ = true;
  QDialog::done(result);
}

// Stores a plain pointer: the object stays the program's and must live at least as long as this
// window, whose destructor writes to it.
void DialogWindow::Bind(QWidget* widget, CWnd* object) { bound_[widget] = object; }

CWnd* DialogWindow::BoundObject(QWidget* widget) const {
  auto it = bound_.find(widget);
  return it != bound_.end() ? it->second : nullptr;
}

// Makes a plain CWnd for a control the program has bound no object to. It is kept until the window
// goes, so repeated GetDlgItem calls return the same pointer, which must not be used after the
// dialog has closed.
CWnd* DialogWindow::TemporaryObject(QWidget* widget) {
  auto& slot = temporaries_[widget];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = HandleOf(widget);
  }
  return slot.get();
}

}  // namespace qtfw

using qtfw::DialogWindow;
using qtfw::WidgetOf;

// ---------------------------------------------------------------------------
// CString

BOOL CString::LoadString(UINT id) {
  try {
    // The id is cut to 16 bits, the width of a resource id. A missing string and a resource error
    // both leave the CString empty and return FALSE, so text from an earlier load does not linger.
    const auto text = qtfw::Resources().findString(static_cast<std::uint16_t>(id));
    if (!text) {
      Empty();
      return FALSE;
    }
    text_ = resources::ToUtf8(*text);
    return TRUE;
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    Empty();
    return FALSE;
  }
}

// ---------------------------------------------------------------------------
// CWnd

std::intptr_t CWnd::DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (DialogWindow* window = qtfw::WindowOf(this)) return window->DefaultProc(message, wParam, lParam);
  return 0;
}

int CWnd::GetDlgCtrlID() const {
  QWidget* widget = WidgetOf(m_hWnd);
  // Dialogs carry no control id, so they answer 0, as does a handle that names no live widget.
  if (widget == nullptr || qobject_cast<DialogWindow*>(widget) != nullptr) return 0;
  return widget->property(qtfw::kControlIdProperty).toInt();
}

CWnd* CWnd::GetDlgItem(int id) const {
  DialogWindow* window = qtfw::WindowOf(this);
  if (window == nullptr) return nullptr;
  QWidget* widget = window->control(id);
  if (widget == nullptr) return nullptr;
  if (CWnd* bound = window->BoundObject(widget)) return bound;
  return window->TemporaryObject(widget);
}

void CWnd::SetWindowText(const char* text) {
  QWidget* widget = WidgetOf(m_hWnd);
  const QString value = qtfw::FromNarrow(text);
  if (widget == nullptr) return;
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    // Goes through SetStaticText so that GetWindowText later returns exactly this string, with its
    // ordinary spaces.
    qtfw::SetStaticText(label, value);
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(value);
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(value);
  } else {
    widget->setWindowTitle(value);
  }
}

CString CWnd::GetWindowText() const {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return CString();
  return CString(qtfw::TextOf(widget).toUtf8().toStdString());
}

CMenu* CWnd::GetSystemMenu(BOOL /*bRevert*/) const {
  DialogWindow* window = qtfw::WindowOf(this);
  return window != nullptr ? &window->systemMenuObject() : nullptr;
}

BOOL CWnd::IsIconic() const {
  QWidget* widget = WidgetOf(m_hWnd);
  return widget != nullptr && widget->isMinimized() ? TRUE : FALSE;
}

void CWnd::GetClientRect(CRect* rect) const {
  QWidget* widget = WidgetOf(m_hWnd);
  *rect = CRect{};
  // Client coordinates start at 0, 0, so right and bottom equal the size: a 200 x 100 window gives
  // (0, 0, 200, 100). An unknown window leaves the rectangle as initialised above.
  if (widget != nullptr) {
    rect->right = widget->width();
    rect->bottom = widget->height();
  }
}

int CWnd::GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      // Matches the 32 x 32 pixels at which CPaintDC::DrawIcon draws, so a program that centres
      // its icon by these metrics comes out right.
      return 32;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// CScrollBar

CScrollBar* CScrollBar::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  if (QWidget* widget = WidgetOf(hWnd)) {
    if (DialogWindow* window = qtfw::DialogOfWidget(widget->parentWidget())) {
      // Prefers the object the program bound to this bar. The dynamic_cast rejects an object of
      // another class, and the search then falls through to a temporary one.
      if (auto* bound = dynamic_cast<CScrollBar*>(window->BoundObject(widget))) return bound;
    }
  }
  auto& slot = qtfw::TemporaryScrollBars()[hWnd];
  if (!slot) slot = std::make_unique<CScrollBar>();
  // Written on every call, as the object may be one kept from an earlier request for the same
  // handle.
  slot->m_hWnd = hWnd;
  return slot.get();
}

int CScrollBar::SetScrollPos(int position, BOOL /*redraw*/) {
  qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this);
  if (bar == nullptr) return 0;
  // Read before the change, because the Win32 call returns the old position.
  const int previous = bar->value();
  bar->setValue(position);  // clamped to the range, as the Win32 control does
  return previous;
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL /*redraw*/) {
  if (qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this)) bar->setRange(minimum, maximum);
}

int CScrollBar::GetScrollPos() const {
  qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this);
  return bar != nullptr ? bar->value() : 0;
}

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const {
  qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this);
  *minimum = bar != nullptr ? bar->minimum() : 0;
  *maximum = bar != nullptr ? bar->maximum() : 0;
}

// ---------------------------------------------------------------------------
// Data exchange

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // Data exchange can run many times while a dialog is open, in both directions; the object is
  // bound on the first run and left alone afterwards. The window's destructor clears the handle,
  // which lets the next DoModal bind it again.
  if (control.m_hWnd != nullptr) return;
  DialogWindow* window = qtfw::WindowOf(pDX->m_pDlgWnd);
  if (window == nullptr) return;
  QWidget* widget = window->control(id);
  if (widget == nullptr) return;
  control.m_hWnd = qtfw::HandleOf(widget);
  window->Bind(widget, &control);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr) return;
  // When saving, the control's text goes into the variable; otherwise the variable's goes into the
  // control. If the control does not exist, neither changes.
  if (pDX->m_bSaveAndValidate) {
    value = item->GetWindowText();
  } else {
    item->SetWindowText(value);
  }
}

// ---------------------------------------------------------------------------
// CDialog

std::intptr_t CDialog::DoModal() {
  // The owner is the window of the named parent, else that of the program's main window unless
  // this dialog is the main window itself. If neither exists, the dialog gets no parent.
  QWidget* owner = WidgetOf(m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
  if (owner == nullptr) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
      owner = WidgetOf(app->m_pMainWnd->m_hWnd);
    }
  }
  std::unique_ptr<DialogWindow> window;
  try {
    window = std::make_unique<DialogWindow>(*this, m_nIDTemplate, owner);
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    return -1;
  }
  // Set before OnInitDialog runs, because GetDlgItem, DDX_Control and EndDialog find the window
  // through this handle.
  m_hWnd = qtfw::HandleOf(window.get());
  // TRUE asks for the default focus, which is remembered until showEvent can apply it. FALSE means
  // the program has chosen the focus itself.
  if (OnInitDialog()) window->SetPendingFocus(window->firstTabStop());
  // If OnInitDialog already called EndDialog, exec() must be skipped: it would show the finished
  // dialog again and wait for a second ending.
  int result = window->ended() ? window->result() : window->exec();
  // The result has been read by now, since it goes with the window. The destructor also releases
  // the bound controls, and clearing the handle afterwards leaves this object ready for another
  // DoModal.
  window.reset();
  m_hWnd = nullptr;
  return result;
}

void CDialog::EndDialog(int result) {
  if (DialogWindow* window = qtfw::WindowOf(this)) window->Finish(result);
}

// ---------------------------------------------------------------------------
// CMenu

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  // One object per menu handle, made on the first request; it lasts until the dialog that owns the
  // menu is destroyed.
  auto& slot = qtfw::MenuObjects()[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = hMenu;
  }
  return slot.get();
}

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idNewItem, const char* newItem) {
  // Only the menus of live dialogs are menus of ours.
  auto* menu = qobject_cast<QMenu*>(WidgetOf(reinterpret_cast<HWND>(m_hMenu)));
  if (menu == nullptr) return FALSE;
  if ((flags & MF_SEPARATOR) != 0) {
    // A separator gets no data, so ShowSystemMenu has no command to send for it.
    menu->addSeparator();
    return TRUE;
  }
  QAction* action = menu->addAction(qtfw::FromNarrow(newItem));
  action->setData(static_cast<uint>(idNewItem));
  return TRUE;
}

// ---------------------------------------------------------------------------
// CPaintDC: the paint of a window draws into its client image.

struct CPaintDC::Impl {
  DialogWindow* window = nullptr;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = qtfw::WindowOf(window);
  // The device context is the address of the client image. Without a window m_hDC is left as it
  // was, and DrawIcon returns FALSE.
  if (impl_->window != nullptr) m_hDC = reinterpret_cast<HDC>(&impl_->window->clientImage());
}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
  if (impl_->window == nullptr) return FALSE;
  const QIcon picture = qtfw::IconOf(icon);
  if (picture.isNull()) return FALSE;
  QPainter painter(&impl_->window->clientImage());
  painter.drawPixmap(x, y, picture.pixmap(32, 32));
  return TRUE;
}

// ---------------------------------------------------------------------------
// CWindowSurface: the window's software canvas, copied into its client image.

struct CWindowSurface::Impl {
  DialogWindow* window = nullptr;
  std::unique_ptr<SoftwareCanvas> detached;  // for a window object without a window

  // One of the two is in place from the constructor on: the window's canvas, or the detached one
  // when there is no window. The calls below can therefore forward without a check.
  SoftwareCanvas& canvas() { return window != nullptr ? window->canvas() : *detached; }
};

CWindowSurface::CWindowSurface(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = qtfw::WindowOf(window);
  if (impl_->window == nullptr) {
    // Has no pixels and no size behind it, so a surface for a window object without a window still
    // has a canvas to draw on, but nothing to show it in.
    impl_->detached = std::make_unique<SoftwareCanvas>(WindowImage{nullptr, 0, 0, 0});
  }
}

CWindowSurface::~CWindowSurface() = default;

DrawingSurface::Pen CWindowSurface::CreatePen(Rgb colour) { return impl_->canvas().CreatePen(colour); }

void CWindowSurface::OpenWindowSurface() {
  // Must precede the canvas's own opening call, so that it works with the client image as it is
  // now.
  if (impl_->window != nullptr) impl_->window->AttachCanvas();
  impl_->canvas().OpenWindowSurface();
}

void CWindowSurface::CreateCanvas(int width, int height) { impl_->canvas().CreateCanvas(width, height); }
void CWindowSurface::SelectPen(Pen pen) { impl_->canvas().SelectPen(pen); }
void CWindowSurface::SelectBackgroundBrush() { impl_->canvas().SelectBackgroundBrush(); }
void CWindowSurface::DrawRectangle(int left, int top, int right, int bottom) {
  impl_->canvas().DrawRectangle(left, top, right, bottom);
}
void CWindowSurface::DrawLine(int x0, int y0, int x1, int y1) { impl_->canvas().DrawLine(x0, y0, x1, y1); }

void CWindowSurface::CopyToWindow(int width, int height, int left, int top) {
  impl_->canvas().CopyToWindow(width, height, left, top);
  // Reported after the copy, since the repaint this requests takes its pixels from the client
  // image. Note the order of the arguments: size first in this call's parameters, position first
  // in QRect.
  if (impl_->window != nullptr) impl_->window->FrameCopied(QRect(left, top, width, height));
}

void CWindowSurface::ReleaseCanvas() { impl_->canvas().ReleaseCanvas(); }
void CWindowSurface::ReleaseWindowSurface() { impl_->canvas().ReleaseWindowSurface(); }
void CWindowSurface::DeletePen(Pen pen) { impl_->canvas().DeletePen(pen); }

// ---------------------------------------------------------------------------
// CWinApp

HICON CWinApp::LoadIcon(UINT id) const {
  auto& table = qtfw::IconTable();
  auto it = table.find(id);
  if (it == table.end()) {
    try {
      auto record = std::make_unique<qtfw::IconRecord>();
      record->image = qtfw::IconImageOf(qtfw::Resources().iconGroup(static_cast<std::uint16_t>(id)));
      // A failed load is not stored, so the next call for the same id tries again.
      if (record->image.isNull()) return nullptr;
      it = table.emplace(id, std::move(record)).first;
    } catch (const resources::ResourceError& error) {
      std::fprintf(stderr, "hypercube: %s\n", error.what());
      return nullptr;
    }
  }
  // The same id gives the same handle on every later call, because the record stays in the table.
  return reinterpret_cast<HICON>(it->second.get());
}
