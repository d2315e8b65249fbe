// The address the help text names for the Laboratorio page.
#pragma once

#include <string>

// How the program's own path is written: POSIX ("/usr/bin/hypercube") or
// Windows ("C:\Programas\hypercube.exe", "\\servidor\carpeta\hypercube.exe").
enum class ProgramPaths { kPosix, kWindows };

// `homeUrl` when it is not empty (the configured home address). Otherwise a file: address of
// the Laboratorio page beside the program `programFile`: on Windows the zip's
// laboratorio\index.html; on POSIX the page reached from the program's folder
// along HYPERCUBE_LABORATORIO_FROM_PROGRAM when it exists there, else the one
// installed at HYPERCUBE_LABORATORIO_INSTALLED. The address is
// one word: spaces and the characters that a URL or a static control's text
// would take for something else are written as %XX; other characters stay.
std::string LaboratorioAddress(const std::string& programFile, ProgramPaths paths, const std::string& homeUrl);

// The address for the running program (AfxGetProgramFile) and the configured
// home address, HYPERCUBE_HOME_URL.
std::string LaboratorioAddress();
