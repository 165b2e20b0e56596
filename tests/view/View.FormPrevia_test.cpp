// The preview dialog over a comparison made here: its counts, its table,
// the sort by a click on a header, the filter by column, and the keyboard.
#include "AmbienteJanelas.h"
#include "presenter/Presenter.Mensagens.h"
#include "view/qt/View.FormPrevia.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace varelo {
namespace {

size_t Indice(const char* coluna) {
    for (size_t i = 0; i < kColunasFiscais; ++i)
        if (std::string(ColunasFiscais()[i]) == coluna) return i;
    ADD_FAILURE() << "coluna desconhecida " << coluna;
    return 0;
}

TValorAlterado Valor(const char* coluna, const char* atual, const char* novo) {
    return {static_cast<uint8_t>(Indice(coluna)), atual, novo};
}

// Three products: codes and descriptions sort in different orders, and the
// "cfop" column changes in two of them.
std::shared_ptr<const TComparacao> Comparacao() {
    auto c = std::make_shared<TComparacao>();
    c->LinhasLidas = 1234;
    c->LinhasIgnoradas = 2;
    c->ProdutosAlterados = 3;
    c->ProdutosIguais = 1229;
    c->CodigosRepetidos = {{15, {3, 9}}, {40, {4, 5, 12}}};
    c->CodigosNaoEncontrados = {7, 8};
    c->Alteracoes = {
        {15, "ÓLEO DE SOJA", {Valor("codigoncm", "11111111", "15079011"), Valor("cfop", "5.102", "5.405")}},
        {40, "ARROZ \"TIPO 1\"", {Valor("cest", "", "1700100")}},
        {300, "BISCOITO", {Valor("cfop", "5.101", "5.102"), Valor("icms_saida", "18", "20,5")}},
    };
    c->AlteracoesPorColuna[Indice("codigoncm")] = 1;
    c->AlteracoesPorColuna[Indice("cfop")] = 2;
    c->AlteracoesPorColuna[Indice("cest")] = 1;
    c->AlteracoesPorColuna[Indice("icms_saida")] = 1;
    return c;
}

std::vector<std::string> Linha(const QTableView& t, int linha) {
    std::vector<std::string> r;
    for (int c = 0; c < t.model()->columnCount(); ++c)
        r.push_back(t.model()->index(linha, c).data().toString().toStdString());
    return r;
}

std::vector<std::string> Coluna(const QTableView& t, int coluna) {
    std::vector<std::string> r;
    for (int l = 0; l < t.model()->rowCount(); ++l)
        r.push_back(t.model()->index(l, coluna).data().toString().toStdString());
    return r;
}

void ClicarCabecalho(QTableView& t, int coluna) {
    QHeaderView& h = *t.horizontalHeader();
    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, QPoint(h.sectionViewportPosition(coluna) + 8, h.height() / 2));
}

class Previa : public ::testing::Test {
protected:
    void SetUp() override {
        teste::Aplicacao();
        DefinirFormatSettings(TFormatSettings::Brasileiro());
        d = std::make_unique<TViewFormPrevia>(nullptr, "/lojas/imendes.xlsx", "/erp/Varelo/Previa_Importacao_1.csv",
                                              Comparacao());
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    }
    std::unique_ptr<TViewFormPrevia> d;
};

