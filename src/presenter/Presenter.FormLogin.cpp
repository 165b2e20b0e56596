#include "presenter/Presenter.FormLogin.h"

#include "dao/DAO.Orbel.Conexao.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/db/Erros.h"
#include "presenter/Presenter.Aplicacao.h"
#include "presenter/Presenter.Despacho.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <algorithm>

namespace varelo {

namespace {
constexpr const char* SecaoLembrarme = "Config";

using C = TControleLogin;

// Firebird's status codes (isc_...) that an operator meets at the login.
constexpr long IscIoError = 335544344;
constexpr long IscConnectReject = 335544421;
constexpr long IscLogin = 335544472;
constexpr long IscLoginError = 335545106;
constexpr long IscLostDbConnection = 335544741;
constexpr long IscNetworkError = 335544721;
constexpr long IscNetConnectErr = 335544722;
constexpr long IscNetConnectListenErr = 335544723;
constexpr long IscNetReadErr = 335544726;
constexpr long IscNetWriteErr = 335544727;

// MariaDB's client and server error numbers met at the login.
constexpr unsigned MysqlAcessoNegado = 1045;
constexpr unsigned MysqlBancoDesconhecido = 1049;
constexpr unsigned CrConexaoLocal = 2002;
constexpr unsigned CrConexaoHost = 2003;
constexpr unsigned CrHostDesconhecido = 2005;
constexpr unsigned CrServidorSumiu = 2006;
constexpr unsigned CrConexaoPerdida = 2013;

bool Contem(const std::string& texto, const char* parte) { return texto.find(parte) != std::string::npos; }

TFalhaLogin FalhaComDetalhe(const std::string& frase, const std::exception& e, bool senha = false) {
    return {frase + "\r\n\r\nPara o técnico: " + KindNameOf(e) + ": " + MensagemDe(e), senha};
}

}  // namespace

TApertoLogin ApertoLogin(int alturaDisponivel) {
    TApertoLogin a;
    a.Corte = std::clamp(TApertoLogin::Altura - alturaDisponivel, 0, TApertoLogin::CorteMaximo);
    // The white card's controls run from 120 to 433 of its 489 pixels: two
    // thirds of the cut come off above them, a third below. The navy
    // panel's title and picture sit in its middle, and stay there.
    a.SubidaPrincipal = a.Corte * 2 / 3;
    a.SubidaSuspenso = a.Corte / 2;
    return a;
}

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
        FView.DefinirTexto(C::Banco, BancoSelecionado.empty() ? std::string() : "Banco de dados: " + BancoSelecionado);
        CarregarLembrarme();
        FView.Focar(TControleLogin::NomeUsuario);
        FView.SelecionarTexto(TControleLogin::NomeUsuario);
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
        FLojasVisiveis = false;
        FView.Esconder();
        FAplicacao.MostrarApontamento();
    });
}

bool TPresenterFormLogin::TeclaEnter(TControleLogin foco) {
    // "Cancelar" and "Acesse outro banco" keep Enter as their own press.
    if (foco == C::Cancelar || foco == C::Servidor) return false;
    const bool nome = !Trim(FView.Texto(C::NomeUsuario)).empty();
    const bool senha = !FView.Texto(C::Senha).empty();
    switch (foco) {
        // From the name the password comes next, unless it is already there
        // (a remembered login): then Enter enters.
        case C::NomeUsuario:
            if (nome && senha) {
                btn_entrarClick();
            } else {
                FView.Focar(C::Senha);
            }
            return true;
        // In the password, the store list and on "Entrar" Enter is "Entrar"
        // (in the list the store is chosen).
        case C::Senha:
        case C::Lojas:
        case C::Entrar: btn_entrarClick(); return true;
        // Anywhere else (after a click on "Lembrar-me", say) both fields
        // filled log in; otherwise the focus goes to the one that is missing.
        default:
            if (nome && senha) {
                btn_entrarClick();
            } else {
                FView.Focar(nome ? C::Senha : C::NomeUsuario);
            }
            return true;
    }
}

std::optional<TControleLogin> TPresenterFormLogin::TeclaTab(TControleLogin foco, bool paraTras) const {
    // The two fields come first, name then password, so that Tab from the
    // name reaches the password and Shift+Tab from the password the name; the
    // rest follows in reading order. While a validation runs, "Entrar" and
    // "Acesse outro banco" are disabled and skipped.
    std::vector<C> ordem{C::NomeUsuario, C::Senha, C::Lembrarme};
    if (FLojasVisiveis) ordem.push_back(C::Lojas);
    if (!FValidando) ordem.push_back(C::Entrar);
    ordem.push_back(C::Cancelar);
    if (!FValidando) ordem.push_back(C::Servidor);
    const auto n = ordem.size();
    size_t i = 0;
    while (i < n && ordem[i] != foco) ++i;
    if (i == n) return paraTras ? ordem.back() : ordem.front();
    return paraTras ? ordem[(i + n - 1) % n] : ordem[(i + 1) % n];
}

