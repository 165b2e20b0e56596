// The main window after a real login on the MariaDB test server: header,
// panels, the file choice, and the import and export on their workers.
#include "AmbienteJanelas.h"
#include "TestServers.h"
#include "XlsxEscritor.h"
#include "controller/Controller.Importacao.Sequencia.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/db/Conexao.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.Componentes.h"
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormLogin.h"
#include "view/qt/View.FormPrevia.h"
#include "view/qt/View.FormTelaInicial.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sys/stat.h>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using Linha = std::vector<std::string>;
using teste::TAmbienteJanelas;

const std::string kIntocado = "11111111|5.102|000|ANTIGO";

class TelaInicial : public ::testing::Test {
protected:
    explicit TelaInicial(bool comAnimacao = true) : a(&kelmo, comAnimacao) {}

    // The database that the window logs in to.
    virtual teste::TServidor Servidor() const { return teste::TServidor::MariaDB; }

    void SetUp() override {
        direta = teste::Conectar(Servidor());
        ASSERT_TRUE(direta);
        Limpar();
        for (int codigo : {9101, 9102}) {
            direta->Executar(
                "insert into produtos (codigo, descricao, ativo, codigoncm, cfop, situacao_tributaria, cbenef) "
                "values (:c, 'TESTE JANELA', 'False', '11111111', '5.102', '000', 'ANTIGO')",
                {{"c", codigo}});
        }
        // Log in as JOÃO (kelmo.ini lists MARIADB, then FIREBIRD), store AÇAÍ.
        a.Apontamento().lbApontamentos->setCurrentRow(Servidor() == teste::TServidor::Firebird ? 1 : 0);
        QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
        auto& l = a.Login();
        l.edt_nome_usuario->setText("JOÃO");
        l.edt_senha->setText("Senh@2");
        QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
        ASSERT_TRUE(a.EsperarValidacao());
        ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
        l.cbx_lojas->setCurrentIndex(1);
        QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
        ASSERT_TRUE(a.TelaInicial().isVisible());
        // The panel's "Importar" asks first (its question is tested with the
        // presenter): answered yes here, and not counted among the boxes.
        DefinirGanchoMensagens([this](const TMensagemExibida& m) {
            if (!PerguntaDeImportacao(m)) a.Mensagens.push_back(m);
        });
        DefinirGanchoResposta([](const TMensagemExibida& m) { return PerguntaDeImportacao(m); });
    }
    static bool PerguntaDeImportacao(const TMensagemExibida& m) {
        return m.Tipo == TTipoMensagem::Confirmacao && m.Titulo == "Importar a planilha?";
    }
    void TearDown() override {
        DefinirGanchoResposta({});
        if (direta) Limpar();
    }
    void Limpar() { direta->Executar("delete from produtos where codigo in (9101, 9102)"); }

    std::string Produto(int codigo) {
        auto c = direta->Consultar(
            "select codigoncm, cfop, situacao_tributaria, cbenef from produtos where codigo = :c", {{"c", codigo}});
        if (!c->Proximo()) return "ausente";
        std::string r;
        for (size_t i = 0; i < c->Campos().size(); ++i) r += (i ? "|" : "") + c->Valor(i).AsString();
        return r;
    }
    std::vector<fs::path> Arquivos(const std::string& prefixo) {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(a.Erp() / "Varelo"))
            if (e.path().filename().string().rfind(prefixo, 0) == 0) r.push_back(e.path());
        return r;
    }
    // "Selecionar um arquivo...", highlighting each of `destacados` in turn
    // (nothing when empty), then closing the dialog.
    void Escolher(const std::vector<std::string>& destacados) {
        TViewFormTelaInicial::GanchoDialogoArquivo = [destacados](QFileDialog& d) {
            for (const auto& c : destacados) emit d.currentChanged(QString::fromStdString(c));
        };
        QTest::mouseClick(a.TelaInicial().spdBtnSelecionar, Qt::LeftButton);
    }
    void Escolher(const std::string& arquivo) { Escolher(std::vector<std::string>{arquivo}); }
    fs::path Planilha(const std::string& nome = "imendes.xlsx") {
        teste::GravarPlanilhaTextos(
            a.Pasta() / nome,
            {teste::TitulosIMendes(), teste::LinhaIMendes("9101", "", "0901.21.00", "5102", "60", "18", "20"),
             teste::LinhaIMendes("9102", "", "2203.00.00", "5102", "60", "18", "20")});
        return a.Pasta() / nome;
    }
    bool Esperar() {
        return teste::EsperarAte([this] { return !a.TelaInicial().OperacaoEmAndamento(); });
    }
    static bool Mostrado(const QWidget* w) { return !w->isHidden(); }

    std::string kelmo = TAmbienteJanelas::KelmoPadrao();
    TAmbienteJanelas a;
    std::unique_ptr<db::TConexao> direta;
};

const std::regex kTempo("Tempo de execução: (?:\\d+[,.]\\d s|\\d+ min \\d\\d s|\\d+ h \\d\\d min \\d\\d s)");
// The completion of an import or a restore: the time, CR LF, the report's line.
const std::regex kTempoELinha(
    "(Tempo de execução: (?:\\d+[,.]\\d s|\\d+ min \\d\\d s|\\d+ h \\d\\d min \\d\\d s))\r\n([\\s\\S]*)");

