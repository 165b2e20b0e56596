#include "presenter/Presenter.FormApontamento.h"

#include "controller/Controller.Verificacao.h"
#include "platform/Exceptions.h"
#include "presenter/Presenter.Aplicacao.h"
#include "util/Util.Apontamentos.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

namespace varelo {

namespace {
constexpr const char* SecaoBanco = "Banco";
constexpr const char* ChaveUltimoBanco = "Ultimo";
}  // namespace

TPresenterFormApontamento::TPresenterFormApontamento(IViewFormApontamento& view, TPresenterAplicacao& aplicacao)
    : FView(view), FAplicacao(aplicacao) {
    FAplicacao.Registrar(this);
}

void TPresenterFormApontamento::FormCreate() {
    FAplicacao.Protegido(Nome, [this] {
        FView.DefinirTexto(TControleApontamento::Titulo, TituloModulo);
        FView.DefinirTexto(TControleApontamento::Subtitulo, TextoEscolhaBanco);
        FView.DefinirLegenda(std::string(TituloModulo) + " v" + VersaoExecutavel());
        CarregarApontamentos();
        FView.SelecionarBanco(IndiceUltimoBanco());
    });
}

int TPresenterFormApontamento::IndiceUltimoBanco() const {
    // The database entered last, so that the morning's Enter opens it again;
    // the first one when it is no longer listed.
    std::string ultimo;
    try {
        ultimo = LerConfiguracao(SecaoBanco, ChaveUltimoBanco, "");
    } catch (const std::exception&) {
        // Without the operator's settings the choice starts at the first.
    }
    for (size_t i = 0; i < FNomes.size() && !ultimo.empty(); ++i)
        if (FNomes[i] == ultimo) return static_cast<int>(i);
    return 0;
}

void TPresenterFormApontamento::CarregarApontamentos() {
    FNomes.clear();
    FValores.clear();
    try {
        varelo::CarregarApontamentos(CaminhoApontamentos(), FNomes, FValores);
    } catch (...) {
        // What was read before a failure stays in both lists.
        FView.DefinirBancos(FNomes);
        throw;
    }
    FView.DefinirBancos(FNomes);
}

void TPresenterFormApontamento::FormShow() {
    FAplicacao.Protegido(Nome, [this] {
        std::string versao = "v";
        versao += VersaoExecutavel();
        FView.DefinirTexto(TControleApontamento::Versao, versao);
    });
}

std::string TPresenterFormApontamento::BancoEscolhido() const {
    const int i = FView.BancoSelecionado();
    return i >= 0 && static_cast<size_t>(i) < FNomes.size() ? FNomes[static_cast<size_t>(i)] : std::string();
}

TPresenterFormApontamento::TResultadoVerificacao TPresenterFormApontamento::Verificar(const std::string& ABanco) {
    TResultadoVerificacao r;
    try {
        const TVerificacao v = ExecutarVerificacao(ABanco);
        r.Ok = v.Ok();
        r.Texto = TextoVerificacao(v);
    } catch (const std::exception& e) {
        r.Texto = MensagemDe(e);
    }
    return r;
}

void TPresenterFormApontamento::btn_entrarClick() {
    FAplicacao.Protegido(Nome, [this] { Entrar(); });
}

bool TPresenterFormApontamento::TeclaEnter() {
    btn_entrarClick();
    return true;
}

void TPresenterFormApontamento::Entrar() {
    const int i = FView.BancoSelecionado();
    if (i < 0 || static_cast<size_t>(i) >= FValores.size()) {
        throw EArgumentOutOfRangeException(fmt::format("Índice da lista fora dos limites ({})", i));
    }
    ApontamentoSelecionado = FValores[static_cast<size_t>(i)];
    BancoSelecionado = static_cast<size_t>(i) < FNomes.size() ? FNomes[static_cast<size_t>(i)] : std::string();
    try {
        GravarConfiguracao(SecaoBanco, ChaveUltimoBanco, BancoSelecionado);
    } catch (const std::exception&) {
        // Only the next choice's preselection is lost; the login goes on.
    }
    FView.Esconder();
    FAplicacao.MostrarLogin();
}

void TPresenterFormApontamento::Image1Click() { FAplicacao.Encerrar(); }

void TPresenterFormApontamento::FormClose() { FAplicacao.Encerrar(); }

}  // namespace varelo
