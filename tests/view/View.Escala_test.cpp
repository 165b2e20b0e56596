// Every window, as the operator meets it through a day, shows all it holds
// on the screen it runs on: no text cut by its own box or by the panel
// around it, no window past the screen's work area. The offscreen platform
// is 800x600 at 100 %; CTest runs this suite again on 1366x768 at 150 % and
// 125 % and on 1024x600 at 100 % (tests/CMakeLists.txt), as the small
// screens and large scales of the shops.
#include "AmbienteJanelas.h"
#include "TestServers.h"
#include "XlsxEscritor.h"
#include "platform/db/Conexao.h"
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormLogin.h"
#include "view/qt/View.FormPrevia.h"
#include "view/qt/View.FormTelaInicial.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using teste::TAmbienteJanelas;

std::string Nome(const QWidget* w) {
    std::string nome = w->objectName().toStdString();
    if (nome.empty()) nome = w->metaObject()->className();
    if (auto* l = qobject_cast<const QLabel*>(w)) nome += " \"" + l->text().left(40).toStdString() + "\"";
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) nome += " \"" + b->text().toStdString() + "\"";
    return nome;
}

std::string Retangulo(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// What of the window `janela` is cut off: a text whose box is smaller than
// the text needs, a control that a panel around it cuts (a scrolling area's
// viewport excepted: what it hides, it scrolls to), a window past the
// screen's work area. Empty when everything shows whole.
std::vector<std::string> Cortes(QWidget* janela) {
    std::vector<std::string> cortes;
    // A loop of its own, as a box's: the layouts run even while a question
    // of the operation's end (a posted event) waits for its answer.
    QEventLoop laco;
    QTimer::singleShot(20, &laco, &QEventLoop::quit);
    laco.exec();
    // At a fractional scale each edge is rounded from the screen's pixels on
    // its own: one pixel either way is that rounding, not a window outside.
    const QRect area = janela->screen()->availableGeometry().adjusted(-1, -1, 1, 1);
    if (!area.contains(janela->frameGeometry()))
        cortes.push_back(Nome(janela) + ": a janela (" + Retangulo(janela->frameGeometry()) +
                         ") sai da área de trabalho (" + Retangulo(area) + ")");
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(janela) || w->width() <= 0) continue;
        const bool texto = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
        if (!texto) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
            if (l->wordWrap()) {
                const int precisa = l->heightForWidth(l->width());
                if (precisa > l->height())
                    cortes.push_back(Nome(l) + ": precisa de " + std::to_string(precisa) + " px de altura e tem " +
                                     std::to_string(l->height()));
            } else if (l->sizeHint().width() > l->width() || l->sizeHint().height() > l->height()) {
                cortes.push_back(Nome(l) + ": precisa de " + std::to_string(l->sizeHint().width()) + "x" +
                                 std::to_string(l->sizeHint().height()) + " e tem " + Retangulo(l->rect()));
            }
        } else {
            const QSize minimo = w->minimumSizeHint();
            if (minimo.width() > w->width() || minimo.height() > w->height())
                cortes.push_back(Nome(w) + ": precisa de " + std::to_string(minimo.width()) + "x" +
                                 std::to_string(minimo.height()) + " e tem " + Retangulo(w->rect()));
        }
        // Each panel around it, up to the window, must hold it whole.
        QRect r = w->rect();
        for (QWidget* filho = w; filho != janela && filho->parentWidget(); filho = filho->parentWidget()) {
            QWidget* pai = filho->parentWidget();
            r.translate(filho->pos());
            if (auto* rolagem = qobject_cast<QAbstractScrollArea*>(pai ? pai->parentWidget() : nullptr);
                rolagem && rolagem->viewport() == pai)
                break;
            if (!pai->rect().contains(r)) {
                cortes.push_back(Nome(w) + ": cortado por " + Nome(pai) + " (" + Retangulo(r) + " em " +
                                 Retangulo(pai->rect()) + ")");
                break;
            }
        }
    }
    return cortes;
}

class JanelasNaTela : public ::testing::Test {
protected:
    void SetUp() override {
        direta = teste::Conectar(teste::TServidor::MariaDB);
        ASSERT_TRUE(direta);
        Limpar();
        for (int codigo : {9201, 9202}) {
            direta->Executar(
                "insert into produtos (codigo, descricao, ativo, codigoncm, cfop, situacao_tributaria, cbenef) "
                "values (:c, 'TESTE ESCALA', 'False', '11111111', '5.102', '000', 'ANTIGO')",
                {{"c", codigo}});
        }
        DefinirGanchoResposta([this](const TMensagemExibida& m) { return Resposta ? Resposta(m) : false; });
    }
    void TearDown() override {
        DefinirGanchoResposta({});
        if (direta) Limpar();
    }
    void Limpar() { direta->Executar("delete from produtos where codigo in (9201, 9202)"); }
    bool Esperar() {
        return teste::EsperarAte([this] { return !a.TelaInicial().OperacaoEmAndamento(); });
    }
    // The file dialog closed on `arquivo`, confirmed.
    void NoDialogo(const fs::path& arquivo) {
        TViewFormTelaInicial::GanchoDialogoArquivo = [arquivo](QFileDialog& d) {
            emit d.currentChanged(QString::fromStdString(arquivo.string()));
            d.setResult(QDialog::Accepted);
        };
    }

    std::string kelmo = TAmbienteJanelas::KelmoPadrao();
    TAmbienteJanelas a{&kelmo};
    std::unique_ptr<db::TConexao> direta;
    std::function<bool(const TMensagemExibida&)> Resposta;
};

