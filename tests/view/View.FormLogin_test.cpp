// The windows driven by clicks and keys on the offscreen platform, over the
// real test servers: database choice, login, main window, error box.
#include "AmbienteJanelas.h"
#include "OuvinteMudo.h"
#include "TestServers.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "model/Model.Orbel.Usuario.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormLogin.h"
#include "view/qt/View.FormTelaInicial.h"

#include <QApplication>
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

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using teste::TAmbienteJanelas;

// Gathers a list widget's texts in row order so that a whole list can be compared in one
// EXPECT_EQ; an empty list gives an empty vector.
std::vector<std::string> Itens(const QListWidget& l) {
    std::vector<std::string> r;
    for (int i = 0; i < l.count(); ++i) r.push_back(l.item(i)->text().toStdString());
    return r;
}

// Does the same for a combo box, by item index. It is used on the store list once the first login
// step has passed.
std::vector<std::string> Itens(const QComboBox& c) {
    std::vector<std::string> r;
    for (int i = 0; i < c.count(); ++i) r.push_back(c.itemText(i).toStdString());
    return r;
}

// Builds the error-box text the tests expect: component, then exception type, then message, joined
// by a bare carriage return. The first test pins TextoErroAplicacao to this exact layout, so the
// other tests can compare against this helper.
std::string Erro(const std::string& componente, const std::string& tipo, const std::string& mensagem) {
    return "Componente: " + componente + "\r" + "Mensagem:  " + tipo + "\r" + mensagem;
}

// --- The error box ---

TEST(CaixaDeErro, TextoExatoComCRESemQuebraDeLinhaDoSistema) {
    // The \x0D escapes fix the separator as a single carriage return byte, whatever newline the
    // platform uses.
    EXPECT_EQ(TextoErroAplicacao("ViewFormLogin", "Exception", "Esse usuário não possui título"),
              std::string("Componente: ViewFormLogin\x0D"
                          "Mensagem:  Exception\x0D"
                          "Esse usuário não possui título"));
}

TEST(CaixaDeErro, ComponenteEAJanelaDoControleESilencioNoAbort) {
    // The application object must exist before the QWidget and QPushButton below, because Qt does
    // not allow widgets to be created before it.
    teste::Aplicacao();
    std::vector<TMensagemExibida> vistas;
    // The hook collects every message the handler would show, so nothing modal blocks the test. It
    // is cleared at the end because the lambda refers to this local vector, which goes out of
    // scope when the test returns.
    DefinirGanchoMensagens([&](const TMensagemExibida& m) { vistas.push_back(m); });
    QWidget janela;
    janela.setObjectName("ViewFormLogin");
    auto* botao = new QPushButton(&janela);
    QObject solto;
    // The component name is taken from the enclosing window's objectName, both for a child control
    // and for the window itself. An object with no widget around it gets "Varelo".
    EXPECT_EQ(NomeComponente(botao), "ViewFormLogin");
    EXPECT_EQ(NomeComponente(&janela), "ViewFormLogin");
    EXPECT_EQ(NomeComponente(&solto), "Varelo");

    // EAbort is swallowed with no message at all. Each of the other two exceptions yields exactly
    // one error entry, in throw order, with its class name as the type.
    Protegido(botao, [] { throw EAbort(); });
    EXPECT_TRUE(vistas.empty());
    Protegido(botao, [] { throw EConvertError("'x' is not a valid integer value"); });
    Protegido(botao, [] { throw Exception("Falhou"); });
    // ASSERT rather than EXPECT, so that a missing message stops the test before vistas[0] and
    // vistas[1] are read.
    ASSERT_EQ(vistas.size(), 2u);
    EXPECT_EQ(vistas[0].Tipo, TTipoMensagem::Erro);
    EXPECT_EQ(vistas[0].Texto, Erro("ViewFormLogin", "EConvertError", "'x' is not a valid integer value"));
    EXPECT_EQ(vistas[1].Texto, Erro("ViewFormLogin", "Exception", "Falhou"));
    DefinirGanchoMensagens({});
}

// --- Database choice window ---