TEST_F(Previa, ContagensArquivoETabelaDasAlteracoes) {
    EXPECT_EQ(d->lblResumo->text().toStdString(),
              "Linhas lidas: 1.234\n"
              "Linhas ignoradas (status P): 2\n"
              "Produtos que serão alterados: 3\n"
              "Produtos já iguais: 1.229\n"
              "Códigos repetidos na planilha: 2 (vale a última linha) — 15 nas linhas 3 e 9, 40 nas linhas 4, 5 e 12\n"
              "Códigos não encontrados nos produtos: 2 — 7, 8");
    EXPECT_EQ(d->lblArquivoPrevia->text().toStdString(), "Prévia gravada em /erp/Varelo/Previa_Importacao_1.csv");
    const QTableView& t = *d->tblAlteracoes;
    ASSERT_EQ(t.model()->columnCount(), 5);
    std::vector<std::string> cabecalho;
    for (int c = 0; c < 5; ++c) cabecalho.push_back(t.model()->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(cabecalho, (std::vector<std::string>{"Código", "Descrição", "Coluna", "Valor atual", "Novo valor"}));
    // One row per changed value, by code and then in column order; the
    // columns by the operator's names. A repeated code follows its changes,
    // with its lines.
    ASSERT_EQ(t.model()->rowCount(), 7);
    EXPECT_EQ(Linha(t, 0), (std::vector<std::string>{"15", "ÓLEO DE SOJA", "NCM", "11111111", "15079011"}));
    EXPECT_EQ(Linha(t, 1), (std::vector<std::string>{"15", "ÓLEO DE SOJA", "CFOP Venda", "5.102", "5.405"}));
    EXPECT_EQ(Linha(t, 2),
              (std::vector<std::string>{"15", "ÓLEO DE SOJA", TextoCodigoRepetido, "linhas 3 e 9", "vale a linha 9"}));
    EXPECT_EQ(Linha(t, 3), (std::vector<std::string>{"40", "ARROZ \"TIPO 1\"", "CEST", "", "1700100"}));
    EXPECT_EQ(Linha(t, 4), (std::vector<std::string>{"40", "ARROZ \"TIPO 1\"", TextoCodigoRepetido, "linhas 4, 5 e 12",
                                                     "vale a linha 12"}));
    EXPECT_EQ(Linha(t, 6), (std::vector<std::string>{"300", "BISCOITO", "% ICMS PDV", "18", "20,5"}));
    EXPECT_EQ(d->windowTitle().toStdString(), "Pré-visualização da importação");
    EXPECT_EQ(d->Arquivo(), "/lojas/imendes.xlsx");
}

TEST_F(Previa, OrdenaPeloCabecalhoEFiltraPorColuna) {
    QTableView& t = *d->tblAlteracoes;
    ASSERT_TRUE(t.isSortingEnabled());
    const struct {
        int Coluna;
        int Cliques;
        int Conferida;
        std::vector<std::string> Esperado;
    } casos[] = {
        // Codes as numbers: 300 after 40.
        {0, 1, 0, {"300", "300", "40", "40", "15", "15", "15"}},
        {0, 1, 0, {"15", "15", "15", "40", "40", "300", "300"}},
        {1,
         1,
         1,
         {"ARROZ \"TIPO 1\"", "ARROZ \"TIPO 1\"", "BISCOITO", "BISCOITO", "ÓLEO DE SOJA", "ÓLEO DE SOJA",
          "ÓLEO DE SOJA"}},
        // Values of a numeric column by value, before the codes, which sort
        // as the texts they are; the repeated codes after them.
        {4, 1, 4, {"20,5", "15079011", "1700100", "5.102", "5.405", "vale a linha 9", "vale a linha 12"}},
        // Columns in the update's order, the repeated codes last.
        {2, 1, 2, {"NCM", "CEST", "CFOP Venda", "CFOP Venda", "% ICMS PDV", TextoCodigoRepetido, TextoCodigoRepetido}},
    };
    // The first click on a new header sorts ascending, a second descending;
    // the table starts sorted ascending by code.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Coluna);
        for (int i = 0; i < c.Cliques; ++i) ClicarCabecalho(t, c.Coluna);
        EXPECT_EQ(Coluna(t, c.Conferida), c.Esperado);
    }

    // The filter: "Todas as colunas" then the 23 columns by name, each with
    // its count of changes.
    QComboBox& filtro = *d->cbxColuna;
    ASSERT_EQ(filtro.count(), 1 + static_cast<int>(kColunasFiscais));
    EXPECT_EQ(filtro.itemText(0).toStdString(), "Todas as colunas");
    EXPECT_EQ(filtro.itemText(1).toStdString(), "NCM (1)");
    const struct {
        const char* Opcao;
        const char* Rotulo;
        std::vector<std::string> Codigos;
    } filtros[] = {
        {"CFOP Venda (2)", "CFOP Venda", {"15", "300"}},
        {"CEST (1)", "CEST", {"40"}},
        {"Cód.Benefício (0)", "Cód.Benefício", {}},
        {"Todas as colunas", nullptr, {"15", "15", "15", "40", "40", "300", "300"}},
    };
    ClicarCabecalho(t, 0);  // by code, ascending
    for (const auto& f : filtros) {
        SCOPED_TRACE(f.Opcao);
        const int i = filtro.findText(QString::fromUtf8(f.Opcao));
        ASSERT_GE(i, 0);
        filtro.setCurrentIndex(i);
        EXPECT_EQ(Coluna(t, 0), f.Codigos);
        if (f.Rotulo) {
            for (const auto& nome : Coluna(t, 2)) EXPECT_EQ(nome, f.Rotulo);
        }
    }
    // The sort holds under a filter.
    filtro.setCurrentIndex(filtro.findText(QString::fromUtf8("CFOP Venda (2)")));
    ClicarCabecalho(t, 0);
    EXPECT_EQ(Coluna(t, 0), (std::vector<std::string>{"300", "15"}));
}

// Tab order filter → table → "Importar" → "Fechar"; Enter closes ("Fechar"
// is the default button: the import needs a click or Alt+I), as does Esc;
// Alt+I and Alt+F as the buttons' underlined letters say.
TEST_F(Previa, Teclado) {
    EXPECT_EQ(QApplication::focusWidget(), d->cbxColuna);
    const std::vector<QWidget*> ordem = {d->tblAlteracoes, d->btnImportar, d->btnFechar, d->cbxColuna};
    for (QWidget* proximo : ordem) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), proximo) << proximo->objectName().toStdString();
    }
    QTest::keyClick(d.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), d->cbxColuna);

    const struct {
        const char* Nome;
        QWidget* Alvo;
        Qt::Key Tecla;
        Qt::KeyboardModifiers Modificador;
        int Resultado;
    } casos[] = {
        {"Enter na tabela", d->tblAlteracoes, Qt::Key_Return, {}, QDialog::Rejected},
        {"Esc", d->tblAlteracoes, Qt::Key_Escape, {}, QDialog::Rejected},
        {"Alt+I", d->cbxColuna, Qt::Key_I, Qt::AltModifier, QDialog::Accepted},
        {"Alt+F", d->cbxColuna, Qt::Key_F, Qt::AltModifier, QDialog::Rejected},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        c.Alvo->setFocus();
        QSignalSpy fim(d.get(), &QDialog::finished);
        QTest::keyClick(c.Alvo, c.Tecla, c.Modificador);
        // A mnemonic presses its button as a click would, drawn pressed first.
        ASSERT_TRUE(teste::EsperarAte([&] { return fim.count() > 0; }));
        ASSERT_EQ(fim.count(), 1);
        EXPECT_EQ(fim.at(0).at(0).toInt(), c.Resultado);
        EXPECT_FALSE(d->isVisible());
    }
}

}  // namespace
}  // namespace varelo
