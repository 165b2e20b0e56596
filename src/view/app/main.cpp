// varelo: the windows of the module, or, given a subcommand, the command line
// (which never needs a display).
#include <QApplication>
#include <cstdio>
#include <memory>

#include "Cli.h"
#include "Controller.Aplicacao.h"
#include "Util.VariaveisGlobais.h"
#include "View.ExceptionsController.h"
#include "View.FormApontamento.h"
#include "View.FormLoading.h"
#include "View.FormLogin.h"
#include "View.FormTelaInicial.h"

int main(int argc, char** argv) {
    using namespace varelo;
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
    auto apontamento = std::make_unique<TViewFormApontamento>();
    ViewFormApontamento = apontamento.get();
    auto loading = std::make_unique<TViewFormLoading>();
    ViewFormLoading = loading.get();
    auto login = std::make_unique<TViewFormLogin>();
    ViewFormLogin = login.get();
    auto telaInicial = std::make_unique<TViewFormTelaInicial>();
    ViewFormTelaInicial = telaInicial.get();

    QApplication::setQuitOnLastWindowClosed(false);
    apontamento->show();
    const int resultado = QApplication::exec();

    ViewFormTelaInicial = nullptr;
    telaInicial.reset();
    ViewFormLogin = nullptr;
    login.reset();
    ViewFormLoading = nullptr;
    loading.reset();
    ViewFormApontamento = nullptr;
    apontamento.reset();
    modulos.reset();
    return resultado;
}
