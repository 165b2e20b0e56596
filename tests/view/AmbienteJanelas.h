#pragma once
// The windows of the program, created as the start-up creates them, over a
// throw-away ERP folder whose kelmo.ini lists the two test servers. Message
// boxes and the file dialog are answered by the test.
#include "PastaTemporaria.h"
#include "controller/Controller.Aplicacao.h"
#include "view/qt/View.Janelas.h"
#include "view/qt/View.Mensagens.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varelo {
class TViewFormApontamento;
class TViewFormLoading;
class TViewFormLogin;
class TViewFormTelaInicial;
}  // namespace varelo

namespace varelo::teste {

// The application object of the test program (offscreen unless a platform is set).
QApplication& Aplicacao();

// Processes events until `pronto` holds; fails the test after a generous
// limit instead of hanging.
bool EsperarAte(const std::function<bool()>& pronto);

class TAmbienteJanelas {
public:
    // `kelmo` is the content of kelmo.ini (Windows-1252); nullptr leaves the
    // file out. `comAnimacao` writes the loading animation.
    explicit TAmbienteJanelas(const std::string* kelmo, bool comAnimacao = true);
    ~TAmbienteJanelas();

    // The default kelmo.ini: MARIADB then FIREBIRD.
    static std::string KelmoPadrao();

    std::filesystem::path Erp() const { return FErp; }
    PastaTemporaria& Pasta() { return FPasta; }
    std::vector<TMensagemExibida> Mensagens;
    // Texts of the messages of one kind, in order.
    std::vector<std::string> Textos(TTipoMensagem tipo) const;

    TViewFormApontamento& Apontamento() { return FJanelas->Apontamento(); }
    TViewFormLoading& Loading() { return FJanelas->Loading(); }
    TViewFormLogin& Login() { return FJanelas->Login(); }
    TViewFormTelaInicial& TelaInicial() { return FJanelas->TelaInicial(); }

    // Processes events until the login window's validation has ended.
    bool EsperarValidacao();
    // The operator's own settings file (the remembered login).
    std::filesystem::path ArquivoDoOperador() const;

    // Top-level windows of the program that are visible now, by object name.
    std::vector<std::string> JanelasVisiveis() const;

private:
    PastaTemporaria FPasta;
    std::filesystem::path FErp;
    std::unique_ptr<TModulosDeDados> FModulos;
    std::unique_ptr<TJanelasVarelo> FJanelas;
};

}  // namespace varelo::teste