TEST_F(TelaInicial, VisibilidadeMenuEEscolhaDoArquivo) {
    auto& t = a.TelaInicial();
    EXPECT_TRUE(t.isVisible());
    EXPECT_FALSE(Mostrado(t.lblTituloModulo));
    EXPECT_FALSE(Mostrado(t.pnlImportar));
    EXPECT_FALSE(Mostrado(t.pnlExportacao));
    EXPECT_FALSE(Mostrado(t.pnlProgresso));
    EXPECT_FALSE(Mostrado(t.pnlBtnImportar));
    EXPECT_TRUE(Mostrado(t.lblAtencao));
    EXPECT_EQ(t.MMIntegracoes->title().toStdString(), "&Integrações");
    EXPECT_EQ(t.SMIMendes->text().toStdString(), "&IMendes");

    t.SMIMendes->trigger();
    EXPECT_EQ(t.lblTituloModulo->text().toStdString(), "Integrações / IMendes / Exportação e Importação");
    for (QWidget* w : {static_cast<QWidget*>(t.lblTituloModulo), static_cast<QWidget*>(t.pnlClientLeft),
                       static_cast<QWidget*>(t.pnlClientLeft2), static_cast<QWidget*>(t.pnlExportacao),
                       static_cast<QWidget*>(t.pnlImportar)})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(t.pnlBtnImportar->isVisible());

    // The dialog: Qt's own, the single filter, starting in the ERP folder.
    EXPECT_TRUE(t.OpenDialogEscolherArquivo->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(t.OpenDialogEscolherArquivo->nameFilters(), QStringList{"Planilha IMendes (*.xlsx)"});

    // Highlighted, then cancelled: the file is taken.
    const fs::path planilha = Planilha();
    Escolher(planilha.string());
    EXPECT_EQ(t.OpenDialogEscolherArquivo->directory().absolutePath().toStdString(), a.Erp().string());
    EXPECT_EQ(TextoDoControle(t.lblNomeArquivo), planilha.string());
    EXPECT_TRUE(t.pnlBtnImportar->isVisible());
    EXPECT_FALSE(Mostrado(t.lblAtencao));
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());
}

// Only a file highlighted when the dialog closes is a choice; a folder, a
// path that is no file, or nothing leaves the earlier choice as it was.
TEST_F(TelaInicial, SoUmArquivoEEscolhidoPastaOuNadaMantemAEscolhaAnterior) {
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    const std::string anterior = Planilha("anterior.xlsx").string();
    const std::string nova = Planilha("nova.xlsx").string();
    const std::string pasta = a.Erp().string();
    const std::string ausente = (a.Pasta() / "ausente.xlsx").string();
    const struct {
        const char* Nome;
        bool ComAnterior;
        std::vector<std::string> Destacados;
        std::string Esperado;  // the path shown and taken; empty: none, "Importar" hidden
    } casos[] = {
        {"nada, sem escolha", false, {}, ""},
        {"pasta, sem escolha", false, {pasta}, ""},
        {"arquivo e depois pasta", false, {nova, pasta}, ""},
        {"caminho que não existe", false, {ausente}, ""},
        {"pasta e depois arquivo", false, {pasta, nova}, nova},
        {"nada, com escolha", true, {}, anterior},
        {"pasta, com escolha", true, {pasta}, anterior},
        {"outro arquivo, com escolha", true, {nova}, nova},
    };
    // In this order the cases without an earlier choice find none.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        if (c.ComAnterior) Escolher(anterior);
        Escolher(c.Destacados);
        EXPECT_EQ(t.FCaminhoArquivo(), c.Esperado);
        EXPECT_EQ(TextoDoControle(t.lblNomeArquivo), c.Esperado);
        EXPECT_EQ(Mostrado(t.pnlBtnImportar), !c.Esperado.empty());
    }
    EXPECT_TRUE(a.Mensagens.empty());
}

// The umask of an operator account that shares nothing by default.
struct TUmaskFechada {
    TUmaskFechada() : FAnterior(::umask(077)) {}
    ~TUmaskFechada() { ::umask(FAnterior); }
    mode_t FAnterior;
};