TEST(Apontamento, SoEleVisivelNoInicioLegendaVersaoEEnterEscolhe) {
    // Each bracketed line becomes an entry of the list, and the line after it becomes that entry's
    // value. The line ends are CRLF.
    const std::string kelmo = "[BASE 1]\r\nponteiro A\r\n[BASE 2]\r\nponteiro B\r\n";
    // The environment receives the address of the file text. A null pointer, as in the test
    // without a file, means no file exists.
    TAmbienteJanelas a(&kelmo);
    // JanelasVisiveis reports visible windows by objectName. At start-up only the database choice
    // is shown.
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormApontamento"});
    auto& j = a.Apontamento();
    EXPECT_EQ(Itens(*j.lbApontamentos), (std::vector<std::string>{"BASE 1", "BASE 2"}));
    // The first row is preselected, so an immediate Enter picks the first database. The login
    // tests depend on this when they press Return straight away.
    EXPECT_EQ(j.lbApontamentos->currentRow(), 0);
    const std::string versao = VersaoExecutavel();
    EXPECT_EQ(j.windowTitle().toStdString(), "Varelo v" + versao);
    EXPECT_EQ(j.lblVersao->text().toStdString(), "v" + versao);
    EXPECT_TRUE(j.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(j.size(), QSize(373, 370));

    // With row 1 current, Enter stores the second value in the global ApontamentoSelecionado and
    // swaps the choice window for the login window.
    j.lbApontamentos->setCurrentRow(1);
    QTest::keyClick(j.lbApontamentos, Qt::Key_Return);
    EXPECT_EQ(ApontamentoSelecionado, "ponteiro B");
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormLogin"});
    EXPECT_TRUE(a.Mensagens.empty());
}

// Names and values are paired by index. An empty value line still takes a slot, so BASE 1 gets "".
// In the second case "[A]B]" is listed as "AB]" and "[]" as an empty name, and " [C]", with its
// leading blank, is taken as a value.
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
    for (const auto& c : casos) {
        TAmbienteJanelas a(&c.kelmo);
        EXPECT_EQ(Itens(*a.Apontamento().lbApontamentos), c.nomes) << c.kelmo;
        EXPECT_EQ(a.Apontamento().FArrValorApontamentos(), c.ponteiros) << c.kelmo;
        // Selecting the last entry and clicking the button must store that entry's value. This
        // checks that the button path agrees with the Enter path.
        a.Apontamento().lbApontamentos->setCurrentRow(static_cast<int>(c.nomes.size()) - 1);
        QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
        EXPECT_EQ(ApontamentoSelecionado, c.ponteiros.back()) << c.kelmo;
    }
}

TEST(Apontamento, SemArquivoErroNaCriacaoListaVaziaEEntrarFalha) {
    // Without a file the window is still built and shown, but its construction already raises one
    // error entry.
    TAmbienteJanelas a(nullptr);
    // This is set after construction so the test can see that a failed choice leaves the previous
    // value untouched.
    ApontamentoSelecionado = "anterior";
    ASSERT_EQ(a.Textos(TTipoMensagem::Erro), std::vector<std::string>{Erro("ViewFormApontamento", "Exception",
                                                                           "Arquivo de apontamento não encontrado")});
    EXPECT_EQ(a.Apontamento().lbApontamentos->count(), 0);
    EXPECT_TRUE(a.Apontamento().isVisible());
    // Clicking Entrar on an empty list raises an out-of-range exception, which reaches the error
    // box. Only its prefix is compared, through rfind(…, 0) == 0, because the message body is not
    // pinned.
    QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
    const auto erros = a.Textos(TTipoMensagem::Erro);
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_EQ(erros[1].rfind(Erro("ViewFormApontamento", "EArgumentOutOfRangeException", ""), 0), 0u) << erros[1];
    EXPECT_EQ(ApontamentoSelecionado, "anterior");
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormApontamento"});
}

// The second name has no value line, so choosing it fails with one error and stores nothing. The
// keypad Enter sent to the window itself also starts the choice, as the error count shows.
TEST(Apontamento, PonteiroSemParNaoGuardaNada) {
    const std::string kelmo = "[BASE 1]\r\nA\r\n[BASE 2]\r\n";
    TAmbienteJanelas a(&kelmo);
    ApontamentoSelecionado = "anterior";
    a.Apontamento().lbApontamentos->setCurrentRow(1);
    QTest::keyClick(&a.Apontamento(), Qt::Key_Enter);
    ASSERT_EQ(a.Textos(TTipoMensagem::Erro).size(), 1u);
    EXPECT_EQ(ApontamentoSelecionado, "anterior");
    EXPECT_TRUE(a.Apontamento().isVisible());
}

// --- Login window ---

