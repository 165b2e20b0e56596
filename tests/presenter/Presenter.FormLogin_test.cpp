#include "Gravacao.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "controller/Controller.Aplicacao.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/db/Erros.h"
#include "presenter/Presenter.FormLogin.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// The card fits a short work area by giving up only its empty bands: the
// controls keep their places relative to each other, stay inside the white
// card (120..433 of 489) and the navy panel (130..331 of 534), and a work
// area too short for them overflows rather than squeezing them.
TEST(ApertoDoLogin, CabeNaAreaDeTrabalhoSemCortarControles) {
    struct Caso {
        int altura, corte;
    };
    for (const Caso c : {Caso{800, 0}, Caso{559, 0}, Caso{558, 1}, Caso{512, 47}, Caso{409, 150}, Caso{300, 150}}) {
        SCOPED_TRACE(c.altura);
        const TApertoLogin a = ApertoLogin(c.altura);
        EXPECT_EQ(a.Corte, c.corte);
        EXPECT_LE(TApertoLogin::Altura - a.Corte, std::max(c.altura, TApertoLogin::Altura - TApertoLogin::CorteMaximo));
        EXPECT_GE(120 - a.SubidaPrincipal, 8);
        EXPECT_LE(433 - a.SubidaPrincipal, 489 - a.Corte - 4);
        EXPECT_GE(130 - a.SubidaSuspenso, 8);
        EXPECT_LE(331 - a.SubidaSuspenso, 534 - a.Corte - 8);
    }
}

// Tab runs through every control in both directions: name, password, the
// rest in reading order, and round again; the store list once it shows;
// "Entrar" and "Acesse outro banco" skipped while a validation runs.
TEST_F(Login, TabPorTodaAJanelaNosDoisSentidos) {
    const struct {
        C De;
        C Para;
        C Volta;
    } casos[] = {
        {C::NomeUsuario, C::Senha, C::Servidor},  {C::Senha, C::Lembrarme, C::NomeUsuario},
        {C::Lembrarme, C::Entrar, C::Senha},      {C::Entrar, C::Cancelar, C::Lembrarme},
        {C::Cancelar, C::Servidor, C::Entrar},    {C::Servidor, C::NomeUsuario, C::Cancelar},
        {C::Nenhum, C::NomeUsuario, C::Servidor},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(login.TeclaTab(c.De), c.Para) << static_cast<int>(c.De);
        EXPECT_EQ(login.TeclaTab(c.De, true), c.Volta) << static_cast<int>(c.De);
    }
    // Every control is reached from the name, and the way back is the same.
    std::vector<C> ida{C::NomeUsuario}, volta{C::NomeUsuario};
    for (int i = 0; i < 6; ++i) ida.push_back(*login.TeclaTab(ida.back()));
    for (int i = 0; i < 6; ++i) volta.push_back(*login.TeclaTab(volta.back(), true));
    EXPECT_EQ(ida, (std::vector<C>{C::NomeUsuario, C::Senha, C::Lembrarme, C::Entrar, C::Cancelar, C::Servidor,
                                   C::NomeUsuario}));
    EXPECT_EQ(std::vector<C>(volta.rbegin(), volta.rend()), ida);
}