std::optional<TControleLogin> TPresenterFormLogin::TeclaAlt(char letra) const {
    switch (letra) {
        case 'o':
        case 'O': return C::NomeUsuario;
        case 's':
        case 'S': return C::Senha;
        case 'l':
        case 'L': return C::Lembrarme;
        case 'a':
        case 'A':
            if (FLojasVisiveis) return C::Lojas;
            return std::nullopt;
        case 'e':
        case 'E':
            if (!FValidando) return C::Entrar;
            return std::nullopt;
        case 'c':
        case 'C': return C::Cancelar;
        case 'b':
        case 'B':
            if (!FValidando) return C::Servidor;
            return std::nullopt;
        default: return std::nullopt;
    }
}

std::optional<TFalhaLogin> TPresenterFormLogin::FalhaDoOperador(const std::exception& e) {
    const std::string texto = e.what();
    if (texto == MensagemTituloRecusado) {
        return TFalhaLogin{std::string(MensagemTituloRecusado) +
                               ".\r\n\r\nEste módulo é só para operadores com o título EXECUTIVO: entre com um "
                               "desses operadores ou peça o título ao responsável pelos cadastros do ERP.",
                           false};
    }
    const char* emUso =
        "O banco de dados está em uso por outro programa e não pôde ser aberto.\r\nFeche o outro programa que o "
        "usa (outro Varelo ou o ERP aberto neste computador) e tente entrar de novo.";
    const char* arquivoAusente =
        "O banco de dados escolhido não foi encontrado.\r\nConfira em \"Acesse outro banco\" se este é o banco "
        "certo; se for, chame o técnico para conferir o caminho do banco no kelmo.ini.";
    const char* semResposta =
        "O servidor do banco de dados não respondeu.\r\nConfira se o servidor está ligado e a rede funciona, e "
        "tente entrar de novo em alguns instantes.";
    const char* acessoRecusado =
        "O servidor do banco de dados recusou o acesso do Varelo.\r\nChame o técnico para conferir o usuário e a "
        "senha do banco na configuração desta instalação.";
    if (const auto* fb = dynamic_cast<const db::EIBNativeException*>(&e)) {
        switch (fb->Codigo()) {
            case IscIoError:
                if (Contem(texto, "\"lock\"") || Contem(texto, "already opened") || Contem(texto, "being used"))
                    return FalhaComDetalhe(emUso, e);
                return FalhaComDetalhe(arquivoAusente, e);
            case IscLogin:
            case IscLoginError: return FalhaComDetalhe(acessoRecusado, e);
            // After the connect time-out the client says "connection
            // rejected by remote interface".
            case IscConnectReject:
            case IscLostDbConnection:
            case IscNetworkError:
            case IscNetConnectErr:
            case IscNetConnectListenErr:
            case IscNetReadErr:
            case IscNetWriteErr: return FalhaComDetalhe(semResposta, e);
            default: return std::nullopt;
        }
    }
    if (const auto* my = dynamic_cast<const db::EMySQLNativeException*>(&e)) {
        switch (my->Codigo()) {
            case MysqlAcessoNegado: return FalhaComDetalhe(acessoRecusado, e);
            case MysqlBancoDesconhecido: return FalhaComDetalhe(arquivoAusente, e);
            case CrConexaoLocal:
            case CrConexaoHost:
            case CrHostDesconhecido:
            case CrServidorSumiu:
            case CrConexaoPerdida: return FalhaComDetalhe(semResposta, e);
            default: return std::nullopt;
        }
    }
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
            std::optional<TFalhaLogin> falha;
            try {
                std::rethrow_exception(resultado.Falha);
            } catch (const std::exception& e) {
                falha = FalhaDoOperador(e);
            } catch (...) {
            }
            if (!falha) {
                // Truly unexpected: the error box, as if raised here; the
                // operator then corrects the name.
                Recusar(C::NomeUsuario);
                std::rethrow_exception(resultado.Falha);
            }
            // The focus is given after the box, which takes it while it
            // shows. Only a refused password empties the field: a remembered
            // one, which the operator may not know, stays for the next try.
            FView.MostrarMensagem(falha->Texto);
            Recusar(C::NomeUsuario, !falha->Senha);
            return;
        }
        if (resultado.Validado) {
            MostrarLojas();
        } else {
            FView.MostrarMensagem(TextoUsuarioSenhaInvalidos);
            // Most often the password was mistyped: the name stays.
            Recusar(C::Senha);
        }
    });
}

void TPresenterFormLogin::Recusar(TControleLogin campo, bool manterSenha) {
    if (!manterSenha) FView.DefinirTexto(C::Senha, "");
    FView.Focar(campo);
    // Typing replaces what was refused rather than adding to it.
    FView.SelecionarTexto(campo);
}

void TPresenterFormLogin::MostrarLojas() {
    std::vector<std::string> lojas;
    for (const auto& loja : FControllerLogin->Usuario().Lojas())
        lojas.push_back(TextoLoja(loja->Codigo(), loja->Apelido(), loja->CNPJ()));
    FView.DefinirLojas(lojas);
    FView.DefinirVisivel(TControleLogin::PainelLoja, true);
    FLojasVisiveis = true;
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
