#pragma once
// The command line of `varelo` for unattended runs: `varelo importar ARQUIVO
// --banco NOME --usuario NOME [--loja CODIGO] [--previa]`, `varelo restaurar
// BACKUP.csv ...`, `varelo exportar ...` and `varelo --help`. It never opens a
// window nor needs a display.
#include <iosfwd>
#include <string>
#include <vector>

namespace varelo::cli {

// True when the arguments ask for the command line rather than the windows.
bool EhLinhaDeComando(int argc, char** argv);

// Runs the command; returns the process's exit code. The password is read
// from the terminal without echo, or as one line of standard input when that
// is not a terminal; never from the arguments or the environment. While an
// import or a restore runs, Ctrl+C asks it to cancel, and a progress bar is
// drawn on standard error when that is a terminal.
int Executar(int argc, char** argv);

// The same with explicit streams (tests): `senha` gives the password's line.
int Executar(const std::vector<std::string>& argumentos, std::istream& senha, std::ostream& saida, std::ostream& erros);

}  // namespace varelo::cli
