#include "presenter/Presenter.FormLogin.h"

#include "dao/DAO.Orbel.Conexao.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "presenter/Presenter.Aplicacao.h"
#include "presenter/Presenter.Despacho.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

namespace varelo {

namespace {
constexpr const char* SecaoLembrarme = "Config";
}  // namespace

TPresenterFormLogin::TPresenterFormLogin(IViewFormLogin& view, TPresenterAplicacao& aplicacao)
    : FView(view), FAplicacao(aplicacao) {
    FAplicacao.Registrar(this);
}

TPresenterFormLogin::~TPresenterFormLogin() {
    *FVivo = false;
    // A validation still waiting for the server uses the data modules, which
    // outlive the windows: it ends (within the connect time-out) first.
    if (FValidacao.joinable()) FValidacao.join();
}

std::string TPresenterFormLogin::TextoLoja(int32_t codigo, const std::string& apelido, const std::string& cnpj) {
    return std::to_string(codigo) + " - " + apelido + " (" + cnpj + ")";
}

std::vector<std::string> TPresenterFormLogin::LojasDeExemplo() { return {"1 - MATRIZ", "2 - FILIAL", "3 - CD"}; }

void TPresenterFormLogin::FormCreate() {
    FAplicacao.Protegido(Nome, [this] {
        FView.DefinirTexto(TControleLogin::Subtitulo, TextoSubtituloLogin);
        FView.DefinirLojas(LojasDeExemplo());
        FView.DefinirVisivel(TControleLogin::PainelLoja, false);
        FView.DefinirTexto(TControleLogin::Titulo, TituloModulo);
        FView.DefinirLegenda(TituloModulo);
        FControllerLogin = TControllerLogin::New();
    });
}

void TPresenterFormLogin::FormShow() {
    FAplicacao.Protegido(Nome, [this] {
        CarregarLembrarme();
        FView.Focar(TControleLogin::NomeUsuario);
    });
}

void TPresenterFormLogin::btn_entrarClick() {
    FAplicacao.Protegido(Nome, [this] { EfetuarLogin(); });
}

void TPresenterFormLogin::btn_fecharClick() { FAplicacao.Encerrar(); }

void TPresenterFormLogin::btn_servidorClick() {
    FAplicacao.Protegido(Nome, [this] {
        // Another database means another login: the open connection is
        // closed, so the next login and every import run on the database
        // chosen last, and the operator is asked for again.
        if (FValidando) return;
        if (DAOOrbelConexao) DAOOrbelConexao->Desconectar();
        FControllerLogin = TControllerLogin::New();
        UsuarioLogado = nullptr;
        FView.DefinirLojas(LojasDeExemplo());
        FView.DefinirVisivel(TControleLogin::PainelLoja, false);
        FView.Esconder();
        FAplicacao.MostrarApontamento();
    });
}

bool TPresenterFormLogin::TeclaEnter(TControleLogin foco) {
    switch (foco) {
        case TControleLogin::NomeUsuario: FView.Focar(TControleLogin::Senha); return true;
        // In the store list Enter does what "Entrar" does: the store is chosen.
        case TControleLogin::Senha:
        case TControleLogin::Lojas: btn_entrarClick(); return true;
        default: return false;
    }
}

std::optional<TControleLogin> TPresenterFormLogin::TeclaTab(TControleLogin foco) const {
    // Tab (either way) moves between the two fields, which are not in the
    // window's tab order; from any other control the toolkit's own order
    // applies.
    if (foco == TControleLogin::NomeUsuario) return TControleLogin::Senha;
    if (foco == TControleLogin::Senha) return TControleLogin::NomeUsuario;
    return std::nullopt;
}

void TPresenterFormLogin::EfetuarLogin() {
    // Enter in the password field while a validation runs: that one answers.
    if (FValidando) return;
    if (Trim(FView.Texto(TControleLogin::NomeUsuario)).empty()) {
        FView.MostrarMensagem(TextoInformeUsuario);
        Recusar(TControleLogin::NomeUsuario);
        throw EAbort();
    }
    TModelOrbelUsuario& usuario = FControllerLogin->Usuario();
    if (usuario.Validado()) {
        usuario.SetLojaSelecionada(FView.LojaSelecionada());
        UsuarioLogado = &usuario;
        GravarLembrarme(FView.Lembrarme());
        FView.Esconder();
        FAplicacao.MostrarTelaInicial();
        return;
    }
    IniciarValidacao(FView.Texto(TControleLogin::NomeUsuario), FView.Texto(TControleLogin::Senha));
}

void TPresenterFormLogin::IniciarValidacao(const std::string& nome, const std::string& senha) {
    FValidando = true;
    FView.DefinirHabilitado(TControleLogin::Entrar, false);
    // Another database would close the connection that the worker opens.
    FView.DefinirHabilitado(TControleLogin::Servidor, false);
    FView.DefinirEspera(true);
    if (FValidacao.joinable()) FValidacao.join();
    // The worker alone uses the controller, its operator record, the data
    // modules and the connection until FimValidacao: the window thread
    // touches none of them meanwhile.
    IPresenterDespacho& despacho = FAplicacao.Despacho();
    FValidacao = std::thread([this, &despacho, vivo = FVivo, controlador = FControllerLogin, nome, senha] {
        TResultadoValidacao resultado;
        try {
            resultado.Validado = controlador->Validar(nome, senha);
        } catch (...) {
            resultado.Falha = std::current_exception();
        }
        despacho.Postar([this, vivo, resultado] {
            if (*vivo) FimValidacao(resultado);
        });
    });
}

void TPresenterFormLogin::FimValidacao(const TResultadoValidacao& resultado) {
    if (FValidacao.joinable()) FValidacao.join();
    FValidando = false;
    FView.DefinirEspera(false);
    FView.DefinirHabilitado(TControleLogin::Entrar, true);
    FView.DefinirHabilitado(TControleLogin::Servidor, true);
    FAplicacao.Protegido(Nome, [&] {
        if (resultado.Falha) {
            // A refused title or a database failure reaches the error box, as
            // if raised here; the operator then corrects the name.
            Recusar(TControleLogin::NomeUsuario);
            std::rethrow_exception(resultado.Falha);
        }
        if (resultado.Validado) {
            MostrarLojas();
        } else {
            FView.MostrarMensagem(TextoUsuarioSenhaInvalidos);
            // Most often the password was mistyped: the name stays.
            Recusar(TControleLogin::Senha);
        }
    });
}

void TPresenterFormLogin::Recusar(TControleLogin campo) {
    FView.DefinirTexto(TControleLogin::Senha, "");
    FView.Focar(campo);
}

void TPresenterFormLogin::MostrarLojas() {
    std::vector<std::string> lojas;
    for (const auto& loja : FControllerLogin->Usuario().Lojas())
        lojas.push_back(TextoLoja(loja->Codigo(), loja->Apelido(), loja->CNPJ()));
    FView.DefinirLojas(lojas);
    FView.DefinirVisivel(TControleLogin::PainelLoja, true);
    // The next key chooses the store.
    FView.Focar(TControleLogin::Lojas);
}

// The key names in the settings file are the encipherment of the constants,
// so that the file names neither the operator, nor the password, nor the flag.
void TPresenterFormLogin::GravarLembrarme(bool lembrar) {
    TUtilProviderCriptografia& c = *UtilProviderCriptografia;
    GravarConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniUsuario()),
                       lembrar ? c.Criptografa(FView.Texto(TControleLogin::NomeUsuario)) : "");
    GravarConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniSenha()),
                       lembrar ? c.Criptografa(FView.Texto(TControleLogin::Senha)) : "");
    GravarConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniLembrarme()), c.Criptografa(lembrar ? "True" : "False"));
}

void TPresenterFormLogin::CarregarLembrarme() {
    TUtilProviderCriptografia& c = *UtilProviderCriptografia;
    // An account that never logged in has no flag: a password is stored only
    // when the operator asks for it, so the box starts unchecked.
    const std::string lembrar =
        LerConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniLembrarme()), c.Criptografa("False"));
    if (lembrar != ValorLembrarmeAtivo()) return;
    std::string nome = LerConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniUsuario()), "");
    std::string senha = LerConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniSenha()), "");
    if (!Trim(nome).empty()) nome = c.Descriptografa(nome);
    if (!Trim(senha).empty()) senha = c.Descriptografa(senha);
    FView.DefinirTexto(TControleLogin::NomeUsuario, nome);
    FView.DefinirTexto(TControleLogin::Senha, senha);
    FView.DefinirLembrarme(true);
}

}  // namespace varelo