TEST(Login, CentralizacaoArredondaMeiosParaOPar) {
    // On each axis the offset is (outer − panel) / 2, with an exact half rounded to the even
    // integer. An outer size smaller than the panel gives negative offsets; they are not clamped
    // to zero.
    const QSize painel(833, 559);
    EXPECT_EQ(PosicaoCentralizada(QSize(1000, 600), painel), QPoint(84, 20));  // 83.5 -> 84, 20.5 -> 20
    EXPECT_EQ(PosicaoCentralizada(QSize(1002, 602), painel), QPoint(84, 22));  // 84.5 -> 84, 21.5 -> 22
    EXPECT_EQ(PosicaoCentralizada(QSize(833, 559), painel), QPoint(0, 0));
    EXPECT_EQ(PosicaoCentralizada(QSize(800, 500), painel), QPoint(-16, -30));  // -16.5 -> -16, -29.5 -> -30
}

// The operator's way through the login window without the mouse: Tab runs
// name, password, Lembrar-me, Entrar, Cancelar, "Acesse outro banco" and
// round again, Shift+Tab the other way; the captions' Alt letters.
TEST(Login, TabPorTodaAJanelaNosDoisSentidosELetrasDeAtalho) {
    // KelmoPadrao is the standard file of the server tests. Its row 0 is the database that the
    // login window later labels MARIADB.
    std::string kelmo = TAmbienteJanelas::KelmoPadrao();
    TAmbienteJanelas a(&kelmo);
    // Return on the list with row 0 preselected opens the login window, which must start with the
    // focus in the name field.
    QTest::keyClick(a.Apontamento().lbApontamentos, Qt::Key_Return);
    auto& l = a.Login();
    ASSERT_TRUE(l.isVisible());
    ASSERT_EQ(l.focusWidget(), l.edt_nome_usuario);
    QWidget* const nome = l.edt_nome_usuario;
    QWidget* const senha = l.edt_senha;
    QWidget* const lembrar = l.ChkLembrarme;
    QWidget* const entrar = l.btn_entrar;
    QWidget* const cancelar = l.btn_cancelar;
    QWidget* const servidor = l.btn_servidor;
    // Each case puts the focus on De, sends Tecla and expects the focus on Para.
    const struct {
        QWidget* De;
        Qt::Key Tecla;
        QWidget* Para;
    } casos[] = {
        {nome, Qt::Key_Tab, senha},         {senha, Qt::Key_Tab, lembrar},         {lembrar, Qt::Key_Tab, entrar},
        {entrar, Qt::Key_Tab, cancelar},    {cancelar, Qt::Key_Tab, servidor},     {servidor, Qt::Key_Tab, nome},
        {nome, Qt::Key_Backtab, servidor},  {senha, Qt::Key_Backtab, nome},        {lembrar, Qt::Key_Backtab, senha},
        {entrar, Qt::Key_Backtab, lembrar}, {servidor, Qt::Key_Backtab, cancelar},
    };
    for (const auto& c : casos) {
        // Labels each failing case with the starting control and the key, since all the cases
        // share one loop.
        SCOPED_TRACE(c.De->objectName().toStdString() + (c.Tecla == Qt::Key_Tab ? " Tab" : " Shift+Tab"));
        c.De->setFocus();
        // As the system delivers it: to the control that has the focus.
        QTest::keyClick(l.focusWidget(), c.Tecla);
        EXPECT_EQ(l.focusWidget()->objectName().toStdString(), c.Para->objectName().toStdString());
    }
    EXPECT_TRUE(a.Mensagens.empty());
    // The Alt letters that the captions underline.
    EXPECT_EQ(l.ChkLembrarme->shortcut(), QKeySequence(QStringLiteral("Alt+L")));
    EXPECT_EQ(l.btn_entrar->shortcut(), QKeySequence(QStringLiteral("Alt+E")));
    EXPECT_EQ(l.btn_cancelar->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
    EXPECT_EQ(l.btn_servidor->shortcut(), QKeySequence(QStringLiteral("Alt+B")));
}

TEST(Login, SenhaComAsteriscoELegendaDoOutroBancoInteira) {
    std::string kelmo = TAmbienteJanelas::KelmoPadrao();
    TAmbienteJanelas a(&kelmo);
    auto& l = a.Login();
    // The password field shows one asterisk per character, so six characters give six asterisks.
    l.edt_senha->setText("Senh@2");
    EXPECT_EQ(l.edt_senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(l.edt_senha->displayText().toStdString(), "******");

    // The caption, whole, within the button's 105 x 65 pixels as the style
    // measures it (text, picture and margins), so that nothing is elided.
    QToolButton& b = *l.btn_servidor;
    // The caption may be broken over lines, so newlines become spaces before the comparison. The &
    // marks the Alt+B letter.
    EXPECT_EQ(b.text().replace('\n', ' ').toStdString(), "Acesse outro &banco");
    EXPECT_EQ(b.size(), QSize(105, 65));
    EXPECT_EQ(b.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // A size hint within the fixed size means the whole caption fits without elision. The font
    // family is printed on failure because the measure depends on the font that is installed.
    EXPECT_LE(b.sizeHint().width(), b.width()) << QFontInfo(b.font()).family().toStdString();
    EXPECT_LE(b.sizeHint().height(), b.height()) << QFontInfo(b.font()).family().toStdString();
}

// Each test gets a fresh window environment over the standard file. Entrar chooses a database,
// Digitar replaces both fields with typed text, and ClicarEntrar waits for the validation on the
// worker to end.
class LoginNoServidor : public ::testing::Test {
protected:
    void Entrar(int linhaBanco = 0) {
        a.Apontamento().lbApontamentos->setCurrentRow(linhaBanco);
        QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
        // A fatal gtest assertion inside a helper returns only from the helper, so the calling
        // test goes on after a failure here.
        ASSERT_TRUE(a.Login().isVisible());
    }
    // Key by key, as typed (also letters that have no key of their own).
    static void Teclar(QWidget* w, const QString& texto) {
        for (const QChar ch : texto) {
            // Key_unknown with the character as event text lets letters such as "ã", which have no
            // Qt::Key of their own, reach the field as typed.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    void Digitar(const QString& nome, const QString& senha) {
        auto& l = a.Login();
        // Clearing first keeps text from an earlier step, or from a remembered login, from being
        // prefixed to the new input.
        l.edt_nome_usuario->clear();
        l.edt_senha->clear();
        Teclar(l.edt_nome_usuario, nome);
        Teclar(l.edt_senha, senha);
    }
    // "Entrar" and the validation that it runs on its worker.
    void ClicarEntrar() {
        QTest::mouseClick(a.Login().btn_entrar, Qt::LeftButton);
        // EsperarValidacao returns false if the worker never finishes, and the helper stops there.
        ASSERT_TRUE(a.EsperarValidacao());
    }
    // A key to the control that has the focus, as the system delivers it.
    void Tecla(Qt::Key tecla) { QTest::keyClick(a.Login().focusWidget(), tecla); }
    // Reads the raw bytes, so that CRLF endings and key order can be compared exactly.
    std::string ArquivoDoOperador() { return teste::LerBytes(a.ArquivoDoOperador()); }

    // This member must be declared before a, because members are initialized in declaration order
    // and a is built from kelmo's address.
    std::string kelmo = TAmbienteJanelas::KelmoPadrao();
    TAmbienteJanelas a{&kelmo};
};

TEST_F(LoginNoServidor, DoisPassosLojasECabecalhoDaTelaInicial) {
    Entrar();
    auto& l = a.Login();
    EXPECT_EQ(l.lblLoginTitulo->text().toStdString(), "Varelo");
    EXPECT_EQ(l.lbl_banco->text().toStdString(), "Banco de dados: MARIADB");
    EXPECT_FALSE(l.pnl_loja->isVisible());

    // A name of blanks counts as empty; only the message, no error box.
    Digitar("   ", "x");
    ClicarEntrar();
    EXPECT_EQ(a.Textos(TTipoMensagem::Informacao), std::vector<std::string>{"Informe o usuário"});
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());

    Digitar("joão", "errada");
    // The name field upper-cases as the operator types, so "joão" shows as "JOÃO".
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃO");
    // Return in the password field runs the same validation as the button, so the test waits for
    // the worker here too.
    QTest::keyClick(l.edt_senha, Qt::Key_Return);
    ASSERT_TRUE(a.EsperarValidacao());
    EXPECT_EQ(a.Textos(TTipoMensagem::Informacao).back(), "Usuário e/ou senha inválido(a)(s)");
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃO");
    EXPECT_FALSE(l.pnl_loja->isVisible());

    Digitar("joão", "Senh@2");
    QTest::keyClick(l.edt_senha, Qt::Key_Return);
    ASSERT_TRUE(a.EsperarValidacao());
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    // Store entries read "code - name (CNPJ)". Store 2 has an empty name, hence the two blanks
    // after the dash.
    EXPECT_EQ(Itens(*l.cbx_lojas),
              (std::vector<std::string>{"2 -  (12.345.678/0002-71)", "5 - AÇAÍ (12.345.678/0005-14)"}));
    EXPECT_EQ(l.cbx_lojas->currentIndex(), 0);
    EXPECT_FALSE(l.cbx_lojas->isEditable());
    EXPECT_TRUE(l.isVisible());

    // The second click on Entrar confirms the store. LojaSelecionada is then 1, the index in the
    // list, not the store code 5.
    l.cbx_lojas->setCurrentIndex(1);
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormTelaInicial"});
    // The global UsuarioLogado must point at the controller's own user object, not at a copy.
    ASSERT_EQ(UsuarioLogado, &l.ControllerLogin().Usuario());
    EXPECT_EQ(UsuarioLogado->LojaSelecionada(), 1);

    auto& t = a.TelaInicial();
    // The header of the main window is filled from the store chosen at index 1.
    EXPECT_EQ(t.lblTituloLoja->text().toStdString(), "Loja: 5 - LOJA AÇAÍ (AÇAÍ)");
    EXPECT_EQ(t.lblTituloCNPJ->text().toStdString(), "CNPJ: 12.345.678/0005-14");
    EXPECT_EQ(t.lblTituloUsuario->text().toStdString(), "Operador(a): 2 - JOÃO");
    // The caption names the open database.
    EXPECT_EQ(t.windowTitle().toStdString(), "Varelo v" + VersaoExecutavel() + " - Banco de dados: MARIADB");
    EXPECT_FALSE(t.pnlTituloLogo->isVisible());  // no logo file for this CNPJ
}

// Name, Tab, password, Enter: the store list takes the focus; a store with
// the arrows, Enter: the main window, without the mouse.
TEST_F(LoginNoServidor, TecladoDoNomeAteAEntradaSemMouse) {
    QTest::keyClick(a.Apontamento().lbApontamentos, Qt::Key_Return);
    auto& l = a.Login();
    ASSERT_EQ(l.focusWidget(), l.edt_nome_usuario);
    Teclar(l.focusWidget(), "joão");
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(l.focusWidget(), l.edt_senha);
    Teclar(l.focusWidget(), "Senh@2");
    Tecla(Qt::Key_Return);
    ASSERT_TRUE(a.EsperarValidacao());
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));

    // After a successful validation the focus moves to the store list, so Down selects index 1 and
    // Return confirms without the mouse.
    ASSERT_EQ(l.focusWidget(), l.cbx_lojas);
    Tecla(Qt::Key_Down);
    EXPECT_EQ(l.cbx_lojas->currentIndex(), 1);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormTelaInicial"});
    ASSERT_EQ(UsuarioLogado, &l.ControllerLogin().Usuario());
    EXPECT_EQ(UsuarioLogado->LojaSelecionada(), 1);
    EXPECT_EQ(a.TelaInicial().lblTituloLoja->text().toStdString(), "Loja: 5 - LOJA AÇAÍ (AÇAÍ)");
    EXPECT_TRUE(a.Mensagens.empty());
}

// The remembered login: in the account's own file, under key names that are
// the encipherment of the constants, never beside the executable.
TEST_F(LoginNoServidor, LembrarmeNoArquivoDaContaComChavesCifradas) {
    auto& c = *UtilProviderCriptografia;
    auto& l = a.Login();
    // Constants of 14, 10, 14 and 8 hexadecimal digits; the key names, their
    // encipherment, of 28, 20 and 28.
    const std::regex hex("[0-9A-F]+");
    const struct {
        std::string Constante;
        size_t Digitos;
    } constantes[] = {
        {ChaveIniUsuario(), 14}, {ChaveIniSenha(), 10}, {ChaveIniLembrarme(), 14}, {ValorLembrarmeAtivo(), 8}};
    for (const auto& k : constantes) {
        EXPECT_EQ(k.Constante.size(), k.Digitos) << k.Constante;
        EXPECT_TRUE(std::regex_match(k.Constante, hex)) << k.Constante;
    }
    // The key names in the file are these ciphertexts. Each is twice as long as its constant: 14,
    // 10 and 14 digits become 28, 20 and 28.
    const std::string chaveNome = c.Criptografa(ChaveIniUsuario());
    const std::string chaveSenha = c.Criptografa(ChaveIniSenha());
    const std::string chaveFlag = c.Criptografa(ChaveIniLembrarme());

    // An account that never logged in: the box starts unchecked.
    Entrar();
    // A fresh configuration folder has no file yet, so nothing is filled in.
    EXPECT_FALSE(l.ChkLembrarme->isChecked());
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "");
    Digitar("joão", "Senh@2");
    ClicarEntrar();
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    // The box is ticked during the store step, and the file is written when the store is
    // confirmed.
    l.ChkLembrarme->setChecked(true);
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    ASSERT_TRUE(a.TelaInicial().isVisible());

    // The comparison is byte for byte: the [Banco] section first, then [Config] with the name,
    // password and flag in that order, all with CRLF.
    const std::string arquivo = ArquivoDoOperador();
    // The database entered last, and the remembered login.
    EXPECT_EQ(arquivo, "[Banco]\r\nUltimo=MARIADB\r\n[Config]\r\n" + chaveNome + "=" + c.Criptografa("JOÃO") + "\r\n" +
                           chaveSenha + "=" + c.Criptografa("Senh@2") + "\r\n" + chaveFlag + "=" +
                           ValorLembrarmeAtivo() + "\r\n");
    EXPECT_EQ(chaveNome.size(), 28u);
    EXPECT_EQ(chaveSenha.size(), 20u);
    EXPECT_EQ(chaveFlag.size(), 28u);
    EXPECT_EQ(ValorLembrarmeAtivo(), c.Criptografa("True"));
    // The stat buffer is zero-initialized. Masking with 0777 keeps only the permission bits, which
    // must give read and write to the owner alone.
    struct stat st {};
    ASSERT_EQ(::stat(a.ArquivoDoOperador().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(a.Pasta() / "confvarelo.ini"));

    // Read back when the login window shows again.
    l.edt_nome_usuario->clear();
    l.edt_senha->clear();
    l.ChkLembrarme->setChecked(false);
    // Hiding and showing again makes the window read the file once more. The fields were cleared
    // above, so any text that appears comes from the file.
    l.hide();
    l.show();
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃO");
    EXPECT_EQ(l.edt_senha->text().toStdString(), "Senh@2");
    EXPECT_TRUE(l.ChkLembrarme->isChecked());
}

// Two operator accounts on one workstation, each with its own XDG_CONFIG_HOME
// (as its own HOME would give it): what one remembers the other never sees.
TEST_F(LoginNoServidor, DuasContasCadaUmaComSeuLembrarme) {
    auto& l = a.Login();
    // contaA is the environment's own configuration folder, and contaB is a folder under the test
    // directory that is not yet used.
    const fs::path contaA = a.Pasta().Configuracao(), contaB = a.Pasta() / "outra-conta" / ".config";
    // Switches XDG_CONFIG_HOME, clears the window and shows it again, so the remembered login is
    // looked up under the new base.
    auto conta = [&](const fs::path& base) {
        ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
        l.edt_nome_usuario->clear();
        l.edt_senha->clear();
        l.ChkLembrarme->setChecked(false);
        l.hide();
        l.show();
    };
    Entrar();
    Digitar("joão", "Senh@2");
    ClicarEntrar();
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    l.ChkLembrarme->setChecked(true);
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    ASSERT_TRUE(a.TelaInicial().isVisible());

    conta(contaB);
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "");
    EXPECT_EQ(l.edt_senha->text().toStdString(), "");
    EXPECT_FALSE(l.ChkLembrarme->isChecked());
    conta(contaA);
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃO");
    EXPECT_TRUE(l.ChkLembrarme->isChecked());
    // The other account's file, made on its first showing, holds nothing.
    EXPECT_EQ(teste::LerBytes(contaB / "varelo" / "confvarelo.ini"), "");
    ::setenv("XDG_CONFIG_HOME", contaA.c_str(), 1);
}

