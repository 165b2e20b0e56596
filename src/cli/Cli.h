#pragma once
// The command line of `varelo` for unattended runs: `varelo importar ARQUIVO
// --banco NOME --usuario NOME [--loja CODIGO]`, `varelo exportar ...` and
// `varelo --help`. It never opens a window nor needs a display.
namespace varelo::cli {

// True when the arguments ask for the command line rather than the windows.
bool EhLinhaDeComando(int argc, char** argv);

// Runs the command; returns the process's exit code.
int Executar(int argc, char** argv);

}  // namespace varelo::cli
