#pragma once
// The report of the technician's check, in a window of its own over the
// database choice: a headline that says whether everything passed and, when
// not, what to do first; the whole report as read-only text that can be
// selected and copied; "Copiar" puts it on the clipboard, "Fechar" (the
// default button, and Esc) closes the window.
#include "controller/Controller.Verificacao.h"
#include "presenter/Presenter.Janela.h"

#include <string>

namespace varelo {

// A check as the window shows it.
struct TResultadoVerificacao {
    bool Ok = false;
    std::string Banco;       // the database checked; empty: every one of kelmo.ini
    std::string Titulo;      // the headline
    std::string Orientacao;  // what to do first; what was found right when all passed
    std::string Texto;       // the whole report, lines ended by "\n"
};

// The headline and what to do first, from a check of `ABanco` (empty: all).
TResultadoVerificacao ResumirVerificacao(const std::string& ABanco, const TVerificacao& AVerificacao);
// A check that could not run (kelmo.ini missing or unreadable, a name it does
// not list): its message is the report.
TResultadoVerificacao VerificacaoImpossivel(const std::string& ABanco, const std::string& AMensagem);

enum class TControleVerificacao {
    Titulo,      // lblTitulo: the headline, in the colour of the verdict
    Orientacao,  // lblOrientacao: what to do first
    Relatorio,   // memRelatorio: the report, read-only, scrolled rather than grown
    Copiar,      // btnCopiar
    Fechar,      // btnFechar, the default button
};

class IViewFormVerificacao : public IViewControles<TControleVerificacao> {
public:
    virtual void DefinirLegenda(const std::string& legenda) = 0;
    // The headline's colour: the verdict's (passed or not).
    virtual void DefinirAprovada(bool aprovada) = 0;
    // Puts `texto` on the system's clipboard, as plain text.
    virtual void CopiarTexto(const std::string& texto) = 0;
    // Closes the window (the skin frees it after the event in hand).
    virtual void Fechar() = 0;
};

class TPresenterFormVerificacao {
public:
    static constexpr const char* Nome = "ViewFormVerificacao";

    TPresenterFormVerificacao(IViewFormVerificacao& view, TResultadoVerificacao resultado);

    IViewFormVerificacao& View() { return FView; }
    const TResultadoVerificacao& Resultado() const { return FResultado; }

    // The skin's events.
    void FormCreate();
    void btnCopiarClick();
    void btnFecharClick() { FView.Fechar(); }
    // Esc closes, wherever the focus is; Enter presses the focused button,
    // "Fechar" unless another has the focus.
    void TeclaEsc() { FView.Fechar(); }

    // The window's caption: "Verificação do banco NOME", or "dos bancos".
    std::string Legenda() const;

private:
    IViewFormVerificacao& FView;
    TResultadoVerificacao FResultado;
};

inline constexpr const char* TextoBotaoCopiar = "&Copiar";
inline constexpr const char* TextoBotaoCopiado = "&Copiado";
inline constexpr const char* TextoBotaoFechar = "&Fechar";

}  // namespace varelo