unsigned Modo(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

TEST_F(TelaInicial, ImportacaoComSucessoNoCaminhoDoClique) {
    TUmaskFechada umask;
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    const fs::path planilha = Planilha();
    Escolher(planilha.string());
    QTest::mouseClick(t.spdBtnImportar, Qt::LeftButton);

    // While it runs: one operation at a time, and a later choice does not
    // reach it. The sheet is counted for the question first; the choice is
    // used up when the import itself starts.
    EXPECT_TRUE(t.OperacaoEmAndamento());
    EXPECT_FALSE(t.spdBtnIniciarExportacao->isEnabled());
    EXPECT_FALSE(t.spdBtnSelecionar->isEnabled());
    EXPECT_FALSE(t.spdBtnImportar->isEnabled());
    EXPECT_TRUE(t.pnlProgresso->isVisible());
    ASSERT_NE(t.FViewFormLoading(), nullptr);
    EXPECT_TRUE(t.FViewFormLoading()->isVisible());
    const fs::path outra = a.Pasta() / "outra.xls";
    teste::GravarBytes(outra, "x");
    t.OpenDialogEscolherArquivoSelectionChange(QString::fromStdString(outra.string()));

    ASSERT_TRUE(Esperar());
    EXPECT_TRUE(a.Textos(TTipoMensagem::Informacao).empty()) << a.Textos(TTipoMensagem::Informacao).front();
    EXPECT_EQ(Produto(9101), "09012100|5.102|060|SP810001");
    EXPECT_EQ(Produto(9102), "22030000|5.102|060|SP810001");
    const auto backups = Arquivos("Backup_Produtos_");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_NE(teste::LerBytes(backups[0]).find("11111111"), std::string::npos);
    // Readable by the operators' group that shares the folder.
    EXPECT_EQ(Modo(backups[0]), 0640u);

    ASSERT_EQ(a.Mensagens.size(), 1u);
    const auto& dialogo = a.Mensagens[0];
    EXPECT_EQ(dialogo.Tipo, TTipoMensagem::Conclusao);
    EXPECT_EQ(dialogo.Legenda, "Importação");
    EXPECT_EQ(dialogo.Titulo, "Importação realizada com sucesso");
    // The elapsed time, then the counts (products written, products changed)
    // and the report beside the backup.
    const auto relatorios = Arquivos("Relatorio_Importacao_");
    ASSERT_EQ(relatorios.size(), 1u);
    std::smatch partes;
    ASSERT_TRUE(std::regex_match(dialogo.Texto, partes, kTempoELinha)) << dialogo.Texto;
    EXPECT_EQ(partes[2].str(),
              "Produtos gravados: 2; produtos alterados: 2; códigos não encontrados: 0; relatório em " +
                  relatorios[0].string());
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Importação realizada com sucesso");
    EXPECT_EQ(TextoDoControle(t.lblProgressoSubtitulo), partes[1].str());
    EXPECT_FALSE(t.FViewFormLoading()->isVisible());
    EXPECT_EQ(TextoDoControle(t.lblNomeArquivo), "");
    EXPECT_FALSE(t.pnlBtnImportar->isVisible());
    EXPECT_TRUE(t.spdBtnIniciarExportacao->isEnabled());
    EXPECT_TRUE(t.spdBtnSelecionar->isEnabled());
}

// After a failure the progress panel says which operation failed and why,
// in the words of the message box, instead of the step that was running.
TEST_F(TelaInicial, FalhaDizNoPainelOQueFalhou) {
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    const fs::path xls = a.Pasta() / "planilha.xls";
    teste::GravarBytes(xls, "x");
    Escolher(xls.string());
    QTest::mouseClick(t.spdBtnImportar, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    // A file that is no workbook fails before the backup, with what to do.
    EXPECT_TRUE(Arquivos("Backup_Produtos_").empty());
    const std::string mensagem = std::string("Tipo de arquivo não suportado\r\n") + TextoDicaSalvarXlsx;
    EXPECT_EQ(a.Textos(TTipoMensagem::Informacao), std::vector<std::string>{mensagem});
    EXPECT_TRUE(a.Textos(TTipoMensagem::Conclusao).empty());
    EXPECT_EQ(Produto(9101), kIntocado);
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Falha na importação");
    EXPECT_EQ(TextoDoControle(t.lblProgressoSubtitulo),
              std::string("Tipo de arquivo não suportado\n") + TextoDicaSalvarXlsx);
    EXPECT_FALSE(t.FViewFormLoading()->isVisible());
    EXPECT_TRUE(t.spdBtnIniciarExportacao->isEnabled());

    // An export whose folder cannot take the file.
    fs::rename(a.Erp() / "Varelo", a.Pasta() / "Varelo.antes");
    teste::GravarBytes(a.Erp() / "Varelo", "não é uma pasta");
    QTest::mouseClick(t.spdBtnIniciarExportacao, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    const auto mensagens = a.Textos(TTipoMensagem::Informacao);
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_NE(mensagens[1].find((a.Erp() / "Varelo").string()), std::string::npos) << mensagens[1];
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Falha na exportação");
    EXPECT_EQ(TextoDoControle(t.lblProgressoSubtitulo), mensagens[1]);
    EXPECT_FALSE(t.FViewFormLoading()->isVisible());
}

// The export keeps the sheet chosen before it: "Pré-visualizar" and
// "Importar" stay, disabled while it runs, as are "Exportar" and the restore;
// the panel speaks of the export alone from its start.
TEST_F(TelaInicial, ExportacaoMantemAPlanilhaEscolhidaEGravaOArquivo) {
    TUmaskFechada umask;
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    Escolher(Planilha().string());
    ASSERT_TRUE(t.pnlBtnImportar->isVisible());
    // The keyboard is on the next step.
    EXPECT_EQ(t.focusWidget(), t.spdBtnPrevisualizar);
    QTest::mouseClick(t.spdBtnIniciarExportacao, Qt::LeftButton);
    EXPECT_TRUE(t.pnlBtnImportar->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(t.spdBtnImportar), static_cast<QWidget*>(t.spdBtnPrevisualizar),
                       static_cast<QWidget*>(t.spdBtnIniciarExportacao), static_cast<QWidget*>(t.spdBtnSelecionar)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(t.SMRestaurarBackup->isEnabled());
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Exportação em andamento");
    // The window's X meanwhile: the notice is on the overlay, which goes
    // with the operation, not in a box that would outlive it.
    EXPECT_FALSE(t.close());
    EXPECT_TRUE(t.isVisible());
    ASSERT_TRUE(t.FViewFormLoading());
    EXPECT_TRUE(Mostrado(t.FViewFormLoading()->lblCancelamento));
    EXPECT_EQ(t.FViewFormLoading()->lblCancelamento->text().toStdString(),
              "Aguarde o término da operação em andamento antes de fechar o programa.");
    EXPECT_TRUE(a.Textos(TTipoMensagem::Informacao).empty());
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 1u)
        << ::testing::PrintToString(a.Textos(TTipoMensagem::Informacao));
    EXPECT_EQ(a.Mensagens.back().Legenda, "Exportação");
    EXPECT_EQ(a.Mensagens.back().Titulo, "Registros exportados com sucesso");
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Registros exportados com sucesso");
    const auto exportados = Arquivos("Exportacao_Produtos_");
    ASSERT_EQ(exportados.size(), 1u);
    // How many products the file holds (its lines after the header) and where
    // it went, which the operator sends to GT++: in the dialog and on the
    // panel, under the time.
    const std::string bytes = teste::LerBytes(exportados[0]);
    const auto produtos = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) - 1;
    EXPECT_GT(produtos, 0u);
    const std::string onde =
        "Produtos exportados: " + std::to_string(produtos) + "; arquivo gravado em " + exportados[0].string();
    std::smatch partes;
    ASSERT_TRUE(std::regex_match(a.Mensagens.back().Texto, partes, kTempoELinha)) << a.Mensagens.back().Texto;
    EXPECT_EQ(partes[2].str(), onde);
    EXPECT_EQ(TextoDoControle(t.lblProgressoSubtitulo), partes[1].str() + "\n" + onde);
    EXPECT_NE(bytes.find("TESTE JANELA"), std::string::npos);
    EXPECT_EQ(Modo(exportados[0]), 0640u);
    // The chosen sheet stays chosen, its buttons enabled again.
    EXPECT_EQ(TextoDoControle(t.lblNomeArquivo), (a.Pasta() / "imendes.xlsx").string());
    EXPECT_TRUE(t.pnlBtnImportar->isVisible());
    EXPECT_TRUE(t.spdBtnImportar->isEnabled());
    EXPECT_TRUE(t.SMRestaurarBackup->isEnabled());
    EXPECT_EQ(t.focusWidget(), t.spdBtnIniciarExportacao);
    EXPECT_FALSE(t.FViewFormLoading()->isVisible());
}

TEST_F(TelaInicial, LogoDoCnpjSoComDigitosELojaForaDaLista) {
    auto& t = a.TelaInicial();
    EXPECT_FALSE(Mostrado(t.pnlTituloLogo));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QString::fromStdString((a.Erp() / "logo12345678000514.jpg").string()), "JPG"));
    t.hide();
    t.show();
    EXPECT_TRUE(Mostrado(t.pnlTituloLogo));

    UsuarioLogado->SetLojaSelecionada(-1);
    t.hide();
    t.show();
    const auto erros = a.Textos(TTipoMensagem::Erro);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].rfind("Componente: ViewFormTelaInicial\rMensagem:  EArgumentOutOfRangeException\r", 0), 0u)
        << erros[0];
}

