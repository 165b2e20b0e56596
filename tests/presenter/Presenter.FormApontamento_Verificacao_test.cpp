// The technician's check as a window shows it: the text of the check and
// whether everything passed, also when kelmo.ini cannot be read.
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "controller/Controller.Aplicacao.h"
#include "presenter/Presenter.FormApontamento.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

namespace varelo {
namespace {

class VerificacaoNaJanela : public ::testing::TestWithParam<teste::TServidor> {
protected:
    void SetUp() override {
        ::setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
        std::filesystem::create_directories(pasta / "Varelo");
        // The pointer line first: it installs a cipher of its own, which the
        // data modules then replace.
        teste::GravarBytes(pasta / "kelmo.ini", "[LOJA]\r\n" + teste::Apontamento(GetParam()) + "\r\n");
        TConfiguracaoInstalacao c;
        c.ChaveCriptografia = teste::ChaveCriptografiaTeste;
        c.UsuarioFirebird = teste::ServidoresTeste().UsuarioFirebird;
        c.SenhaFirebird = teste::ServidoresTeste().SenhaFirebird;
        modulos = std::make_unique<TModulosDeDados>(c);
    }
    void TearDown() override {
        modulos.reset();
        ::unsetenv("KELMOW_DIR");
    }
    teste::PastaTemporaria pasta;
    std::unique_ptr<TModulosDeDados> modulos;
};

TEST_P(VerificacaoNaJanela, TextoEResultado) {
    auto r = TPresenterFormApontamento::Verificar("LOJA");
    EXPECT_TRUE(r.Ok) << r.Texto;
    EXPECT_EQ(r.Texto.rfind("Banco LOJA\n  [OK]    Biblioteca cliente do ", 0), 0u) << r.Texto;
    EXPECT_NE(r.Texto.find("Verificação concluída: tudo certo com o banco e a pasta.\n"), std::string::npos) << r.Texto;

    std::filesystem::remove(pasta / "Varelo");
    r = TPresenterFormApontamento::Verificar("");
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Texto.find("Verificação concluída com problemas: pasta do Varelo.\n"), std::string::npos) << r.Texto;

    std::filesystem::remove(pasta / "kelmo.ini");
    r = TPresenterFormApontamento::Verificar("");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Texto, "Arquivo de apontamento não encontrado");
}

INSTANTIATE_TEST_SUITE_P(Servidores, VerificacaoNaJanela, teste::Servidores(), teste::NomeServidor);

}  // namespace
}  // namespace varelo