#define SEM_CORTES(janela, passo) EXPECT_EQ(Cortes(janela), std::vector<std::string>{}) << (passo)

// The day: the database choice, the login and its stores, the main window
// with its cards, a long sheet's name, the preview, and the result panel
// after an import, an export, a failure and during a restore's question.
TEST_F(JanelasNaTela, NadaCortadoNoDia) {
    SEM_CORTES(&a.Apontamento(), "escolha do banco de dados");
    a.Apontamento().lbApontamentos->setCurrentRow(0);
    QTest::mouseClick(a.Apontamento().btn_entrar, Qt::LeftButton);
    auto& l = a.Login();
    ASSERT_TRUE(l.isVisible());
    SEM_CORTES(&l, "login");
    l.edt_nome_usuario->setText("JOÃO");
    l.edt_senha->setText("Senh@2");
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    ASSERT_TRUE(a.EsperarValidacao());
    ASSERT_TRUE(l.pnl_loja->isVisible()) << ::testing::PrintToString(a.Textos(TTipoMensagem::Erro));
    SEM_CORTES(&l, "login com as lojas");
    // A store's line reads whole in the open list and in the tooltip,
    // however narrow the field is beside the others.
    l.cbx_lojas->showPopup();
    for (int i = 0; i < l.cbx_lojas->count(); ++i)
        EXPECT_LE(l.cbx_lojas->view()->fontMetrics().horizontalAdvance(l.cbx_lojas->itemText(i)),
                  l.cbx_lojas->view()->viewport()->width())
            << l.cbx_lojas->itemText(i).toStdString();
    l.cbx_lojas->hidePopup();
    EXPECT_EQ(l.cbx_lojas->toolTip(), l.cbx_lojas->currentText());
    l.cbx_lojas->setCurrentIndex(1);
    QTest::mouseClick(l.btn_entrar, Qt::LeftButton);
    auto& t = a.TelaInicial();
    ASSERT_TRUE(t.isVisible());
    SEM_CORTES(&t, "janela principal");
    t.SMIMendes->trigger();
    SEM_CORTES(&t, "cartões da importação e da exportação");

    // A sheet in a folder of a long name, as a shop's network share has it.
    const fs::path pasta = a.Pasta() / "Planilhas fiscais da loja de conveniência" / "Atualizações de dezembro";
    fs::create_directories(pasta);
    const fs::path planilha = pasta / "IMendes_atualizacao_tributaria_produtos_dezembro.xlsx";
    teste::GravarPlanilhaTextos(
        planilha, {teste::TitulosIMendes(), teste::LinhaIMendes("9201", "", "0901.21.00", "5102", "60", "18", "20"),
                   teste::LinhaIMendes("9202", "", "2203.00.00", "5102", "60", "18", "20")});
    NoDialogo(planilha);
    QTest::mouseClick(t.spdBtnSelecionar, Qt::LeftButton);
    ASSERT_TRUE(t.pnlBtnImportar->isVisible());
    SEM_CORTES(&t, "planilha escolhida");

    QTest::mouseClick(t.spdBtnPrevisualizar, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    ASSERT_TRUE(teste::EsperarAte([&] { return t.FViewFormPrevia() && t.FViewFormPrevia()->isVisible(); }));
    SEM_CORTES(t.FViewFormPrevia(), "pré-visualização");
    SEM_CORTES(&t, "painel da pré-visualização");
    t.FViewFormPrevia()->reject();
    ASSERT_TRUE(teste::EsperarAte([&] { return !t.FViewFormPrevia(); }));

    Resposta = [](const TMensagemExibida& m) { return m.Titulo == "Importar a planilha?"; };
    QTest::mouseClick(t.spdBtnImportar, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 1u)
        << ::testing::PrintToString(a.Textos(TTipoMensagem::Informacao));
    SEM_CORTES(&t, "painel da importação");

    QTest::mouseClick(t.spdBtnIniciarExportacao, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(a.Textos(TTipoMensagem::Conclusao).size(), 2u)
        << ::testing::PrintToString(a.Textos(TTipoMensagem::Informacao));
    SEM_CORTES(&t, "painel da exportação");

    const fs::path ruim = pasta / "planilha_salva_como_texto_pelo_programa_da_loja.xlsx";
    teste::GravarBytes(ruim, "codigo;descricao\r\n1;x\r\n");
    NoDialogo(ruim);
    QTest::mouseClick(t.spdBtnSelecionar, Qt::LeftButton);
    QTest::mouseClick(t.spdBtnPrevisualizar, Qt::LeftButton);
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(a.Textos(TTipoMensagem::Informacao).size(), 1u);
    SEM_CORTES(&t, "painel da falha");

    // The restore of the import's backup: what the window shows while its
    // question is open.
    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(a.Erp() / "Varelo"))
        if (e.path().filename().string().rfind("Backup_Produtos_", 0) == 0) backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1u);
    NoDialogo(backups[0]);
    bool perguntou = false;
    Resposta = [&](const TMensagemExibida& m) {
        perguntou = true;
        SEM_CORTES(&t, "painel durante a pergunta da restauração: " + m.Titulo);
        return false;
    };
    t.SMRestaurarBackup->trigger();
    ASSERT_TRUE(Esperar());
    EXPECT_TRUE(perguntou);
    SEM_CORTES(&t, "painel da restauração recusada");
}

}  // namespace
}  // namespace varelo
