#include "Gravacao.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "controller/Controller.Aplicacao.h"
#include "model/Model.Orbel.Usuario.h"
#include "presenter/Presenter.FormLogin.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

namespace varelo {
namespace {

using C = TControleLogin;

class Login : public ::testing::Test {
protected:
    teste::TDespachoTeste despacho;
    teste::TViewAplicacaoTeste aplicacaoView;
    TPresenterAplicacao aplicacao{aplicacaoView, despacho};
    teste::TViewLoginTeste view;
    TPresenterFormLogin login{view, aplicacao};
};

// Tab, either way, between the two fields and no further; elsewhere the
// toolkit's own order.
TEST_F(Login, TabEntreOsDoisCampos) {
    const struct {
        C De;
        std::optional<C> Para;
    } casos[] = {
        {C::NomeUsuario, C::Senha}, {C::Senha, C::NomeUsuario}, {C::Lembrarme, std::nullopt},
        {C::Lojas, std::nullopt},   {C::Entrar, std::nullopt},  {C::Nenhum, std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(login.TeclaTab(c.De), c.Para) << static_cast<int>(c.De);
}

// Enter: from the name to the password; in the password or the store list it
// is "Entrar"; elsewhere it is the control's own.
TEST_F(Login, EnterEmCadaControle) {
    login.FormCreate();
    const struct {
        C Foco;
        bool Tomada;
        C FocoDepois;
        size_t Mensagens;
    } casos[] = {
        {C::NomeUsuario, true, C::Senha, 0},    {C::Senha, true, C::NomeUsuario, 1},  // empty name: refused
        {C::Lojas, true, C::NomeUsuario, 2},    {C::Entrar, false, C::Entrar, 2},
        {C::Lembrarme, false, C::Lembrarme, 2},
    };
    for (const auto& c : casos) {
        view.Foco = c.Foco;
        EXPECT_EQ(login.TeclaEnter(c.Foco), c.Tomada) << static_cast<int>(c.Foco);
        EXPECT_EQ(view.Foco, c.FocoDepois) << static_cast<int>(c.Foco);
        EXPECT_EQ(view.Boxes.size(), c.Mensagens) << static_cast<int>(c.Foco);
    }
    EXPECT_TRUE(aplicacaoView.Erros.empty());
}

TEST_F(Login, NomeVazioRecusadoSemCaixaDeErroESenhaApagada) {
    login.FormCreate();
    EXPECT_EQ(view.Texto(C::Titulo), "Varelo");
    EXPECT_EQ(view.Texto(C::Subtitulo), "Informe usuário e senha para acessar o sistema");
    EXPECT_FALSE(view.EstaVisivel(C::PainelLoja));
    EXPECT_EQ(view.Lojas, (std::vector<std::string>{"1 - MATRIZ", "2 - FILIAL", "3 - CD"}));
    view.DefinirTexto(C::NomeUsuario, " \t ");
    view.DefinirTexto(C::Senha, "segredo");
    view.Foco = C::Senha;
    login.btn_entrarClick();
    ASSERT_EQ(view.Boxes.size(), 1u);
    EXPECT_EQ(view.Boxes[0].Texto, "Informe o usuário");
    EXPECT_EQ(view.Texto(C::Senha), "");
    EXPECT_EQ(view.Foco, C::NomeUsuario);
    EXPECT_FALSE(login.ValidacaoEmAndamento());
    EXPECT_TRUE(aplicacaoView.Erros.empty());
}

TEST_F(Login, CancelarEncerraSemGravar) {
    login.FormCreate();
    login.btn_fecharClick();
    EXPECT_EQ(aplicacaoView.Encerramentos, 1);
}

// On the servers: the validation runs on a worker and hands its end over;
// each refusal empties the password and puts the focus where the operator
// corrects; a validated operator's stores take the focus, and Enter there
// enters.
class LoginNoServidor : public ::testing::TestWithParam<teste::TServidor> {
protected:
    void SetUp() override {
        ::setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
        // The pointer line first: it installs a cipher of its own, which the
        // data modules then replace.
        const std::string apontamento = teste::Apontamento(GetParam());
        TConfiguracaoInstalacao c;
        c.ChaveCriptografia = teste::ChaveCriptografiaTeste;
        c.UsuarioFirebird = teste::ServidoresTeste().UsuarioFirebird;
        c.SenhaFirebird = teste::ServidoresTeste().SenhaFirebird;
        modulos = std::make_unique<TModulosDeDados>(c);
        ApontamentoSelecionado = apontamento;
        login = std::make_unique<TPresenterFormLogin>(view, aplicacao);
        login->FormCreate();
        view.Mostrar();
        login->FormShow();
    }
    void TearDown() override {
        login.reset();
        modulos.reset();
        UsuarioLogado = nullptr;
        ApontamentoSelecionado.clear();
        ::unsetenv("KELMOW_DIR");
    }
    void Entrar(const std::string& nome, const std::string& senha) {
        view.DefinirTexto(C::NomeUsuario, nome);
        view.DefinirTexto(C::Senha, senha);
        login->btn_entrarClick();
        EXPECT_TRUE(login->ValidacaoEmAndamento());
        EXPECT_FALSE(view.EstaHabilitado(C::Entrar));
        EXPECT_TRUE(view.Espera);
        ASSERT_TRUE(despacho.EsperarAte([&] { return !login->ValidacaoEmAndamento(); }));
        EXPECT_TRUE(view.EstaHabilitado(C::Entrar));
        EXPECT_FALSE(view.Espera);
    }

    teste::PastaTemporaria pasta;
    std::unique_ptr<TModulosDeDados> modulos;
    teste::TDespachoTeste despacho;
    teste::TViewAplicacaoTeste aplicacaoView;
    TPresenterAplicacao aplicacao{aplicacaoView, despacho};
    teste::TViewLoginTeste view;
    std::unique_ptr<TPresenterFormLogin> login;
};

TEST_P(LoginNoServidor, RecusasEDepoisAsLojasComEnter) {
    Entrar("JOÃO", "errada");
    ASSERT_EQ(view.Boxes.size(), 1u);
    EXPECT_EQ(view.Boxes[0].Texto, "Usuário e/ou senha inválido(a)(s)");
    EXPECT_EQ(view.Texto(C::Senha), "");
    EXPECT_EQ(view.Texto(C::NomeUsuario), "JOÃO");
    EXPECT_EQ(view.Foco, C::Senha);

    // A refused title: the error box, the password emptied, the name to correct.
    Entrar("MARIA", "senha3");
    ASSERT_EQ(aplicacaoView.Erros.size(), 1u);
    EXPECT_EQ(aplicacaoView.Erros[0].rfind("Componente: ViewFormLogin\rMensagem:  Exception\r", 0), 0u)
        << aplicacaoView.Erros[0];
    EXPECT_EQ(view.Texto(C::Senha), "");
    EXPECT_EQ(view.Foco, C::NomeUsuario);
    EXPECT_FALSE(view.EstaVisivel(C::PainelLoja));

    Entrar("JOÃO", "Senh@2");
    ASSERT_TRUE(view.EstaVisivel(C::PainelLoja)) << ::testing::PrintToString(aplicacaoView.Erros);
    EXPECT_EQ(view.Foco, C::Lojas);
    ASSERT_GE(view.Lojas.size(), 2u);
    view.Selecionada = 1;
    EXPECT_TRUE(login->TeclaEnter(C::Lojas));
    ASSERT_EQ(UsuarioLogado, &login->ControllerLogin().Usuario());
    EXPECT_EQ(UsuarioLogado->LojaSelecionada(), 1);
    EXPECT_FALSE(view.Visivel());
    EXPECT_EQ(aplicacaoView.Erros.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servidores, LoginNoServidor, teste::Servidores(), teste::NomeServidor);

}  // namespace
}  // namespace varelo
