#pragma once
// The database choice window: the databases of the ERP's kelmo.ini, the one
// entered last chosen (the first when there is none); "Entrar" (or Enter anywhere in the window) hands the chosen
// pointer line to ApontamentoSelecionado and shows the login window.
#include "presenter/Presenter.Janela.h"

#include <string>
#include <vector>

namespace varelo {

class TPresenterAplicacao;

enum class TControleApontamento {
    Titulo,     // "Varelo"
    Subtitulo,  // "Escolha o banco de dados"
    Versao,     // "v" + the executable's version
    Entrar,
};

class IViewFormApontamento : public IViewJanela, public IViewControles<TControleApontamento> {
public:
    // Replaces the list's entries.
    virtual void DefinirBancos(const std::vector<std::string>& nomes) = 0;
    virtual void SelecionarBanco(int indice) = 0;
    // The selected entry; -1 when none.
    virtual int BancoSelecionado() const = 0;
};

class TPresenterFormApontamento {
public:
    static constexpr const char* Nome = "ViewFormApontamento";

    TPresenterFormApontamento(IViewFormApontamento& view, TPresenterAplicacao& aplicacao);

    IViewFormApontamento& View() { return FView; }
    // The pointer lines, entry i belonging to entry i of the list.
    const std::vector<std::string>& FArrValorApontamentos() const { return FValores; }

    // The skin's events. Each reports its own failures in the error box.
    void FormCreate();
    void FormShow();
    void btn_entrarClick();
    // Enter, whichever control has the focus: true when it was taken.
    bool TeclaEnter();
    // The technician's check, where a window offers it: the selected
    // database's name (empty when none is selected, read on the window
    // thread), then the check of that database (of all when the name is
    // empty) as the text to show, and whether everything passed. The check
    // opens connections and waits on them, bounded by the connect time-out:
    // a skin runs it on a worker, never on the window thread. A kelmo.ini
    // that cannot be read comes back as a failed check with its message.
    std::string BancoEscolhido() const;
    struct TResultadoVerificacao {
        bool Ok = false;
        std::string Texto;
    };
    static TResultadoVerificacao Verificar(const std::string& ABanco);
    // The close mark: the process's main window closes, which ends the process.
    void Image1Click();
    void FormClose();

private:
    void CarregarApontamentos();
    int IndiceUltimoBanco() const;
    void Entrar();

    IViewFormApontamento& FView;
    TPresenterAplicacao& FAplicacao;
    std::vector<std::string> FNomes;
    std::vector<std::string> FValores;
};

}  // namespace varelo
