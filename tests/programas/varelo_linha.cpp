// The command line as the program runs it, without the windows, for tests
// that need a process of their own: two runs at once, a file-size limit.
#include "cli/Cli.h"
#include "controller/Controller.Aplicacao.h"

int main(int argc, char** argv) {
    varelo::PrepararProcesso();
    return varelo::cli::Executar(argc, argv);
}
