#pragma once
// The database choice window: the databases of the ERP's kelmo.ini, the one
// entered last chosen (the first when there is none); "Entrar" (or Enter anywhere in the window) hands the chosen
// pointer line to ApontamentoSelecionado and shows the login window.
// "Verificar banco" runs the technician's check of the chosen database on a
// worker and shows its report in a window of its own.
#include "presenter/Presenter.FormVerificacao.h"
#include "presenter/Presenter.Janela.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varelo {

class TPresenterAplicacao;

enum class TControleApontamento {
    Titulo,     // "Varelo"
    Subtitulo,  // "Escolha o banco de dados"
    Versao,     // "v" + the executable's version
    Entrar,
    Verificar,  // btn_verificar, "Verificar banco" (Alt+V)
};

class IViewFormApontamento : public IViewJanela, public IViewControles<TControleApontamento> {
public:
    // Replaces the list's entries.
    virtual void DefinirBancos(const std::vector<std::string>& nomes) = 0;
    virtual void SelecionarBanco(int indice) = 0;
    // The selected entry; -1 when none.
    virtual int BancoSelecionado() const = 0;
    // Opens the report window of a check, modal to this window; returns at
    // once. Closing it gives the activation back to this window.
    virtual void AbrirVerificacao(const TResultadoVerificacao& resultado) = 0;
};

class TPresenterFormApontamento {
public:
    static constexpr const char* Nome = "ViewFormApontamento";

    TPresenterFormApontamento(IViewFormApontamento& view, TPresenterAplicacao& aplicacao);
    // Waits for a check still running (it ends within the connections' time-outs).
    ~TPresenterFormApontamento();
    TPresenterFormApontamento(const TPresenterFormApontamento&) = delete;
    TPresenterFormApontamento& operator=(const TPresenterFormApontamento&) = delete;

    IViewFormApontamento& View() { return FView; }
    // The pointer lines, entry i belonging to entry i of the list.
    const std::vector<std::string>& FArrValorApontamentos() const { return FValores; }

    // The skin's events. Each reports its own failures in the error box.
    void FormCreate();
    void FormShow();
    void btn_entrarClick();
    // Enter, whichever control has the focus: true when it was taken (while
    // a check runs it does nothing).
    bool TeclaEnter();
    // Alt with a letter: the button whose caption underlines it ("Verificar
    // banco" V, while no check runs). A skin presses it; any other Alt key is
    // taken and does nothing.
    std::optional<TControleApontamento> TeclaAlt(char letra) const;
    // "Verificar banco": the check of the selected database (of every one
    // of kelmo.ini when none is selected) on a worker. Meanwhile the
    // subtitle says to wait, the wait cursor shows, and neither "Entrar" nor
    // "Verificar banco" is offered; at its end the report opens.
    void btn_verificarClick();
    // True from that click until the report is opened.
    bool VerificacaoEmAndamento() const { return FVerificando; }

    // The selected database's name (empty when none is selected), read on
    // the window thread.
    std::string BancoEscolhido() const;
    using TResultadoVerificacao = varelo::TResultadoVerificacao;
    // The check itself, of ABanco (of all when empty), with the text and
    // headline to show. It opens connections and waits on them, bounded by
    // the connect time-out: it runs on a worker, never on the window thread.
    // A kelmo.ini that cannot be read comes back as a failed check with its
    // message.
    static TResultadoVerificacao Verificar(const std::string& ABanco);

    // The close mark and the system's close command: the process's main
    // window closes, which ends the process; while a check runs it says to
    // wait and stays (false).
    bool Image1Click();
    bool FormClose();

private:
    void CarregarApontamentos();
    int IndiceUltimoBanco() const;
    void Entrar();
    void FimVerificacao(const TResultadoVerificacao& resultado);

    IViewFormApontamento& FView;
    TPresenterAplicacao& FAplicacao;
    std::vector<std::string> FNomes;
    std::vector<std::string> FValores;
    std::thread FVerificacao;
    bool FVerificando = false;
    // Shared with the worker's hand-over: false once this presenter is gone.
    std::shared_ptr<bool> FVivo = std::make_shared<bool>(true);
};

inline constexpr const char* TextoBotaoVerificar = "&Verificar banco";
inline constexpr const char* TextoVerificando = "Verificando o banco, aguarde...";

}  // namespace varelo
