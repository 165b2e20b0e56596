#include "presenter/Presenter.Operacao.h"

#include "presenter/Presenter.Despacho.h"
#include "presenter/Presenter.Mensagens.h"

namespace varelo {

// What the operation's thread hands to the window: the latest progress, and
// whether a hand-over to show it is already on its way.
struct TPresenterFormLoading::TAcompanhamento {
    std::mutex Trava;
    TProgresso Ultimo;
    uint64_t Versao = 0;
    uint64_t VersaoExibida = 0;
    bool Agendado = false;
    std::shared_ptr<TCancelamento> Cancelamento;
    bool Concluido = false;
};

TPresenterFormLoading::TPresenterFormLoading(IViewFormLoading& view, IPresenterDespacho& despacho)
    : FView(view), FDespacho(despacho) {
    EncerrarAcompanhamento();
}

TPresenterFormLoading::~TPresenterFormLoading() { *FVivo = false; }

void TPresenterFormLoading::IniciarAcompanhamento(std::shared_ptr<TCancelamento> cancelamento) {
    FAcompanhamento = std::make_shared<TAcompanhamento>();
    FAcompanhamento->Cancelamento = std::move(cancelamento);
    FView.DefinirTexto(TControleLoading::Passo, "");
    FView.DefinirTexto(TControleLoading::Contagem, "");
    FView.DefinirVisivel(TControleLoading::Contagem, false);
    FView.DefinirTexto(TControleLoading::Cancelamento, "");
    FView.DefinirVisivel(TControleLoading::Cancelamento, false);
    FView.DefinirVisivel(TControleLoading::Cancelar, FAcompanhamento->Cancelamento != nullptr);
    FView.DefinirHabilitado(TControleLoading::Cancelar, true);
    FView.DefinirVisivel(TControleLoading::Acompanhamento, true);
    FView.Ajustar();
}

void TPresenterFormLoading::EncerrarAcompanhamento() {
    FAcompanhamento.reset();
    FView.DefinirVisivel(TControleLoading::Acompanhamento, false);
    FView.Ajustar();
}

bool TPresenterFormLoading::OfereceCancelar() const {
    return FAcompanhamento && FAcompanhamento->Cancelamento && !FAcompanhamento->Concluido;
}

TAoProgresso TPresenterFormLoading::AoProgresso() {
    std::shared_ptr<TAcompanhamento> estado = FAcompanhamento;
    if (!estado) return {};
    // The overlay's presenter outlives the operation (its window waits for
    // the operation to end before it goes).
    return [this, vivo = FVivo, estado](const TProgresso& p) {
        {
            std::lock_guard<std::mutex> trava(estado->Trava);
            estado->Ultimo = p;
            ++estado->Versao;
            if (estado->Agendado) return;
            estado->Agendado = true;
        }
        FDespacho.Postar([this, vivo, estado] {
            if (*vivo) ExibirProgresso(estado);
        });
    };
}

void TPresenterFormLoading::ExibirProgresso(const std::shared_ptr<TAcompanhamento>& estado) {
    // A hand-over left from an earlier operation shows nothing.
    if (estado != FAcompanhamento) return;
    TProgresso p;
    {
        std::lock_guard<std::mutex> trava(estado->Trava);
        p = estado->Ultimo;
        estado->VersaoExibida = estado->Versao;
    }
    if (!p.Passo.empty()) FView.DefinirTexto(TControleLoading::Passo, p.Passo);
    const std::string contagem = TextoContagem(p);
    FView.DefinirTexto(TControleLoading::Contagem, contagem);
    FView.DefinirVisivel(TControleLoading::Contagem, !contagem.empty());
    // Once the commit has begun a cancel would only be refused: the button goes.
    if (estado->Cancelamento && estado->Cancelamento->CommitIniciado()) Concluido();
    FView.Ajustar();
    // What came in meanwhile is shown after the interval, the last report
    // included, even when no other follows it.
    FDespacho.PostarApos(IntervaloMs, [this, vivo = FVivo, estado] {
        if (!*vivo) return;
        bool outra;
        {
            std::lock_guard<std::mutex> trava(estado->Trava);
            outra = estado->Versao != estado->VersaoExibida;
            if (!outra) estado->Agendado = false;
        }
        if (outra) ExibirProgresso(estado);
    });
}

void TPresenterFormLoading::DefinirPasso(const std::string& passo) {
    if (!FAcompanhamento) return;
    FView.DefinirTexto(TControleLoading::Passo, passo);
    if (FAcompanhamento->Cancelamento && FAcompanhamento->Cancelamento->CommitIniciado()) Concluido();
}

void TPresenterFormLoading::Concluido() {
    if (!FAcompanhamento || FAcompanhamento->Concluido) return;
    FAcompanhamento->Concluido = true;
    FView.DefinirVisivel(TControleLoading::Cancelar, false);
    FView.Ajustar();
}

void TPresenterFormLoading::Avisar(const std::string& aviso) {
    FView.DefinirTexto(TControleLoading::Cancelamento, aviso);
    FView.DefinirVisivel(TControleLoading::Cancelamento, true);
    // An export shows the picture alone: the panel comes for the notice,
    // with "Cancelar" only where a cancel is offered.
    FView.DefinirVisivel(TControleLoading::Cancelar, OfereceCancelar());
    FView.DefinirVisivel(TControleLoading::Acompanhamento, true);
    FView.Ajustar();
}

void TPresenterFormLoading::btnCancelarClick() {
    if (!OfereceCancelar()) return;
    const bool aceito = FAcompanhamento->Cancelamento->Cancelar();
    FView.DefinirTexto(TControleLoading::Cancelamento, aceito ? TextoCancelamentoPedido : TextoCancelamentoRecusado);
    FView.DefinirVisivel(TControleLoading::Cancelamento, true);
    // Either way a second request would change nothing.
    FView.DefinirHabilitado(TControleLoading::Cancelar, false);
    FView.Ajustar();
}

}  // namespace varelo