// WCAG's contrast ratio of two colours.
double Contraste(const QColor& a, const QColor& b) {
    auto luminancia = [](const QColor& c) {
        auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a menu item's text on its background as drawn: the
// commonest colour of the item's rectangle is the background, the pixel that
// stands out most from it is the text.
double ContrasteDoItem(QWidget& w, const QRect& item) {
    const QImage imagem = w.grab(item).toImage();
    std::map<QRgb, int> cores;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) ++cores[imagem.pixel(x, y) | 0xFF000000u];
    if (cores.empty()) return 0;
    const QColor fundo(
        std::max_element(cores.begin(), cores.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    double maior = 1;
    for (const auto& [cor, n] : cores) maior = std::max(maior, Contraste(fundo, QColor(cor)));
    return maior;
}

TEST_F(TelaInicial, MenuLegivelSobreOCinzaDaJanela) {
    auto& t = a.TelaInicial();
    QMenuBar& barra = *t.menuBar();
    QMenu& menu = *t.MMIntegracoes;
    // The window keeps its colours: dark grey behind, the panels' colour.
    EXPECT_EQ(t.palette().color(QPalette::Window), QColor(56, 56, 56));
    const QRect integracoes = barra.actionGeometry(menu.menuAction());
    ASSERT_FALSE(integracoes.isEmpty());
    EXPECT_GE(ContrasteDoItem(barra, integracoes), 4.5) << "barra de menus";

    barra.setActiveAction(menu.menuAction());  // highlighted, its menu open
    ASSERT_TRUE(teste::EsperarAte([&] { return menu.isVisible(); }));
    EXPECT_GE(ContrasteDoItem(barra, integracoes), 4.5) << "item realçado da barra";
    const QRect imendes = menu.actionGeometry(t.SMIMendes);
    EXPECT_GE(ContrasteDoItem(menu, imendes), 4.5) << "menu";
    menu.setActiveAction(t.SMIMendes);
    EXPECT_GE(ContrasteDoItem(menu, imendes), 4.5) << "item realçado do menu";
    menu.hide();
}

// One overlay for the whole session, animated only while shown.
TEST_F(TelaInicial, UmaSoSobreposicaoAnimadaSoQuandoVisivel) {
    auto& t = a.TelaInicial();
    EXPECT_FALSE(a.Loading().isVisible());
    EXPECT_FALSE(a.Loading().AnimacaoRodando());
    t.SMIMendes->trigger();
    TViewFormLoading* primeira = nullptr;
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        QTest::mouseClick(t.spdBtnIniciarExportacao, Qt::LeftButton);
        ASSERT_NE(t.FViewFormLoading(), nullptr);
        if (!primeira) primeira = t.FViewFormLoading();
        EXPECT_EQ(t.FViewFormLoading(), primeira);
        EXPECT_TRUE(t.FViewFormLoading()->isVisible());
        EXPECT_TRUE(t.FViewFormLoading()->AnimacaoRodando());
        ASSERT_TRUE(Esperar());
        EXPECT_FALSE(t.FViewFormLoading()->isVisible());
        EXPECT_FALSE(t.FViewFormLoading()->AnimacaoRodando());
        EXPECT_TRUE(t.FViewFormLoading()->AnimacaoCarregada());
    }
    EXPECT_EQ(t.findChildren<TViewFormLoading*>().size(), 1);
    EXPECT_FALSE(a.Loading().AnimacaoRodando());
    EXPECT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 3u);
}

// Fixed border, not resizable, maximised: the work area of its screen.
TEST_F(TelaInicial, MaximizadaSemRedimensionar) {
    auto& t = a.TelaInicial();
    EXPECT_TRUE(t.windowState() & Qt::WindowMaximized);
    const Qt::WindowFlags f = t.windowFlags();
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    ASSERT_NE(t.screen(), nullptr);
    const QRect area = t.screen()->availableGeometry();
    EXPECT_EQ(t.minimumSize(), t.maximumSize());
    EXPECT_EQ(t.frameGeometry().size(), area.size());
    const QSize antes = t.size();
    t.resize(antes / 2);
    EXPECT_EQ(t.size(), antes);
}

// The flows of the preview, the restore and the cancel, on both servers.
class TelaInicialNosServidores : public TelaInicial, public ::testing::WithParamInterface<teste::TServidor> {
protected:
    teste::TServidor Servidor() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Servidores, TelaInicialNosServidores, teste::Servidores(), teste::NomeServidor);

// The import, then the server ends the module's session (as a restart
// overnight does to every open connection), then another import from the
// same window: the second one reconnects before it starts and succeeds,
// without restarting the program.
TEST_P(TelaInicialNosServidores, SegundaImportacaoDepoisDeASessaoCair) {
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        if (vez == 2) {
            const bool firebird = GetParam() == teste::TServidor::Firebird;
            auto id = DAOOrbelConexao->FDConnection1().Consultar(
                firebird ? "select current_connection as id from rdb$database" : "select connection_id() as id");
            ASSERT_TRUE(id->Proximo());
            const int64_t sessao = id->Valor(size_t{0}).AsLargeInt();
            id.reset();
            if (firebird)
                direta->Executar("delete from mon$attachments where mon$attachment_id = :s", {{"s", sessao}});
            else
                direta->Executar("kill " + std::to_string(sessao));
            direta->Executar("update produtos set cbenef = 'ANTIGO' where codigo in (9101, 9102)");
        }
        Escolher(Planilha("imendes" + std::to_string(vez) + ".xlsx").string());
        QTest::mouseClick(t.spdBtnImportar, Qt::LeftButton);
        ASSERT_TRUE(Esperar());
        ASSERT_EQ(a.Mensagens.size(), static_cast<size_t>(vez));
        EXPECT_EQ(a.Mensagens.back().Tipo, TTipoMensagem::Conclusao) << a.Mensagens.back().Texto;
        EXPECT_EQ(a.Mensagens.back().Titulo, "Importação realizada com sucesso") << a.Mensagens.back().Texto;
        EXPECT_EQ(Produto(9101), "09012100|5.102|060|SP810001");
    }
}

