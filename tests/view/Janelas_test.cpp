// The windows driven by clicks and keys on the offscreen platform, over the
// real test servers: database choice, login, main window, error box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <regex>

#include "AmbienteJanelas.h"
#include "DAO.Orbel.Conexao.h"
#include "Model.Orbel.Usuario.h"
#include "TestServers.h"
#include "Util.Funcoes.h"
#include "Util.Provider.Criptografia.h"
#include "Util.VariaveisGlobais.h"
#include "View.ExceptionsController.h"
#include "View.FormApontamento.h"
#include "View.FormLogin.h"
#include "View.FormTelaInicial.h"

namespace varelo {
namespace {

namespace fs = std::filesystem;
using teste::TAmbienteJanelas;

// Reads the list's texts in row order, so a whole list can be compared with one EXPECT_EQ; an
// empty list gives an empty vector.
std::vector<std::string> Itens(const QListWidget& l) {
    std::vector<std::string> r;
    for (int i = 0; i < l.count(); ++i) r.push_back(l.item(i)->text().toStdString());
    return r;
}

// Same for a combo box: itemText reads each stored entry whatever the current index is, and never
// the editable text.
std::vector<std::string> Itens(const QComboBox& c) {
    std::vector<std::string> r;
    for (int i = 0; i < c.count(); ++i) r.push_back(c.itemText(i).toStdString());
    return r;
}

// Builds the exact text the error box must show: three parts joined by a bare carriage return,
// with two blanks after "Mensagem:". For example, ("ViewFormLogin", "Exception", "Falhou") gives
// "Componente: ViewFormLogin\rMensagem:  Exception\rFalhou". The tests pass the exception's class
// name as `tipo`.
std::string Erro(const std::string& componente, const std::string& tipo, const std::string& mensagem) {
    return "Componente: " + componente + "\r" + "Mensagem:  " + tipo + "\r" + mensagem;
}

// --- The error box ---

TEST(CaixaDeErro, TextoExatoComCRESemQuebraDeLinhaDoSistema) {
    // The literal is split after each \x0D because a hex escape keeps reading hex digits:
    // "\x0DEsse" would take the E into the escape.
    EXPECT_EQ(TextoErroAplicacao("ViewFormLogin", "Exception", "Esse usuário não possui título"),
              std::string("Componente: ViewFormLogin\x0D" "Mensagem:  Exception\x0D" "Esse usuário não possui título"));
}

TEST(CaixaDeErro, ComponenteEAJanelaDoControleESilencioNoAbort) {
    // Creates the application object before any widget; widgets cannot exist without it.
    teste::Aplicacao();
    std::vector<TMensagemExibida> vistas;
    // Collects the messages instead of showing boxes. The hook is reset at the end because it
    // refers to `vistas`, which dies with the test.
    DefinirGanchoMensagens([&](const TMensagemExibida& m) { vistas.push_back(m); });
    QWidget janela;
    janela.setObjectName("ViewFormLogin");
    // Owned by `janela` through its parent, so it is deleted with it.
    auto* botao = new QPushButton(&janela);
    QObject solto;
    // The name comes from the window that holds the widget, and from the window itself; a plain
    // object outside any window falls back to "Varelo".
    EXPECT_EQ(NomeComponente(botao), "ViewFormLogin");
    EXPECT_EQ(NomeComponente(&janela), "ViewFormLogin");
    EXPECT_EQ(NomeComponente(&solto), "Varelo");

    // An abort is silent: nothing reaches the hook.
    Protegido(botao, [] { throw EAbort(); });
    EXPECT_TRUE(vistas.empty());
    Protegido(botao, [] { throw EConvertError("'x' is not a valid integer value"); });
    Protegido(botao, [] { throw Exception("Falhou"); });
    // Only the two real errors are recorded, and the middle part of each text is the exception's
    // class name.
    ASSERT_EQ(vistas.size(), 2u);
    EXPECT_EQ(vistas[0].Tipo, TTipoMensagem::Erro);
    EXPECT_EQ(vistas[0].Texto, Erro("ViewFormLogin", "EConvertError", "'x' is not a valid integer value"));
    EXPECT_EQ(vistas[1].Texto, Erro("ViewFormLogin", "Exception", "Falhou"));
    DefinirGanchoMensagens({});
}

// --- Database choice window ---

TEST(Apontamento, SoEleVisivelNoInicioLegendaVersaoEEnterEscolhe) {
    // Each bracketed line names a database and the line after it is that database's pointer.
    const std::string kelmo = "[BASE 1]\r\nponteiro A\r\n[BASE 2]\r\nponteiro B\r\n";
    TAmbienteJanelas a(&kelmo);
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormApontamento"});
    auto& j = a.Apontamento();
    EXPECT_EQ(Itens(*j.lbApontamentos), (std::vector<std::string>{"BASE 1", "BASE 2"}));
    // The first row is preselected, so Enter alone picks the first database.
    EXPECT_EQ(j.lbApontamentos->currentRow(), 0);
    const std::string versao = VersaoExecutavel();
    EXPECT_EQ(j.windowTitle().toStdString(), "Varelo v" + versao);
    EXPECT_EQ(j.lblVersao->text().toStdString(), "v" + versao);
    EXPECT_TRUE(j.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(j.size(), QSize(373, 370));

    j.lbApontamentos->setCurrentRow(1);
    // Return on the list stores the pointer of the chosen row in the global
    // ApontamentoSelecionado, hides this window and shows the login.
    QTest::keyClick(j.lbApontamentos, Qt::Key_Return);
    EXPECT_EQ(ApontamentoSelecionado, "ponteiro B");
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormLogin"});
    EXPECT_TRUE(a.Mensagens.empty());
}

// Names and pointers are paired by index, not by key.
TEST(Apontamento, PareamentoPorPosicao) {
    struct Caso {
        std::string kelmo;
        std::vector<std::string> nomes;
        std::vector<std::string> ponteiros;
    } casos[] = {
        {"[BASE 1]\r\n\r\n[BASE 2]\r\nponteiro A\r\n", {"BASE 1", "BASE 2"}, {"", "ponteiro A"}},
        {"[A]B]\r\nx=1\r\n[]\r\n [C]\r\n", {"AB]", ""}, {"x=1", " [C]"}},
        {"[LOJA CENTRO]\r\n;coment\xE1rio\r\n", {"LOJA CENTRO"}, {";comentário"}},
    };
    // Each case builds its own environment, destroyed at the end of the iteration, so no window or
    // message carries over.
    for (const auto& c : casos) {
        TAmbienteJanelas a(&c.kelmo);
        EXPECT_EQ(Itens(*a.Apontamento().lbApontamentos), c.nomes) << c.kelmo;
        EXPECT_EQ(a.Apontamento().FArrValorApontamentos(), c.ponteiros) << c.kelmo;
        // Picks the last row, for example 2 - 1 = 1 in the second case, whose pointer is " [C]".
        a.Apontamento().lbApontamentos->setCurrentRow(static_cast<int>(c.nomes.size()) - 1);
        QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
        // The expected values show that a header line loses its brackets ("[A]B]" becomes "AB]",
        // "[]" an empty name). A line with a leading blank, or with "=" or ";", is kept whole as a
        // pointer.
        EXPECT_EQ(ApontamentoSelecionado, c.ponteiros.back()) << c.kelmo;
    }
}

TEST(Apontamento, SemArquivoErroNaCriacaoListaVaziaEEntrarFalha) {
    // Without kelmo.ini the error is raised while the window is created and reaches the error box
    // under the window's name.
    TAmbienteJanelas a(nullptr);
    // Preset, so that a failed choice can be seen to leave the previous pointer unchanged.
    ApontamentoSelecionado = "anterior";
    ASSERT_EQ(a.Textos(TTipoMensagem::Erro),
              std::vector<std::string>{Erro("ViewFormApontamento", "Exception", "Arquivo de apontamento não encontrado")});
    EXPECT_EQ(a.Apontamento().lbApontamentos->count(), 0);
    EXPECT_TRUE(a.Apontamento().isVisible());
    // With the list empty there is no current row. The click fails with an out-of-range exception
    // whose own text is not fixed, so only the prefix is compared; Erro with an empty message ends
    // with the separator.
    QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
    const auto erros = a.Textos(TTipoMensagem::Erro);
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_EQ(erros[1].rfind(Erro("ViewFormApontamento", "EArgumentOutOfRangeException", ""), 0), 0u) << erros[1];
    EXPECT_EQ(ApontamentoSelecionado, "anterior");
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormApontamento"});
}

TEST(Apontamento, PonteiroSemParNaoGuardaNada) {
    // BASE 2 has no pointer line, so its row has no pair.
    const std::string kelmo = "[BASE 1]\r\nA\r\n[BASE 2]\r\n";
    TAmbienteJanelas a(&kelmo);
    ApontamentoSelecionado = "anterior";
    a.Apontamento().lbApontamentos->setCurrentRow(1);
    // Enter on the window itself also chooses, not only Return on the list.
    QTest::keyClick(&a.Apontamento(), Qt::Key_Enter);
    // One error, nothing stored, and the window stays open.
    ASSERT_EQ(a.Textos(TTipoMensagem::Erro).size(), 1u);
    EXPECT_EQ(ApontamentoSelecionado, "anterior");
    EXPECT_TRUE(a.Apontamento().isVisible());
}

// --- Login window ---

TEST(Login, CentralizacaoArredondaMeiosParaOPar) {
    const QSize painel(833, 559);
    EXPECT_EQ(PosicaoCentralizada(QSize(1000, 600), painel), QPoint(84, 20));   // 83.5 -> 84, 20.5 -> 20
    EXPECT_EQ(PosicaoCentralizada(QSize(1002, 602), painel), QPoint(84, 22));   // 84.5 -> 84, 21.5 -> 22
    // With the screen smaller than the panel, the result goes negative rather than being clamped,
    // as the last case shows.
    EXPECT_EQ(PosicaoCentralizada(QSize(833, 559), painel), QPoint(0, 0));
    EXPECT_EQ(PosicaoCentralizada(QSize(800, 500), painel), QPoint(-16, -30));  // -16.5 -> -16, -29.5 -> -30
}

// Each test gets a fresh environment with the default kelmo.ini: row 0 is MariaDB, row 1 Firebird.
class LoginNoServidor : public ::testing::Test {
protected:
    // An ASSERT failure here only leaves this helper; the test body goes on.
    void Entrar(int linhaBanco = 0) {
        a.Apontamento().lbApontamentos->setCurrentRow(linhaBanco);
        QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
        ASSERT_TRUE(a.Login().isVisible());
    }
    // Key by key, as typed (also letters that have no key of their own).
    static void Teclar(QWidget* w, const QString& texto) {
        for (const QChar ch : texto) {
            // Press and release carry the character as text, so the field's own key handling runs,
            // as the uppercasing checked later shows.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    void Digitar(const QString& nome, const QString& senha) {
        auto& l = a.Login();
        // Both fields are cleared first, so a second call replaces what is there instead of
        // appending.
        l.edt_nome_usuario->clear();
        l.edt_senha->clear();
        Teclar(l.edt_nome_usuario, nome);
        Teclar(l.edt_senha, senha);
    }
    // Declared before `a`, which takes its address: members are initialised in declaration order.
    std::string kelmo = TAmbienteJanelas::KelmoPadrao();
    TAmbienteJanelas a{&kelmo};
};

TEST_F(LoginNoServidor, DoisPassosLojasLembrarmeECabecalhoDaTelaInicial) {
    Entrar();
    auto& l = a.Login();
    EXPECT_EQ(l.lblLoginTitulo->text().toStdString(), "Varelo");
    // The first step shows only name and password; the store panel comes after validation.
    EXPECT_FALSE(l.pnl_loja->isVisible());
    EXPECT_EQ(l.edt_senha->echoMode(), QLineEdit::Password);

    // A name of blanks counts as empty; only the message, no error box.
    Digitar("   ", "x");
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    // The blank name is trimmed to empty and answered with an information message.
    EXPECT_EQ(a.Textos(TTipoMensagem::Informacao), std::vector<std::string>{"Informe o usuário"});
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());

    Digitar("joão", "errada");
    // The name field uppercases as it is typed: "joão" shows "JOÃO".
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃO");
    QTest::keyClick(l.edt_senha, Qt::Key_Return);
    // Return in the password field submits. A wrong password keeps the name and stays at the first
    // step.
    EXPECT_EQ(a.Textos(TTipoMensagem::Informacao).back(), "Usuário e/ou senha inválido(a)(s)");
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃO");
    EXPECT_FALSE(l.pnl_loja->isVisible());

    // Enter in the name field only moves to the password; Tab alternates.
    QTest::keyClick(l.edt_nome_usuario, Qt::Key_Return);
    EXPECT_EQ(l.focusWidget(), l.edt_senha);
    QTest::keyClick(l.edt_senha, Qt::Key_Tab);
    EXPECT_EQ(l.focusWidget(), l.edt_nome_usuario);
    QTest::keyClick(l.edt_nome_usuario, Qt::Key_Tab);
    EXPECT_EQ(l.focusWidget(), l.edt_senha);

    Digitar("joão", "Senh@2");
    QTest::keyClick(l.edt_senha, Qt::Key_Return);
    // On failure, the error texts are printed to explain why the second step did not appear.
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    // Each store reads "code - name (CNPJ)". The first store's name is empty, hence two blanks
    // after the dash.
    EXPECT_EQ(Itens(*l.cbx_lojas),
              (std::vector<std::string>{"2 -  (12.345.678/0002-71)", "5 - AÇAÍ (12.345.678/0005-14)"}));
    EXPECT_EQ(l.cbx_lojas->currentIndex(), 0);
    EXPECT_FALSE(l.cbx_lojas->isEditable());
    EXPECT_TRUE(l.isVisible());

    l.cbx_lojas->setCurrentIndex(1);
    l.ChkLembrarme->setChecked(true);
    // With the store panel showing, the same button finishes the login.
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormTelaInicial"});
    // UsuarioLogado points at the controller's own user object, compared by address.
    ASSERT_EQ(UsuarioLogado, &l.ControllerLogin().Usuario());
    // The selection is the combo's index 1, not the store code 5.
    EXPECT_EQ(UsuarioLogado->LojaSelecionada(), 1);

    auto& t = a.TelaInicial();
    EXPECT_EQ(t.lblTituloLoja->text().toStdString(), "Loja: 5 - LOJA AÇAÍ (AÇAÍ)");
    EXPECT_EQ(t.lblTituloCNPJ->text().toStdString(), "CNPJ: 12.345.678/0005-14");
    EXPECT_EQ(t.lblTituloUsuario->text().toStdString(), "Operador(a): 2 - JOÃO");
    EXPECT_EQ(t.windowTitle().toStdString(), "Varelo v" + VersaoExecutavel());
    EXPECT_TRUE(t.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(t.pnlTituloLogo->isVisible());  // no logo file for this CNPJ

    // Remember-me: three enciphered entries under "Config".
    auto& c = *UtilProviderCriptografia;
    const std::string nome = LerConfiguracao("Config", ChaveIniUsuario(), "?");
    const std::string senha = LerConfiguracao("Config", ChaveIniSenha(), "?");
    const std::string flag = LerConfiguracao("Config", ChaveIniLembrarme(), "?");
    // Every stored value holds only uppercase hex digits, and deciphering returns the typed text.
    const std::regex hex("[0-9A-F]+");
    EXPECT_TRUE(std::regex_match(nome, hex)) << nome;
    EXPECT_TRUE(std::regex_match(senha, hex)) << senha;
    EXPECT_EQ(c.Descriptografa(nome), "JOÃO");
    EXPECT_EQ(c.Descriptografa(senha), "Senh@2");
    EXPECT_EQ(flag, ValorLembrarmeAtivo());
    // The flag equals the cipher of "True", so the same input enciphers to the same text.
    EXPECT_EQ(flag, c.Criptografa("True"));
    const std::string arquivo = teste::LerBytes(a.Pasta() / "confvarelo.ini");
    // The raw bytes of the settings file must not hold the password in clear.
    EXPECT_EQ(arquivo.find("Senh@2"), std::string::npos);

    // Read back when the login window shows again.
    l.edt_nome_usuario->clear();
    l.edt_senha->clear();
    l.ChkLembrarme->setChecked(false);
    l.hide();
    // Hiding and showing again reloads the remembered values, which overwrite the cleared fields
    // and the unchecked box.
    l.show();
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃO");
    EXPECT_EQ(l.edt_senha->text().toStdString(), "Senh@2");
    EXPECT_TRUE(l.ChkLembrarme->isChecked());
}

TEST_F(LoginNoServidor, SemLembrarmeGravaVaziosEFlagFalse) {
    Entrar();
    auto& l = a.Login();
    // Without a settings file the flag defaults to the active value: the box is checked.
    EXPECT_TRUE(l.ChkLembrarme->isChecked());
    l.ChkLembrarme->setChecked(false);
    Digitar("admin", "senha1");
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    // The second click confirms the store preselected at index 0.
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    // Empty strings, not the "?" default, prove the keys are written as blanks rather than left
    // out.
    EXPECT_EQ(LerConfiguracao("Config", ChaveIniUsuario(), "?"), "");
    EXPECT_EQ(LerConfiguracao("Config", ChaveIniSenha(), "?"), "");
    EXPECT_EQ(LerConfiguracao("Config", ChaveIniLembrarme(), "?"), UtilProviderCriptografia->Criptografa("False"));
    // The flag no longer active: showing again leaves the fields alone.
    l.edt_nome_usuario->setText("OUTRO");
    l.hide();
    l.show();
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "OUTRO");
}

// This user's title is refused: the exact text goes to the error box and the login stays at its
// first step.
TEST_F(LoginNoServidor, TituloRecusadoVaiACaixaDeErroExata) {
    Entrar();
    Digitar("maria", "senha3");
    QTest::mouseClick(a.Login().btn_entrar, Qt::LeftButton);
    EXPECT_EQ(a.Textos(TTipoMensagem::Erro),
              std::vector<std::string>{Erro("ViewFormLogin", "Exception", MensagemTituloRecusado)});
    EXPECT_FALSE(a.Login().pnl_loja->isVisible());
    EXPECT_TRUE(a.Login().isVisible());
}

TEST_F(LoginNoServidor, OutroBancoReconectaEVoltaAoPrimeiroPasso) {
    Entrar(0);
    Digitar("joão", "Senh@2");
    QTest::mouseClick(a.Login().btn_entrar, Qt::LeftButton);
    ASSERT_TRUE(a.Login().pnl_loja->isVisible());
    ASSERT_TRUE(DAOOrbelConexao->Conectado());
    // Row 0 connects through the MySQL driver.
    EXPECT_NE(DAOOrbelConexao->ParamsTexto().find("DriverID=MySQL"), std::string::npos);

    // Changing server disconnects and returns to the database choice, keeping the row chosen
    // before.
    QTest::mouseClick(a.Login().btn_servidor, Qt::LeftButton);
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormApontamento"});
    EXPECT_FALSE(DAOOrbelConexao->Conectado());
    EXPECT_EQ(a.Apontamento().lbApontamentos->currentRow(), 0);  // the selection survives

    Entrar(1);
    // at(1) fails the test by throwing if the list has fewer than two pointers.
    EXPECT_EQ(ApontamentoSelecionado, a.Apontamento().FArrValorApontamentos().at(1));
    EXPECT_FALSE(a.Login().pnl_loja->isVisible());
    // The new database starts over: no store panel and a user not yet validated.
    EXPECT_FALSE(a.Login().ControllerLogin().Usuario().Validado());
    Digitar("admin", "senha1");
    QTest::mouseClick(a.Login().btn_entrar, Qt::LeftButton);
    ASSERT_TRUE(a.Login().pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    // Row 1 connects through the Firebird driver, and no error was raised along the way.
    EXPECT_NE(DAOOrbelConexao->ParamsTexto().find("DriverID=FB"), std::string::npos);
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());
}

}  // namespace
}  // namespace varelo
