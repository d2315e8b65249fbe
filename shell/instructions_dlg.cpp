// The Instructions dialog. The help text is joined from its pieces each time
// the dialog opens, so a second opening shows the same text, not a doubled one.
#include "shell/instructions_dlg.h"

#include <string>

#include "res/resource.h"
#include "shell/laboratorio_address.h"

namespace {

// The first piece holds the Laboratorio page's address, found when the
// dialog opens (shell/laboratorio_address.h), between these two parts.
const char kBeforeAddress[] =
    "Un hipercubo tetradimensional es al espacio de cuatro dimensiones lo que un cuadrado al "
    "plano o un cubo al espacio de tres dimensiones usual.\n\nEstas son unas instrucciones de "
    "uso. Para más información acerca del hipercubo ver en ";
const char kAfterAddress[] = " la sección Laboratorio.\n\n";

const char* const kHelpPieces[] = {
    "\n1. PROYECCIÓN\n",
    "    Se obtiene una proyección plana de todas las aristas del hipercubo (líneas blancas)\n",
    "\n2. SECCIÓN\n",
    "    Se obtiene una proyección plana de la intersección del hipercubo con un espacio de "
    "tres dimensiones (líneas rojas)\n",
    "\n3. AMBOS\n",
    "    Se obtienen ambas proyecciones a la vez.\n",
    "\n4. INICIALIZAR\n",
    "    Se recupera la posición inicial del hipercubo.\n",
    "\n5. MOVIMIENTOS\n",
    "    TRS: Se trata de una traslación en la que el hipercubo se aleja o acerca del espacio "
    "de corte. Solo tiene sentido con el modo SECCIÓN activado.\n",
    "\n  XY, XZ, YZ, XT, YT, ZT: cada uno de ellos realiza un giro paralelo a uno de los seis "
    "planos coordenados del espacio tetradimensional. Las letras indican los ejes que forman "
    "el plano. El eje X es perpendicular a la pantalla; el eje Y paralelo a la pantalla y "
    "horizontal; el eje Z vertical; y el eje T la cuarta dimensión.\n",
    "\n  Los tres primeros giros resultan naturales, mientras que los otros tres son los que "
    "muestran la extrañeza de la cuarta dimensión.\n",
};

}  // namespace

CInstructionsDlg::CInstructionsDlg(CWnd* pParent) : CDialog(IDD_INSTRUCCIONES, pParent) {
  m_strTexto = "";
}

const MessageMap* CInstructionsDlg::GetThisMessageMap() {
  using Map = MessageMapFor<CInstructionsDlg>;
  static constexpr MessageMapEntry kEntries[] = {
      Map::CancelMode<&CInstructionsDlg::OnCancelMode>(),
  };
  static constexpr MessageMap kMap{&CDialog::GetThisMessageMap, kEntries, std::size(kEntries)};
  return &kMap;
}

const MessageMap* CInstructionsDlg::GetMessageMap() const { return GetThisMessageMap(); }

void CInstructionsDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_TEXTO, m_strTexto); }

BOOL CInstructionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("INSTRUCCIONES");

  // The control takes "&" as the mark of a mnemonic; "&&" shows one.
  std::string address;
  for (const char c : LaboratorioAddress()) address += c == '&' ? std::string("&&") : std::string(1, c);
  CString text = CString(kBeforeAddress) + CString(address) + kAfterAddress;
  for (std::size_t i = 0; i < std::size(kHelpPieces); ++i) text = text + kHelpPieces[i];
  m_strTexto = text;
  UpdateData(FALSE);
  return TRUE;  // the focus goes to "Cerrar", the one control with a tab stop
}

void CInstructionsDlg::OnCancelMode() { Default(); }