// A row of the preview dialog's table, as shown.
std::vector<std::string> LinhaDaTabela(const QTableView& t, int linha) {
    std::vector<std::string> r;
    for (int c = 0; c < t.model()->columnCount(); ++c)
        r.push_back(t.model()->index(linha, c).data().toString().toStdString());
    return r;
}

bool TemLinha(const QTableView& t, const std::vector<std::string>& esperada) {
    for (int l = 0; l < t.model()->rowCount(); ++l)
        if (LinhaDaTabela(t, l) == esperada) return true;
    return false;
}

// "Pré-visualizar" writes nothing but its own file and ends in the dialog;
// "Fechar" leaves the choice as it was, and the dialog's "Importar" imports
// the same sheet as the panel's button would, the backup first.
TEST_P(TelaInicialNosServidores, PreviaEDepoisImportacaoPeloDialogo) {
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    const fs::path planilha = a.Pasta() / "previa.xlsx";
    teste::GravarPlanilhaTextos(
        planilha, {teste::TitulosIMendes(), teste::LinhaIMendes("9101", "", "0901.21.00", "5102", "60", "18", "20"),
                   teste::LinhaIMendes("9102", "P", "2203.00.00", "5102", "60", "18", "20"),
                   teste::LinhaIMendes("9199", "", "2203.00.00", "5102", "60", "18", "20")});
    Escolher(planilha.string());
    ASSERT_TRUE(t.spdBtnPrevisualizar->isVisible());

    for (const bool importar : {false, true}) {
        SCOPED_TRACE(importar ? "Importar" : "Fechar");
        a.Mensagens.clear();
        QTest::mouseClick(t.spdBtnPrevisualizar, Qt::LeftButton);
        // Under the overlay, with its progress and "Cancelar"; one operation at a time.
        EXPECT_TRUE(t.OperacaoEmAndamento());
        EXPECT_FALSE(t.spdBtnImportar->isEnabled());
        EXPECT_FALSE(t.spdBtnPrevisualizar->isEnabled());
        ASSERT_NE(t.FViewFormLoading(), nullptr);
        EXPECT_TRUE(t.FViewFormLoading()->isVisible());
        EXPECT_TRUE(t.FViewFormLoading()->btnCancelar->isVisible());
        ASSERT_TRUE(Esperar());
        EXPECT_TRUE(a.Mensagens.empty()) << a.Mensagens.front().Texto;
        EXPECT_FALSE(t.FViewFormLoading()->isVisible());
        EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), TextoPreviaConcluida);

        // Nothing written: the table and no backup; only the preview's file.
        EXPECT_EQ(Produto(9101), kIntocado);
        EXPECT_TRUE(Arquivos("Backup_Produtos_").empty());
        const auto previas = Arquivos("Previa_Importacao_");
        ASSERT_EQ(previas.size(), importar ? 2u : 1u);

        TViewFormPrevia* d = t.FViewFormPrevia();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        const std::string resumo = d->lblResumo->text().toStdString();
        for (const char* linha :
             {"Linhas lidas: 3\n", "Linhas ignoradas (status P): 1\n", "Produtos que serão alterados: 1\n",
              "Códigos não encontrados nos produtos: 1 — 9199"})
            EXPECT_NE(resumo.find(linha), std::string::npos) << linha << " em " << resumo;
        const std::string mostrado = d->lblArquivoPrevia->text().toStdString();
        EXPECT_TRUE(std::any_of(previas.begin(), previas.end(), [&](const fs::path& p) {
            return mostrado == "Prévia gravada em " + p.string();
        })) << mostrado;
        EXPECT_TRUE(TemLinha(*d->tblAlteracoes, {"9101", "TESTE JANELA", "NCM", "11111111", "09012100"}));
        EXPECT_TRUE(TemLinha(*d->tblAlteracoes, {"9101", "TESTE JANELA", "Cód.Benefício", "ANTIGO", "SP810001"}));
        // The choice stays while the dialog is open.
        EXPECT_EQ(t.FCaminhoArquivo(), planilha.string());

        QTest::mouseClick(importar ? d->btnImportar : d->btnFechar, Qt::LeftButton);
        ASSERT_TRUE(Esperar());
        ASSERT_TRUE(teste::EsperarAte([&] { return t.FViewFormPrevia() == nullptr; }));
        if (!importar) {
            EXPECT_TRUE(a.Mensagens.empty());
            EXPECT_EQ(Produto(9101), kIntocado);
            EXPECT_EQ(t.FCaminhoArquivo(), planilha.string());
            EXPECT_TRUE(t.pnlBtnImportar->isVisible());
            EXPECT_TRUE(t.spdBtnPrevisualizar->isEnabled());
        }
    }
    // The import of the same sheet: backup, update, completion with its report.
    EXPECT_EQ(Produto(9101), "09012100|5.102|060|SP810001");
    EXPECT_EQ(Produto(9102), kIntocado);
    EXPECT_EQ(Arquivos("Backup_Produtos_").size(), 1u);
    ASSERT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 1u)
        << ::testing::PrintToString(a.Textos(TTipoMensagem::Informacao));
    const auto relatorios = Arquivos("Relatorio_Importacao_");
    ASSERT_EQ(relatorios.size(), 1u);
    std::smatch partes;
    const std::string texto = a.Textos(TTipoMensagem::Conclusao)[0];
    ASSERT_TRUE(std::regex_match(texto, partes, kTempoELinha)) << texto;
    // Products of the table only (9102 is skipped, 9199 is missing), and the
    // warning of a sheet half of whose codes are missing.
    EXPECT_EQ(partes[2].str(),
              "Produtos gravados: 1; produtos alterados: 1; códigos não encontrados: 1; relatório em " +
                  relatorios[0].string() + "\r\n" +
                  "Atenção: 1 dos 2 códigos da planilha não existe neste banco de dados. O arquivo parece ter sido "
                  "feito para outra loja ou outro banco de dados: confira se é o arquivo certo.");
    // Used up, as after the panel's "Importar".
    EXPECT_EQ(t.FCaminhoArquivo(), "");
    EXPECT_FALSE(t.pnlBtnImportar->isVisible());
}

