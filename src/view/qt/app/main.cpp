// varelo: the windows of the module, or, given a subcommand, the command line
// (which never needs a display).
#include "cli/Cli.h"
#include "controller/Controller.Aplicacao.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.Janelas.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    using namespace varelo;
    PrepararProcesso();
    if (cli::EhLinhaDeComando(argc, argv)) return cli::Executar(argc, argv);

    TAplicacaoVarelo app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(TituloModulo));
    PrepararFontes();
    InstalarTraducao();

    // The data modules first: without the installation's cipher key no
    // database can be reached, so the program stops here with the reason.
    std::unique_ptr<TModulosDeDados> modulos;
    try {
        modulos = std::make_unique<TModulosDeDados>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        TExceptionsController::TrataExcecao(TituloModulo, e);
        return 1;
    }

    // The windows, in start-up order. The database choice window is the
    // process's main window and the only one visible at start.
    int resultado = 0;
    {
        TJanelasVarelo janelas;
        QApplication::setQuitOnLastWindowClosed(false);
        janelas.Apontamento().show();
        resultado = QApplication::exec();
    }
    modulos.reset();
    return resultado;
}
