#pragma once
// The login window: name and password validated on a worker through the
// login controller; a second "Entrar" takes the chosen store and opens the
// main window. It can remember the last name and password, enciphered. The
// keyboard's way through the window (Tab either way, Enter in each control),
// the focus after each box and what a failed login tells the operator are
// decided here.
#include "controller/Controller.Login.h"
#include "presenter/Presenter.Janela.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varelo {

class TPresenterAplicacao;

enum class TControleLogin {
    Titulo,       // lblLoginTitulo
    Subtitulo,    // lblLoginSubtitulo
    NomeUsuario,  // edt_nome_usuario (upper case while typing: the skin's edit does it)
    Senha,        // edt_senha
    Lembrarme,    // ChkLembrarme
    PainelLoja,   // pnl_loja, with the store list
    Lojas,        // cbx_lojas
    Entrar,       // btn_entrar
    Cancelar,     // btn_cancelar
    Servidor,     // btn_servidor, "Acesse outro banco"
    Banco,        // lbl_banco: the database the login opens
    Nenhum,       // none of the above has the focus
};

class IViewFormLogin : public IViewJanela, public IViewControles<TControleLogin> {
public:
    virtual bool Lembrarme() const = 0;
    virtual void DefinirLembrarme(bool marcado) = 0;
    // Replaces the store list's entries and selects the first.
    virtual void DefinirLojas(const std::vector<std::string>& lojas) = 0;
    // The selected store; -1 when none.
    virtual int LojaSelecionada() const = 0;
    // Selects the whole text of an edit, so that typing replaces it.
    virtual void SelecionarTexto(TControleLogin controle) = 0;
};

// What a failed login tells the operator: what happened and what to do, the
// server's own text below it for the technician. `Senha`: the password was
// refused, so the form empties it.
struct TFalhaLogin {
    std::string Texto;
    bool Senha = false;
};

// How the login's card gives up height to fit a short work area, in pixels
// at 96 DPI (the skins scale them): the card is 559 high; on a lower area it
// loses `Corte` (the grey margins and the empty bands above and below the
// fields and the title, never a control), and the contents of the white card
// and of the navy panel rise by `SubidaPrincipal` and `SubidaSuspenso`. Below
// the smallest height it keeps the controls whole and overflows.
struct TApertoLogin {
    static constexpr int Altura = 559;
    static constexpr int CorteMaximo = 150;
    int Corte = 0;
    int SubidaPrincipal = 0;
    int SubidaSuspenso = 0;
};
TApertoLogin ApertoLogin(int alturaDisponivel);

class TPresenterFormLogin {
public:
    static constexpr const char* Nome = "ViewFormLogin";

    TPresenterFormLogin(IViewFormLogin& view, TPresenterAplicacao& aplicacao);
    // Waits for a validation still running (it ends within the connect time-out).
    ~TPresenterFormLogin();
    TPresenterFormLogin(const TPresenterFormLogin&) = delete;
    TPresenterFormLogin& operator=(const TPresenterFormLogin&) = delete;

    IViewFormLogin& View() { return FView; }
    IControllerLogin& ControllerLogin() { return *FControllerLogin; }
    // True from the first "Entrar" until the validation that it started on
    // its worker has ended and its outcome is shown.
    bool ValidacaoEmAndamento() const { return FValidando; }

    // The skin's events. Each reports its own failures in the error box.
    void FormCreate();
    void FormShow();
    void btn_entrarClick();
    void btn_fecharClick();
    void btn_servidorClick();
    // Enter in the control that has the focus: true when it was taken (the
    // key then goes no further).
    bool TeclaEnter(TControleLogin foco);
    // Tab (`paraTras`: Shift+Tab) with the focus in `foco`, while the window
    // shows: the control that the focus moves to. The window's whole order
    // is decided here, skipping what is hidden or disabled; a Tab moved here
    // goes no further.
    std::optional<TControleLogin> TeclaTab(TControleLogin foco, bool paraTras = false) const;
    // Alt with a letter: the control whose caption underlines it (the
    // operator's name O, password S, Lembrar-me L, the store list A once it
    // shows, Entrar E, Cancelar C, "Acesse outro banco" B). A skin presses a
    // button or the check box, and focuses a field; any other Alt key is
    // taken and does nothing.
    std::optional<TControleLogin> TeclaAlt(char letra) const;
    // Esc: as "Cancelar".
    void TeclaEsc() { btn_fecharClick(); }

    // The sentence for a failure of the login that an operator can meet (the
    // database in use, its file missing, the server not answering, the
    // server refusing the connection, a title refused); nothing for what is
    // truly unexpected, which goes to the error box.
    static std::optional<TFalhaLogin> FalhaDoOperador(const std::exception& e);

    // The store entry as the list shows it: code, " - ", short name, " (", CNPJ, ")".
    static std::string TextoLoja(int32_t codigo, const std::string& apelido, const std::string& cnpj);
    // The list's entries before a validation (always replaced before it shows).
    static std::vector<std::string> LojasDeExemplo();

private:
    struct TResultadoValidacao {
        bool Validado = false;
        std::exception_ptr Falha;
    };
    void EfetuarLogin();
    void IniciarValidacao(const std::string& nome, const std::string& senha);
    void FimValidacao(const TResultadoValidacao& resultado);
    // After a refusal: the password emptied (unless `manterSenha`), the focus
    // in the field to correct, its text selected.
    void Recusar(TControleLogin campo, bool manterSenha = false);
    void MostrarLojas();
    void GravarLembrarme(bool lembrar);
    void CarregarLembrarme();

    IViewFormLogin& FView;
    TPresenterAplicacao& FAplicacao;
    std::shared_ptr<IControllerLogin> FControllerLogin;
    std::thread FValidacao;
    bool FValidando = false;
    bool FLojasVisiveis = false;
    // Shared with the worker's hand-over: false once this presenter is gone.
    std::shared_ptr<bool> FVivo = std::make_shared<bool>(true);
};

}  // namespace varelo