// Alt with each caption's underlined letter, either case; the store list's
// only once it shows; other letters reach nothing.
TEST_F(Login, LetrasDeAtalho) {
    const struct {
        char Letra;
        std::optional<C> Controle;
    } casos[] = {
        {'o', C::NomeUsuario}, {'S', C::Senha},    {'l', C::Lembrarme}, {'L', C::Lembrarme}, {'e', C::Entrar},
        {'C', C::Cancelar},    {'b', C::Servidor}, {'a', std::nullopt}, {'x', std::nullopt}, {'1', std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(login.TeclaAlt(c.Letra), c.Controle) << c.Letra;
}

// Enter: from the name to the password (or in, when both are filled); in the
// password, the store list and on "Entrar" it is "Entrar"; elsewhere it
// enters with both fields filled, or goes to the one missing; "Cancelar" and
// "Acesse outro banco" keep their own.
TEST_F(Login, EnterEmCadaControle) {
    login.FormCreate();
    const struct {
        C Foco;
        bool Tomada;
        C FocoDepois;
        size_t Mensagens;
    } casos[] = {
        {C::NomeUsuario, true, C::Senha, 0},     {C::Senha, true, C::NomeUsuario, 1},  // empty name: refused
        {C::Lojas, true, C::NomeUsuario, 2},     {C::Entrar, true, C::NomeUsuario, 3},
        {C::Lembrarme, true, C::NomeUsuario, 3}, {C::Cancelar, false, C::Cancelar, 3},
        {C::Servidor, false, C::Servidor, 3},
    };
    for (const auto& c : casos) {
        view.Foco = c.Foco;
        EXPECT_EQ(login.TeclaEnter(c.Foco), c.Tomada) << static_cast<int>(c.Foco);
        EXPECT_EQ(view.Foco, c.FocoDepois) << static_cast<int>(c.Foco);
        EXPECT_EQ(view.Boxes.size(), c.Mensagens) << static_cast<int>(c.Foco);
    }
    // A name without a password: Enter on "Lembrar-me" goes to the password.
    view.DefinirTexto(C::NomeUsuario, "JOÃO");
    view.Foco = C::Lembrarme;
    EXPECT_TRUE(login.TeclaEnter(C::Lembrarme));
    EXPECT_EQ(view.Foco, C::Senha);
    EXPECT_FALSE(login.ValidacaoEmAndamento());
    EXPECT_TRUE(aplicacaoView.Erros.empty());
}

// The failures an operator can meet get a sentence (what happened, what to
// do) with the server's text below; the rest goes to the error box.
TEST_F(Login, FalhasDoOperadorComOTextoDoServidorAbaixo) {
    const struct {
        std::function<void()> Lancar;
        const char* Frase;  // nullptr: truly unexpected
    } casos[] = {
        {[] {
             throw db::EIBNativeException(
                 "I/O error during \"lock\" operation for file \"x.fdb\"\n-Database already "
                 "opened with engine instance, incompatible with current",
                 335544344);
         },
         "O banco de dados está em uso por outro programa"},
        {[] {
             throw db::EIBNativeException(
                 "I/O error during \"open\" operation for file \"x.fdb\"\n-Error while "
                 "trying to open file\n-No such file or directory",
                 335544344);
         },
         "O banco de dados escolhido não foi encontrado"},
        {[] { throw db::EIBNativeException("Unable to complete network request to host \"h\".", 335544721); },
         "O servidor do banco de dados não respondeu"},
        {[] { throw db::EIBNativeException("Your user name and password are not defined.", 335544472); },
         "O servidor do banco de dados recusou o acesso"},
        {[] { throw db::EMySQLNativeException("Can't connect to server on '127.0.0.1' (111)", 2003, "HY000"); },
         "O servidor do banco de dados não respondeu"},
        {[] { throw db::EMySQLNativeException("Access denied for user 'x'@'h'", 1045, "28000"); },
         "O servidor do banco de dados recusou o acesso"},
        {[] { throw db::EMySQLNativeException("Unknown database 'erp'", 1049, "42000"); },
         "O banco de dados escolhido não foi encontrado"},
        {[] { throw Exception("Esse usuário não possui título para acessar esse módulo"); },
         "Esse usuário não possui título para acessar esse módulo.\r\n\r\nEste módulo é só para operadores com o "
         "título EXECUTIVO"},
        {[] { throw db::EMySQLNativeException("Table 'erp.usuarios' doesn't exist", 1146, "42S02"); }, nullptr},
        {[] { throw db::EIBNativeException("arithmetic exception", 335544321); }, nullptr},
        {[] { throw Exception("O acesso aos usuários não foi criado"); }, nullptr},
    };
    for (const auto& c : casos) {
        try {
            c.Lancar();
        } catch (const std::exception& e) {
            const auto falha = TPresenterFormLogin::FalhaDoOperador(e);
            if (!c.Frase) {
                EXPECT_FALSE(falha) << e.what();
                continue;
            }
            ASSERT_TRUE(falha) << e.what();
            EXPECT_EQ(falha->Texto.rfind(c.Frase, 0), 0u) << falha->Texto;
            EXPECT_FALSE(falha->Senha);
            // The server's own text for the technician, after the sentence.
            if (dynamic_cast<const db::EIBNativeException*>(&e) || dynamic_cast<const db::EMySQLNativeException*>(&e)) {
                EXPECT_NE(falha->Texto.find("\r\n\r\nPara o técnico: "), std::string::npos) << falha->Texto;
                EXPECT_NE(falha->Texto.find(e.what()), std::string::npos) << falha->Texto;
            }
        }
    }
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

TEST_F(Login, CancelarEEscEncerramSemGravar) {
    login.FormCreate();
    login.btn_fecharClick();
    EXPECT_EQ(aplicacaoView.Encerramentos, 1);
    login.TeclaEsc();
    EXPECT_EQ(aplicacaoView.Encerramentos, 2);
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
        // The same server on a port where nothing listens.
        teste::TEndereco morto = teste::Endereco(GetParam());
        morto.Porta = 1;
        apontamentoSemServidor = teste::Apontamento(morto);
        teste::TEndereco semArquivo = teste::Endereco(GetParam());
        semArquivo.ArquivoFirebird = (pasta / "nao-existe.fdb").string();
        apontamentoSemArquivo = teste::Apontamento(semArquivo);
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
    std::string apontamentoSemServidor;
    std::string apontamentoSemArquivo;  // Firebird: a database file that is not there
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

    // A refused title: a sentence, not the error box; the password stays, the
    // name is selected to be typed over.
    Entrar("MARIA", "senha3");
    EXPECT_TRUE(aplicacaoView.Erros.empty()) << ::testing::PrintToString(aplicacaoView.Erros);
    ASSERT_EQ(view.Boxes.size(), 2u);
    EXPECT_EQ(view.Boxes[1].Texto.rfind("Esse usuário não possui título para acessar esse módulo.", 0), 0u);
    EXPECT_EQ(view.Texto(C::Senha), "senha3");
    EXPECT_EQ(view.Foco, C::NomeUsuario);
    EXPECT_EQ(view.Selecionado, C::NomeUsuario);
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
    EXPECT_TRUE(aplicacaoView.Erros.empty());
}

// A server that does not answer: the operator's sentence with the client's
// text below, no error box; the password (often remembered, and unknown to
// the operator) stays, so that Enter tries again.
TEST_P(LoginNoServidor, ServidorSemRespostaMantemASenha) {
    ApontamentoSelecionado = apontamentoSemServidor;
    view.DefinirLembrarme(true);
    Entrar("JOÃO", "Senh@2");
    EXPECT_TRUE(aplicacaoView.Erros.empty()) << ::testing::PrintToString(aplicacaoView.Erros);
    ASSERT_EQ(view.Boxes.size(), 1u);
    EXPECT_EQ(view.Boxes[0].Texto.rfind("O servidor do banco de dados não respondeu.", 0), 0u) << view.Boxes[0].Texto;
    EXPECT_NE(view.Boxes[0].Texto.find("Para o técnico: "), std::string::npos);
    EXPECT_EQ(view.Texto(C::Senha), "Senh@2");
    EXPECT_EQ(view.Texto(C::NomeUsuario), "JOÃO");
    EXPECT_EQ(view.Foco, C::NomeUsuario);
    // Enter with both fields still filled tries again, wherever the focus is.
    view.Foco = C::Lembrarme;
    EXPECT_TRUE(login->TeclaEnter(C::Lembrarme));
    EXPECT_TRUE(login->ValidacaoEmAndamento());
    ASSERT_TRUE(despacho.EsperarAte([&] { return !login->ValidacaoEmAndamento(); }));
    EXPECT_EQ(view.Boxes.size(), 2u);
    EXPECT_EQ(view.Texto(C::Senha), "Senh@2");

    if (GetParam() != teste::TServidor::Firebird) return;
    // A database file that is missing, as the server reports it.
    ApontamentoSelecionado = apontamentoSemArquivo;
    Entrar("JOÃO", "Senh@2");
    EXPECT_TRUE(aplicacaoView.Erros.empty()) << ::testing::PrintToString(aplicacaoView.Erros);
    ASSERT_EQ(view.Boxes.size(), 3u);
    EXPECT_EQ(view.Boxes[2].Texto.rfind("O banco de dados escolhido não foi encontrado.", 0), 0u)
        << view.Boxes[2].Texto;
    EXPECT_EQ(view.Texto(C::Senha), "Senh@2");
}

INSTANTIATE_TEST_SUITE_P(Servidores, LoginNoServidor, teste::Servidores(), teste::NomeServidor);

}  // namespace
}  // namespace varelo