// Integrações > IMendes > "Restaurar backup...": a file of the backup folder,
// its preview, the confirmation (declined, then accepted), the restore.
TEST_P(TelaInicialNosServidores, RestauracaoComConfirmacao) {
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    EXPECT_EQ(t.SMRestaurarBackup->text().toStdString(), "&Restaurar backup...");
    EXPECT_EQ(t.MMIMendes->actions().contains(t.SMRestaurarBackup), true);
    // A backup of the values as they are, taken by an import.
    Escolher(Planilha().string());
    QTest::mouseClick(t.spdBtnImportar, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    const auto backups = Arquivos("Backup_Produtos_");
    ASSERT_EQ(backups.size(), 1u);
    const std::string backup = backups[0].string();
    // The restore reads this test's rows only: the other products of the
    // shared table depend on what ran before.
    {
        const std::string todas = teste::LerBytes(backup);
        std::string minhas;
        for (size_t i = 0, fim; i < todas.size(); i = fim + 2) {
            fim = todas.find("\r\n", i);
            if (fim == std::string::npos) fim = todas.size();
            const std::string linha = todas.substr(i, fim - i);
            if (i == 0 || linha.rfind("9101;", 0) == 0 || linha.rfind("9102;", 0) == 0) minhas += linha + "\r\n";
        }
        teste::GravarBytes(backup, minhas);
    }
    const std::string importado = "09012100|5.102|060|SP810001";
    ASSERT_EQ(Produto(9101), importado);
    a.Mensagens.clear();

    // The dialog: the backup folder, the backups' filter; answered here.
    bool confirmar = false;
    // What the progress panel reads while the question is open.
    std::string tituloNaPergunta;
    DefinirGanchoResposta([&](const TMensagemExibida&) {
        tituloNaPergunta = a.TelaInicial().lblProgressoTitulo->text().toStdString();
        return confirmar;
    });
    std::string escolha;
    bool aceitar = true;
    TViewFormTelaInicial::GanchoDialogoArquivo = [&](QFileDialog& d) {
        EXPECT_EQ(d.directory().absolutePath().toStdString() + "/", (a.Erp() / "Varelo").string() + "/");
        EXPECT_EQ(d.nameFilters(), QStringList{"Backup de produtos (Backup_Produtos_*.csv)"});
        emit d.currentChanged(QString::fromStdString(escolha));
        d.setResult(aceitar ? QDialog::Accepted : QDialog::Rejected);
    };
    auto restaurar = [&] {
        a.Mensagens.clear();
        t.SMRestaurarBackup->trigger();
        return Esperar();
    };

    // Cancelled in the file dialog: nothing happens.
    escolha = backup;
    aceitar = false;
    ASSERT_TRUE(restaurar());
    EXPECT_TRUE(a.Mensagens.empty());
    aceitar = true;

    // A file that is no backup: the engine's own message, nothing written.
    const fs::path falso = a.Erp() / "Varelo" / "Backup_Produtos_010126_000000.csv";
    teste::GravarBytes(falso, "codigo;descricao\r\n1;x\r\n");
    escolha = falso.string();
    ASSERT_TRUE(restaurar());
    ASSERT_EQ(a.Textos(TTipoMensagem::Informacao).size(), 1u);
    EXPECT_TRUE(a.Textos(TTipoMensagem::Confirmacao).empty());
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Falha na restauração");
    EXPECT_EQ(Produto(9101), importado);
    fs::remove(falso);

    // Declined: the confirmation names the file, its date and the counts;
    // a product gone from this database is pointed out. Meanwhile the panel
    // speaks of this restore alone, never of the failure before it.
    direta->Executar("delete from produtos where codigo = 9102");
    escolha = backup;
    ASSERT_TRUE(restaurar());
    EXPECT_EQ(tituloNaPergunta, "Restauração aguardando confirmação");
    ASSERT_EQ(a.Mensagens.size(), 1u) << a.Mensagens.front().Texto;
    const TMensagemExibida pergunta = a.Mensagens[0];
    EXPECT_EQ(pergunta.Tipo, TTipoMensagem::Confirmacao);
    EXPECT_EQ(pergunta.Legenda, "Restauração");
    EXPECT_EQ(pergunta.Titulo, "Restaurar o backup?");
    for (const std::string& parte :
         {"Arquivo: " + backup + "\r\n", "Data do backup: " + DataDoBackup(backup) + "\r\n",
          std::string("Produtos que serão gravados: 1\r\nProdutos que serão alterados: 1\r\n"),
          std::string("Códigos do backup que não existem neste banco: 1"),
          std::string("Atenção: 1 código deste backup não existe neste banco de dados. Um backup de outro banco de "
                      "dados é suspeito")})
        EXPECT_NE(pergunta.Texto.find(parte), std::string::npos) << parte << " em " << pergunta.Texto;
    EXPECT_EQ(Produto(9101), importado);
    EXPECT_EQ(Arquivos("Backup_Produtos_").size(), 1u);
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Restauração não realizada");

    // Accepted: a fresh backup, the old values back, the completion with its report.
    confirmar = true;
    ASSERT_TRUE(restaurar());
    EXPECT_EQ(Produto(9101), kIntocado);
    EXPECT_EQ(Arquivos("Backup_Produtos_").size(), 2u);
    const auto conclusoes = a.Textos(TTipoMensagem::Conclusao);
    ASSERT_EQ(conclusoes.size(), 1u) << ::testing::PrintToString(a.Textos(TTipoMensagem::Informacao));
    EXPECT_EQ(a.Mensagens.back().Legenda, "Restauração");
    EXPECT_EQ(a.Mensagens.back().Titulo, TextoRestauracaoConcluida);
    std::smatch partes;
    ASSERT_TRUE(std::regex_match(conclusoes[0], partes, kTempoELinha)) << conclusoes[0];
    EXPECT_EQ(partes[2].str().rfind("Produtos gravados: 1; produtos alterados: 1; códigos não encontrados: 1; "
                                    "relatório em ",
                                    0),
              0u)
        << partes[2].str();
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), TextoRestauracaoConcluida);

    // Once more: nothing left to change, so no question and no restore.
    ASSERT_TRUE(restaurar());
    EXPECT_TRUE(a.Textos(TTipoMensagem::Confirmacao).empty());
    const auto avisos = a.Textos(TTipoMensagem::Informacao);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].rfind("Este backup não altera nenhum produto deste banco de dados; nada foi restaurado.", 0),
              0u)
        << avisos[0];
    // It says what is so, not what a restore would write.
    EXPECT_EQ(avisos[0].find("serão gravados"), std::string::npos) << avisos[0];
    EXPECT_NE(avisos[0].find("Produtos do backup já iguais neste banco: 1\r\n"), std::string::npos) << avisos[0];
    EXPECT_EQ(Arquivos("Backup_Produtos_").size(), 2u);
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Restauração não realizada");
    DefinirGanchoResposta({});
}