TEST_F(LoginNoServidor, SemLembrarmeGravaVaziosEFlagFalse) {
    auto& c = *UtilProviderCriptografia;
    Entrar();
    auto& l = a.Login();
    // The remembered login of an earlier run, then the box unchecked.
    GravarConfiguracao("Config", c.Criptografa(ChaveIniUsuario()), c.Criptografa("ADMIN"));
    GravarConfiguracao("Config", c.Criptografa(ChaveIniSenha()), c.Criptografa("senha1"));
    GravarConfiguracao("Config", c.Criptografa(ChaveIniLembrarme()), ValorLembrarmeAtivo());
    l.hide();
    l.show();
    EXPECT_TRUE(l.ChkLembrarme->isChecked());
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "ADMIN");
    l.ChkLembrarme->setChecked(false);
    // Validation runs with the ADMIN credentials that were read back from the file.
    ClicarEntrar();
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    // With the box unchecked, confirming stores an empty name and an empty password. The default
    // "?" would show up if the keys were missing. The flag becomes the encipherment of "False".
    EXPECT_EQ(LerConfiguracao("Config", c.Criptografa(ChaveIniUsuario()), "?"), "");
    EXPECT_EQ(LerConfiguracao("Config", c.Criptografa(ChaveIniSenha()), "?"), "");
    EXPECT_EQ(LerConfiguracao("Config", c.Criptografa(ChaveIniLembrarme()), "?"), c.Criptografa("False"));
    // The flag no longer active: showing again leaves the fields alone.
    l.edt_nome_usuario->setText("OUTRO");
    l.hide();
    l.show();
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "OUTRO");
    EXPECT_FALSE(l.ChkLembrarme->isChecked());
}

