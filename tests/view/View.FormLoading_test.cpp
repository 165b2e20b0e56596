// The overlay's progress and "Cancelar": the latest report of the
// operation's thread reaches the labels, and a cancel gets its two answers.
#include "AmbienteJanelas.h"
#include "view/qt/View.FormLoading.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace varelo {
namespace {

class Sobreposicao : public ::testing::Test {
protected:
    void SetUp() override {
        FAmbiente = std::make_unique<teste::TAmbienteJanelas>(&FKelmo);
        FO = std::make_unique<TViewFormLoading>();
        ASSERT_TRUE(FO->AnimacaoCarregada());
    }
    void TearDown() override {
        FO.reset();
        EXPECT_TRUE(FAmbiente->Mensagens.empty());
        FAmbiente.reset();
    }
    std::string FKelmo = teste::TAmbienteJanelas::KelmoPadrao();
    std::unique_ptr<teste::TAmbienteJanelas> FAmbiente;
    std::unique_ptr<TViewFormLoading> FO;
};

// Many reports from another thread, which never waits for the window: the
// labels end on the last one.
TEST_F(Sobreposicao, ProgressoDeOutraThreadChegaAteOUltimo) {
    TViewFormLoading& o = *FO;
    auto cancelamento = std::make_shared<TCancelamento>();
    o.IniciarAcompanhamento(cancelamento);
    o.show();
    const TAoProgresso ao = o.AoProgresso();
    ASSERT_TRUE(ao);
    std::thread operacao([&] {
        for (size_t i = 1; i <= 20000; ++i)
            ao({i < 10000 ? "Lendo a planilha..." : "Gravando os produtos...", std::min<size_t>(i, 10000), 10000,
                i > 10000 ? i - 10000 : 0, 10000});
    });
    operacao.join();
    ASSERT_TRUE(teste::EsperarAte([&] {
        return o.lblContagem->text().toStdString() ==
               "Linhas lidas: 10.000 de 10.000\nProdutos gravados: 10.000 de 10.000";
    })) << o.lblContagem->text().toStdString();
    EXPECT_EQ(o.lblPasso->text().toStdString(), "Gravando os produtos...");
    EXPECT_TRUE(o.lblContagem->isVisible());
    EXPECT_TRUE(o.btnCancelar->isVisible());
    // A report of an earlier operation, queued late, shows nothing in the next.
    o.IniciarAcompanhamento(nullptr);
    ao({"Antiga", 1, 1, 1, 1});
    QTest::qWait(50);
    EXPECT_EQ(o.lblPasso->text().toStdString(), "");
    EXPECT_FALSE(o.btnCancelar->isVisible());
    o.EncerrarAcompanhamento();
    EXPECT_FALSE(o.pnlAcompanhamento->isVisible());
    EXPECT_FALSE(o.AoProgresso());
}

// Before the commit the request is taken; from the commit on it is refused
// and the overlay says that the writing can no longer be stopped. The
// button, Enter on it and Esc all ask.
TEST_F(Sobreposicao, CancelarAntesEDepoisDoInicioDaGravacao) {
    TViewFormLoading& o = *FO;
    const struct {
        const char* Nome;
        bool Commit;
        std::function<void(TViewFormLoading&)> Pedir;
        std::string Esperado;
        bool Pedido;
    } casos[] = {
        {"botão, antes", false, [](TViewFormLoading& w) { QTest::mouseClick(w.btnCancelar, Qt::LeftButton); },
         TextoCancelamentoPedido, true},
        {"Enter, antes", false, [](TViewFormLoading& w) { QTest::keyClick(w.btnCancelar, Qt::Key_Return); },
         TextoCancelamentoPedido, true},
        {"Esc, antes", false, [](TViewFormLoading& w) { QTest::keyClick(&w, Qt::Key_Escape); }, TextoCancelamentoPedido,
         true},
        {"botão, depois", true, [](TViewFormLoading& w) { QTest::mouseClick(w.btnCancelar, Qt::LeftButton); },
         TextoCancelamentoRecusado, false},
        {"Esc, depois", true, [](TViewFormLoading& w) { QTest::keyClick(&w, Qt::Key_Escape); },
         TextoCancelamentoRecusado, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        auto cancelamento = std::make_shared<TCancelamento>();
        if (c.Commit) cancelamento->IniciarCommit();
        o.IniciarAcompanhamento(cancelamento);
        o.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
        EXPECT_TRUE(o.btnCancelar->isEnabled());
        EXPECT_EQ(o.btnCancelar->text().toStdString(), "&Cancelar");
        EXPECT_TRUE(o.btnCancelar->focusPolicy() & Qt::TabFocus);
        c.Pedir(o);
        EXPECT_EQ(o.lblCancelamento->text().toStdString(), c.Esperado);
        EXPECT_TRUE(o.lblCancelamento->isVisible());
        EXPECT_EQ(cancelamento->Pedido(), c.Pedido);
        // Said once: the button is done.
        EXPECT_FALSE(o.btnCancelar->isEnabled());
        if (c.Pedido) {
            EXPECT_THROW(cancelamento->Verificar(), EOperacaoCancelada);
        } else {
            EXPECT_NO_THROW(cancelamento->Verificar());
        }
        o.hide();
    }
    // An export: the picture alone, nothing to cancel.
    o.EncerrarAcompanhamento();
    o.show();
    QTest::keyClick(&o, Qt::Key_Escape);
    EXPECT_FALSE(o.pnlAcompanhamento->isVisible());
    EXPECT_EQ(o.size(), QSize(200, 200));
}

}  // namespace
}  // namespace varelo