// The date a backup names, or the file's own time when the name has none.
TEST(DataDoBackup, DoNomeOuDoArquivo) {
    DefinirFormatSettings(TFormatSettings::Brasileiro());
    teste::PastaTemporaria pasta;
    const fs::path renomeado = pasta / "copia.csv";
    teste::GravarBytes(renomeado, "x");
    const QDateTime quando(QDate(2025, 3, 4), QTime(5, 6, 7));
    {
        QFile f(QString::fromStdString(renomeado.string()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    const struct {
        std::string Arquivo;
        std::string Esperado;
    } casos[] = {
        {"/erp/Varelo/Backup_Produtos_161226_104012.csv", "16/12/2026 10:40:12"},
        {"/erp/Varelo/Backup_Produtos_010125_000001_2.csv", "01/01/2025 00:00:01"},
        {renomeado.string(), "04/03/2025 05:06:07"},
        // Not a date: the file's time (this one has none).
        {"/erp/Varelo/Backup_Produtos_311326_250000.csv", "desconhecida"},
    };
    for (const auto& c : casos) EXPECT_EQ(DataDoBackup(c.Arquivo), c.Esperado) << c.Arquivo;
}

// "Cancelar" on the overlay: before the commit nothing changes and the
// operator reads the cancel's message in a plain box; once the commit has
// started the overlay says that it can no longer be cancelled.
TEST_P(TelaInicialNosServidores, CancelarAntesDaGravacaoEDepoisDela) {
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    Escolher(Planilha().string());
    QTest::mouseClick(t.spdBtnImportar, Qt::LeftButton);
    // The worker waits for the window to show its first step: the request
    // comes before anything could be written.
    ASSERT_NE(t.FViewFormLoading(), nullptr);
    t.FViewFormLoading()->btnCancelar->click();
    EXPECT_EQ(t.FViewFormLoading()->lblCancelamento->text().toStdString(), TextoCancelamentoPedido);
    ASSERT_TRUE(Esperar());
    const auto informacoes = a.Textos(TTipoMensagem::Informacao);
    ASSERT_EQ(informacoes.size(), 1u);
    EXPECT_EQ(informacoes[0].rfind(TextoOperacaoCancelada, 0), 0u) << informacoes[0];
    EXPECT_TRUE(a.Textos(TTipoMensagem::Erro).empty());
    EXPECT_TRUE(a.Textos(TTipoMensagem::Conclusao).empty());
    EXPECT_EQ(Produto(9101), kIntocado);
    EXPECT_EQ(t.lblProgressoTitulo->text().toStdString(), "Operação cancelada");
    EXPECT_FALSE(t.FViewFormLoading()->isVisible());

    // While the completion shows the work is done: the overlay is gone and
    // offers no Cancelar; a click that still reached it would change nothing.
    std::string aviso = "?";
    bool visivel = true;
    bool oferecia = true;
    DefinirGanchoMensagens([&](const TMensagemExibida& m) {
        a.Mensagens.push_back(m);
        if (m.Tipo != TTipoMensagem::Conclusao) return;
        visivel = t.FViewFormLoading()->isVisible();
        oferecia = t.FViewFormLoading()->Presenter().OfereceCancelar();
        t.FViewFormLoading()->btnCancelar->click();
        aviso = t.FViewFormLoading()->lblCancelamento->text().toStdString();
    });
    Escolher(Planilha().string());
    QTest::mouseClick(t.spdBtnImportar, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    EXPECT_FALSE(visivel);
    EXPECT_FALSE(oferecia);
    EXPECT_EQ(aviso, "");
    EXPECT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 1u);
    EXPECT_EQ(Produto(9101), "09012100|5.102|060|SP810001");
}

class TelaInicialSemAnimacao : public TelaInicial {
protected:
    TelaInicialSemAnimacao() : TelaInicial(false) {}
};

TEST_F(TelaInicialSemAnimacao, FalhaDaAnimacaoVaiAoErroEOTrabalhoSegue) {
    const std::string esperado = "Componente: ViewFormLoading\rMensagem:  EInOutError\r";
    // The overlay of the start-up already reported it.
    ASSERT_EQ(a.Textos(TTipoMensagem::Erro).size(), 1u);
    auto& t = a.TelaInicial();
    t.SMIMendes->trigger();
    QTest::mouseClick(t.spdBtnIniciarExportacao, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    const auto erros = a.Textos(TTipoMensagem::Erro);
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_EQ(erros[1].rfind(esperado, 0), 0u) << erros[1];
    EXPECT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 1u);
    EXPECT_EQ(Arquivos("Exportacao_Produtos_").size(), 1u);
    // The same overlay serves the next operation: no new report.
    QTest::mouseClick(t.spdBtnIniciarExportacao, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(a.Textos(TTipoMensagem::Erro).size(), 2u);
    EXPECT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 2u);
}

}  // namespace
}  // namespace varelo