// A refused title is no fault: a sentence with what to do, not the error box.
TEST_F(LoginNoServidor, TituloRecusadoDizOQueFazer) {
    // The server refuses the title of this user. The window reports this as an information message
    // that says what to do, not as an error.
    Entrar();
    Digitar("maria", "senha3");
    ClicarEntrar();
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());
    const auto textos = a.Textos(TTipoMensagem::Informacao);
    ASSERT_EQ(textos.size(), 1u);
    // The message starts with MensagemTituloRecusado followed by a period, and it must also
    // mention EXECUTIVO.
    EXPECT_EQ(textos[0].rfind(std::string(MensagemTituloRecusado) + ".", 0), 0u) << textos[0];
    EXPECT_NE(textos[0].find("EXECUTIVO"), std::string::npos) << textos[0];
    // The name is selected: what is typed next replaces it.
    EXPECT_EQ(a.Login().edt_nome_usuario->selectedText().toStdString(), "MARIA");
    EXPECT_FALSE(a.Login().pnl_loja->isVisible());
    EXPECT_TRUE(a.Login().isVisible());
    EXPECT_TRUE(a.Login().btn_entrar->isEnabled());
    // When the worker ends, the wait cursor it set is removed again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LoginNoServidor, OutroBancoReconectaEVoltaAoPrimeiroPasso) {
    Entrar(0);
    Digitar("joão", "Senh@2");
    ClicarEntrar();
    ASSERT_TRUE(a.Login().pnl_loja->isVisible());
    // The first database connects through the MySQL driver, as the connection parameters show.
    ASSERT_TRUE(DAOOrbelConexao->Conectado());
    EXPECT_NE(DAOOrbelConexao->ParamsTexto().find("DriverID=MySQL"), std::string::npos);

    // "Acesse outro banco" disconnects and sends the operator back to the database choice.
    QTest::mouseClick(a.Login().btn_servidor, Qt::LeftButton);
    EXPECT_EQ(a.JanelasVisiveis(), std::vector<std::string>{"ViewFormApontamento"});
    EXPECT_FALSE(DAOOrbelConexao->Conectado());
    EXPECT_EQ(a.Apontamento().lbApontamentos->currentRow(), 0);  // the selection survives

    Entrar(1);
    // The second choice stores the value at index 1.
    EXPECT_EQ(ApontamentoSelecionado, a.Apontamento().FArrValorApontamentos().at(1));
    EXPECT_FALSE(a.Login().pnl_loja->isVisible());
    // The user that had been validated on the first database is no longer validated after the
    // switch.
    EXPECT_FALSE(a.Login().ControllerLogin().Usuario().Validado());
    Digitar("admin", "senha1");
    ClicarEntrar();
    ASSERT_TRUE(a.Login().pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    // The connection parameters now name the other driver, so the new login really went through
    // the second database.
    EXPECT_NE(DAOOrbelConexao->ParamsTexto().find("DriverID=FB"), std::string::npos);
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());
}

