// Prints the address the help text names when the program is started from
// where this file is: the same lookup as the Instructions dialog's, so a test
// copies it beside an installed program and sees what that program shows.
#include <cstdio>

#include "shell/laboratorio_address.h"

int main() {
  std::printf("%s\n", LaboratorioAddress().c_str());
  return 0;
}
