/*
 * Gives window tests one Qt application for the whole process and, per test, an environment built
 * in the constructor and undone in the destructor: a temporary ERP folder named by KELMOW_DIR, an
 * optional kelmo.ini and loading animation, message and file-dialog hooks, data modules built from
 * a test installation configuration, and the windows with the Apontamento window shown.
 */
#include "AmbienteJanelas.h"

#include "TestServers.h"
#include "demo/Demo.Gif.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/RegionalSettings.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormLogin.h"
#include "view/qt/View.FormTelaInicial.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QThread>

#include <stdlib.h>

namespace varelo::teste {

// argc and argv are static because Qt keeps references to them for the application's lifetime; the
// application is built once and never deleted.
QApplication& Aplicacao() {
    static int argc = 1;
    static char nome[] = "view_tests";
    static char* argv[] = {nome, nullptr};
    static TAplicacaoVarelo* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* a = new TAplicacaoVarelo(argc, argv);
        // Closing a test's last window must not quit the application that later tests reuse.
        QApplication::setQuitOnLastWindowClosed(false);
        PrepararFontes();
        return a;
    }();
    return *app;
}

// Polls the condition for up to 180000 ms, pumping events in 20 ms slices with a 5 ms sleep, and
// returns false on timeout.
bool EsperarAte(const std::function<bool()>& pronto) {
    QElapsedTimer relogio;
    relogio.start();
    while (!pronto()) {
        if (relogio.elapsed() > 180000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

std::string TAmbienteJanelas::KelmoPadrao() {
    // Each server section name is followed by its value line, matching the name/value pairing by
    // position of the apontamento loader.
    return "[MARIADB]\r\n" + teste::Apontamento(TServidor::MariaDB) + "\r\n[FIREBIRD]\r\n" +
           teste::Apontamento(TServidor::Firebird) + "\r\n";
}

TAmbienteJanelas::TAmbienteJanelas(const std::string* kelmo, bool comAnimacao) {
    Aplicacao();
    DefinirFormatSettings(TFormatSettings::Brasileiro());
    FErp = FPasta / "erp";
    std::filesystem::create_directories(FErp / "Varelo" / "assets");
    ::setenv("KELMOW_DIR", FErp.c_str(), 1);
    if (kelmo) GravarBytes(FErp / "kelmo.ini", *kelmo);
    if (comAnimacao) demo::GravarGifCarregando(CaminhoAnimacaoLoading());
    DefinirGanchoMensagens([this](const TMensagemExibida& m) { Mensagens.push_back(m); });
    TViewFormTelaInicial::GanchoDialogoArquivo = [](QFileDialog&) {};

    TConfiguracaoInstalacao c;
    c.ChaveCriptografia = ChaveCriptografiaTeste;
    c.UsuarioFirebird = ServidoresTeste().UsuarioFirebird;
    c.SenhaFirebird = ServidoresTeste().SenhaFirebird;
    FModulos = std::make_unique<TModulosDeDados>(c);
    FJanelas = std::make_unique<TJanelasVarelo>();
    FJanelas->Apontamento().show();
}

TAmbienteJanelas::~TAmbienteJanelas() {
    // Windows go before the modules, the reverse of construction; the hooks are cleared because
    // the message hook captures this.
    FJanelas.reset();
    FModulos.reset();
    DefinirGanchoMensagens({});
    TViewFormTelaInicial::GanchoDialogoArquivo = nullptr;
    ::unsetenv("KELMOW_DIR");
}

bool TAmbienteJanelas::EsperarValidacao() {
    return EsperarAte([this] { return !Login().ValidacaoEmAndamento(); });
}

std::filesystem::path TAmbienteJanelas::ArquivoDoOperador() const {
    return FPasta.Configuracao() / "varelo" / "confvarelo.ini";
}

std::vector<std::string> TAmbienteJanelas::Textos(TTipoMensagem tipo) const {
    std::vector<std::string> r;
    for (const auto& m : Mensagens)
        if (m.Tipo == tipo) r.push_back(m.Texto);
    return r;
}

std::vector<std::string> TAmbienteJanelas::JanelasVisiveis() const {
    std::vector<std::string> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->objectName().isEmpty()) r.push_back(w->objectName().toStdString());
    // Sorted so comparisons do not depend on Qt's widget order; unnamed or hidden widgets are left
    // out.
    std::sort(r.begin(), r.end());
    return r;
}

}  // namespace varelo::teste