// kelmo.ini with one MySQL database on the silent listener.
std::string KelmoMudo(int porta) {
    // The test installation must be in place before UtilProviderCriptografia is used below.
    teste::InstalarInstalacaoDeTeste();
    auto c = [](const std::string& t) { return UtilProviderCriptografia->Criptografa(t); };
    // One section, MUDO, whose line holds enciphered fields between the parenthesis, bar, brace,
    // hash and bracket delimiters. The host is the loopback address and the port is the
    // listener's.
    return "[MUDO]\r\n(" + c("127.0.0.1") + ")|" + c("varelo") + "|{" + c("x") + "}#" + c(std::to_string(porta)) +
           "#[" + c("erp") + "]\r\n";
}

// The connect and the login query run on a worker: while the server keeps
// silent the window goes on processing events, with the wait cursor and
// "Entrar" disabled, and the wait ends with the connect time-out.
TEST(LoginServidorMudo, JanelaSegueRespondendoEAEsperaTerminaNoTempoLimite) {
    // The time limit in seconds. The message checked at the end must mention this same 2.
    constexpr int tempo = 2;
    // The listener does not answer a connecting client, so the connect can only end when the time
    // limit runs out.
    teste::TOuvinteMudo ouvinte;
    const std::string kelmo = KelmoMudo(ouvinte.Porta());
    TAmbienteJanelas a(&kelmo);
    // This is set after the environment is built but before Entrar, so the connect on the worker
    // uses it.
    ConfiguracaoInstalacao.TempoLimiteConexao = tempo;
    QTest::keyClick(a.Apontamento().lbApontamentos, Qt::Key_Return);
    auto& l = a.Login();
    l.edt_nome_usuario->setText("JOÃO");
    l.edt_senha->setText("Senh@2");

    const auto inicio = std::chrono::steady_clock::now();
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    // The click returns while the worker is still running, so the validation is already in
    // progress here.
    ASSERT_TRUE(l.ValidacaoEmAndamento());
    EXPECT_FALSE(l.btn_entrar->isEnabled());
    EXPECT_FALSE(l.btn_servidor->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // Events keep coming through while the worker waits on the server:
    // a queued call runs, and typing reaches the field.
    bool atendido = false, aindaValidando = false;
    // A queued call can only run if the event loop keeps turning while the worker waits.
    QMetaObject::invokeMethod(
        &l, [&] { atendido = true, aindaValidando = l.ValidacaoEmAndamento(); }, Qt::QueuedConnection);
    ASSERT_TRUE(teste::EsperarAte([&] { return atendido; }));
    EXPECT_TRUE(aindaValidando);
    l.edt_nome_usuario->setFocus();
    QTest::keyClicks(l.edt_nome_usuario, "X");
    EXPECT_EQ(l.edt_nome_usuario->text().toStdString(), "JOÃOX");
    // Enter in the password field and "Acesse outro banco" start nothing meanwhile.
    QTest::keyClick(l.edt_senha, Qt::Key_Return);
    QTest::mouseClick(l.btn_servidor, Qt::LeftButton);
    EXPECT_TRUE(l.isVisible());
    EXPECT_TRUE(l.ValidacaoEmAndamento());

    ASSERT_TRUE(a.EsperarValidacao());
    // The bound leaves ten seconds of slack over the time limit, to allow for slow machines.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(tempo + 10));
    // The operator's sentence first, the client's text below it.
    const auto avisos = a.Textos(TTipoMensagem::Informacao);
    // Exactly one information message, with the number of messages printed on failure.
    ASSERT_EQ(avisos.size(), 1u) << ::testing::PrintToString(a.Mensagens.size());
    EXPECT_EQ(avisos[0].rfind("O servidor do banco de dados não respondeu.", 0), 0u) << avisos[0];
    EXPECT_NE(avisos[0].find("não respondeu em 2 segundos"), std::string::npos) << avisos[0];
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());
    // The password stays for the next try.
    EXPECT_EQ(l.edt_senha->text().toStdString(), "Senh@2");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(l.btn_entrar->isEnabled());
    EXPECT_TRUE(l.btn_servidor->isEnabled());
    EXPECT_FALSE(l.pnl_loja->isVisible());
    // A time-out leaves no connection open.
    EXPECT_FALSE(DAOOrbelConexao->Conectado());
}

// Closing the program while the worker waits: the window waits for it
// before the data modules go.
TEST(LoginServidorMudo, FecharDuranteAValidacaoEsperaOTrabalho) {
    teste::TOuvinteMudo ouvinte;
    const std::string kelmo = KelmoMudo(ouvinte.Porta());
    auto a = std::make_unique<TAmbienteJanelas>(&kelmo);
    // A one-second limit keeps short the wait that destruction has to sit through.
    ConfiguracaoInstalacao.TempoLimiteConexao = 1;
    QTest::keyClick(a->Apontamento().lbApontamentos, Qt::Key_Return);
    a->Login().edt_nome_usuario->setText("JOÃO");
    QTest::mouseClick(a->Login().btn_entrar, Qt::LeftButton);
    ASSERT_TRUE(a->Login().ValidacaoEmAndamento());
    // Destroying the environment while the worker is still waiting must block until the worker
    // ends. The wait cursor is gone afterwards.
    a.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace varelo
