/*
 * Tests the loading overlay's presenter. A fixture builds it on a test view and a test dispatcher
 * under Brazilian regional settings. Each test starts a follow-up with a cancellation token,
 * drives it through progress reports or the cancel button, and checks what the view shows or
 * enables. Progress sent from another thread is checked only after the dispatcher has run its
 * queued work.
 */
#include "Gravacao.h"
#include "platform/RegionalSettings.h"
#include "presenter/Presenter.Operacao.h"

#include <gtest/gtest.h>

#include <thread>

namespace varelo {
namespace {

using C = TControleLoading;

class Sobreposicao : public ::testing::Test {
protected:
    // Brazilian settings make the expected counts group thousands with '.', as in 10.000.
    void SetUp() override { DefinirFormatSettings(TFormatSettings::Brasileiro()); }
    teste::TDespachoTeste despacho;
    teste::TViewLoadingTeste view;
    // Declared after despacho and view, so both are built before the presenter that takes them and
    // are destroyed after it.
    TPresenterFormLoading loading{view, despacho};
};

// Many reports from another thread, which never waits for the window: what
// shows ends on the last one; a report of an earlier operation shows nothing.
TEST_F(Sobreposicao, ProgressoDeOutraThreadChegaAteOUltimo) {
    EXPECT_FALSE(view.EstaVisivel(C::Acompanhamento));
    loading.IniciarAcompanhamento(std::make_shared<TCancelamento>());
    EXPECT_TRUE(view.EstaVisivel(C::Acompanhamento));
    EXPECT_TRUE(view.EstaVisivel(C::Cancelar));
    const TAoProgresso ao = loading.AoProgresso();
    ASSERT_TRUE(ao);
    std::thread operacao([&] {
        // i runs from 1 to 20000 and the products-saved field is i / 2, so only the last report
        // carries 10000 of 10000. The view is awaited rather than checked at once because the
        // reports reach it through the dispatcher.
        for (size_t i = 1; i <= 20000; ++i) ao({"Gravando...", 10000, 10000, i / 2, 10000});
    });
    operacao.join();
    ASSERT_TRUE(despacho.EsperarAte([&] {
        return view.Texto(C::Contagem) == "Linhas lidas: 10.000 de 10.000\nProdutos gravados: 10.000 de 10.000";
    })) << view.Texto(C::Contagem);
    EXPECT_EQ(view.Texto(C::Passo), "Gravando...");
    // Starting a new follow-up with no token makes the held callback `ao` belong to an earlier
    // operation. Its report below must therefore leave the step empty and Cancelar hidden.
    loading.IniciarAcompanhamento(nullptr);
    ao({"Antiga", 1, 1, 1, 1});
    // A few dispatcher turns give any queued report the chance to land before the checks.
    for (int i = 0; i < 5; ++i) despacho.Processar();
    EXPECT_EQ(view.Texto(C::Passo), "");
    EXPECT_FALSE(view.EstaVisivel(C::Cancelar));
    loading.EncerrarAcompanhamento();
    // Once the follow-up has ended, no progress callback is handed out.
    EXPECT_FALSE(loading.AoProgresso());
}

// Once the commit has begun the overlay no longer offers "Cancelar"; a
// request that came before it is taken.
TEST_F(Sobreposicao, CancelarSoAntesDaGravacao) {
    auto cancelamento = std::make_shared<TCancelamento>();
    loading.IniciarAcompanhamento(cancelamento);
    EXPECT_TRUE(loading.OfereceCancelar());
    // Before the commit, a click marks the token as requested, shows the pending text and disables
    // the button.
    loading.btnCancelarClick();
    EXPECT_EQ(view.Texto(C::Cancelamento), TextoCancelamentoPedido);
    EXPECT_TRUE(view.EstaVisivel(C::Cancelamento));
    EXPECT_FALSE(view.Habilitados[C::Cancelar]);
    EXPECT_TRUE(cancelamento->Pedido());

    auto gravando = std::make_shared<TCancelamento>();
    loading.IniciarAcompanhamento(gravando);
    EXPECT_TRUE(view.Habilitados[C::Cancelar]);
    // Once the token has begun its commit, the next step update hides Cancelar, and a click no
    // longer reaches the token.
    gravando->IniciarCommit();
    loading.DefinirPasso("Gravando os produtos...");
    EXPECT_FALSE(loading.OfereceCancelar());
    EXPECT_FALSE(view.EstaVisivel(C::Cancelar));
    loading.btnCancelarClick();
    EXPECT_EQ(view.Texto(C::Cancelamento), "");
    EXPECT_FALSE(gravando->Pedido());
}

}  // namespace
}  // namespace varelo
