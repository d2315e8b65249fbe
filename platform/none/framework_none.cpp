// The framework layer with no toolkit: the members of the framework's classes
// that are this backend's own (the shared ones are the dialog core's).
#include <cstdio>

#include "platform/framework.h"
#include "platform/none/none_backend.h"

using nonefw::DialogRecord;

// ---------------------------------------------------------------------------
// CWnd

std::intptr_t CWnd::DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  // DialogOf knows a window only between Open and Close in DoModal, so outside that span every
  // message gets 0.
  if (DialogRecord* dialog = nonefw::DialogOf(this))
    return nonefw::DefaultProc(*dialog, message, wParam, lParam);
  return 0;
}

BOOL CWnd::IsIconic() const {
  DialogRecord* dialog = nonefw::DialogOf(this);
  return dialog != nullptr && dialog->iconic ? TRUE : FALSE;
}

DrawingSurface& CWnd::GetWindowSurface() {
  if (DialogRecord* dialog = nonefw::DialogOf(this)) return dialog->canvas;
  // One empty canvas, with no pixels and zero size, is shared by all windows without an open
  // dialog, so callers get a valid reference even then.
  static SoftwareCanvas nowhere(WindowImage{nullptr, 0, 0, 0});
  return nowhere;
}

// ---------------------------------------------------------------------------
// CDialog

std::intptr_t CDialog::DoModal() {
  std::unique_ptr<DialogRecord> dialog;
  try {
    // A template that can't be loaded throws here, before Open, so returning -1 leaves nothing to
    // undo.
    dialog = std::make_unique<DialogRecord>(*this, m_nIDTemplate);
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    return -1;
  }
  // Open comes before OnInitDialog so that the handler can already post messages and find its
  // record; they wait until RunModal. Close must follow the loop and precede the record's
  // destruction, because the registry holds a plain pointer to it.
  nonefw::Open(*dialog);
  // A FALSE from OnInitDialog means the handler has placed the focus itself, so the first tab stop
  // is not forced on it.
  if (OnInitDialog()) dialog->core.SetFocus(dialog->core.FirstTabStop(), nonefw::Now());
  nonefw::RunModal(*dialog);
  nonefw::Close(*dialog);
  return dialog->result;
}

void CDialog::EndDialog(int result) {
  if (DialogRecord* dialog = nonefw::DialogOf(this)) {
    // Only marks the dialog: the calling handler runs to its end, and the loop sees the mark
    // before its next delivery. Called from OnInitDialog, it ends the dialog before any message is
    // delivered.
    dialog->ended = true;
    dialog->result = result;
  }
}

// ---------------------------------------------------------------------------
// CPaintDC: the paint of a dialog draws into its client image.

struct CPaintDC::Impl {
  DialogRecord* dialog = nullptr;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->dialog = nonefw::DialogOf(window);
  if (impl_->dialog == nullptr) return;
  m_hDC = reinterpret_cast<HDC>(impl_->dialog);
  impl_->dialog->needsPaint = false;  // BeginPaint validates the window
}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
  const resources::Pixels* picture = nonefw::IconPicture(icon);
  if (impl_->dialog == nullptr || picture == nullptr) return FALSE;
  DialogRecord& dialog = *impl_->dialog;
  ++dialog.iconsDrawn;
  dialog.lastIcon = nonefw::Rect{x, y, picture->width, picture->height};
  const int width = dialog.core.width();
  const int height = dialog.core.height();
  for (int row = 0; row < picture->height; ++row) {
    for (int column = 0; column < picture->width; ++column) {
      const std::uint32_t argb = picture->at(column, row);
      const int px = x + column;
      const int py = y + row;
      // The mask's transparent pixels leave the background.
      if ((argb >> 24) == 0 || px < 0 || py < 0 || px >= width || py >= height) continue;
      // No blending: any alpha but 0 counts as opaque, so 0x80112233 is stored as 0xFF112233.
      dialog.client()[static_cast<std::size_t>(py) * width + px] = 0xFF000000u | argb;
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// CWinApp

HICON CWinApp::LoadIcon(UINT id) const { return nonefw::IconFor(id); }
