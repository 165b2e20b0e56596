#include "presenter/Presenter.FormApontamento.h"

#include "controller/Controller.Verificacao.h"
#include "platform/Exceptions.h"
#include "presenter/Presenter.Aplicacao.h"
#include "presenter/Presenter.Despacho.h"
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

TPresenterFormApontamento::~TPresenterFormApontamento() {
    *FVivo = false;
    // A check still waiting for a server uses the data modules, which
    // outlive the windows: it ends (within the connect time-out) first.
    if (FVerificacao.joinable()) FVerificacao.join();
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
    try {
        return ResumirVerificacao(ABanco, ExecutarVerificacao(ABanco));
    } catch (const std::exception& e) {
        return VerificacaoImpossivel(ABanco, MensagemDe(e));
    }
}

std::optional<TControleApontamento> TPresenterFormApontamento::TeclaAlt(char letra) const {
    if ((letra == 'v' || letra == 'V') && !FVerificando) return TControleApontamento::Verificar;
    return std::nullopt;
}

void TPresenterFormApontamento::btn_verificarClick() {
    FAplicacao.Protegido(Nome, [this] {
        if (FVerificando) return;
        const std::string banco = BancoEscolhido();
        FVerificando = true;
        // One thing at a time: the login would open over a check that still
        // waits for a server, and its report would then pop up over the login.
        FView.DefinirHabilitado(TControleApontamento::Entrar, false);
        FView.DefinirHabilitado(TControleApontamento::Verificar, false);
        FView.DefinirTexto(TControleApontamento::Subtitulo, TextoVerificando);
        FView.DefinirEspera(true);
        if (FVerificacao.joinable()) FVerificacao.join();
        IPresenterDespacho& despacho = FAplicacao.Despacho();
        FVerificacao = std::thread([this, &despacho, vivo = FVivo, banco] {
            TResultadoVerificacao resultado;
            try {
                resultado = Verificar(banco);
            } catch (...) {
                // Verificar turns every failure into a finding; nothing is left
                // but memory running out, which still ends the wait.
                resultado = VerificacaoImpossivel(banco, TextoFalhaDesconhecida);
            }
            despacho.Postar([this, vivo, resultado] {
                if (*vivo) FimVerificacao(resultado);
            });
        });
    });
}

void TPresenterFormApontamento::FimVerificacao(const TResultadoVerificacao& resultado) {
    if (FVerificacao.joinable()) FVerificacao.join();
    FVerificando = false;
    FView.DefinirEspera(false);
    FView.DefinirTexto(TControleApontamento::Subtitulo, TextoEscolhaBanco);
    FView.DefinirHabilitado(TControleApontamento::Entrar, true);
    FView.DefinirHabilitado(TControleApontamento::Verificar, true);
    // Back from the report, the focus is where the technician left it.
    FView.Focar(TControleApontamento::Verificar);
    FAplicacao.Protegido(Nome, [&] { FView.AbrirVerificacao(resultado); });
}

void TPresenterFormApontamento::btn_entrarClick() {
    FAplicacao.Protegido(Nome, [this] { Entrar(); });
}

bool TPresenterFormApontamento::TeclaEnter() {
    if (!FVerificando) btn_entrarClick();
    return true;
}

void TPresenterFormApontamento::Entrar() {
    if (FVerificando) return;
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

bool TPresenterFormApontamento::Image1Click() { return FormClose(); }

bool TPresenterFormApontamento::FormClose() {
    if (FVerificando) {
        FView.MostrarMensagem(TextoAguardeOperacao);
        return false;
    }
    FAplicacao.Encerrar();
    return true;
}

}  // namespace varelo
