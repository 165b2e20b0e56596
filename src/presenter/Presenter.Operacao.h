#pragma once
// The life of one operation of the main window (import, export, preview,
// restore's preview, restore): started on the window thread, run on a
// std::thread worker, its steps and counts handed to the window thread, its
// cancel, its end texts. The overlay that follows it is driven from here.
#include "controller/Controller.Operacoes.h"
#include "presenter/Presenter.Janela.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace varelo {

class IPresenterDespacho;

enum class TControleLoading {
    Animacao,        // imgGIFLoading
    Acompanhamento,  // pnlAcompanhamento: the step, the counts, the cancel
    Passo,           // lblPasso
    Contagem,        // lblContagem
    Cancelamento,    // lblCancelamento: what became of a cancel
    Cancelar,        // btnCancelar (also Esc while the overlay has the focus)
};

// The loading overlay: borderless, over the main window, centred on it each
// time it shows; its animation runs only while it shows.
class IViewFormLoading : public IViewControles<TControleLoading> {
public:
    // Shows it centred over its owner; `ativar` gives it the focus (with
    // "Cancelar" focused) instead of leaving the focus where it is.
    virtual void Mostrar(bool ativar) = 0;
    virtual void Esconder() = 0;
    virtual bool Visivel() const = 0;
    // After texts or visibility changed: fits the window to what it shows and
    // centres it again when shown.
    virtual void Ajustar() = 0;
};

// PreviaParaImportar: the count that the import's question shows, before
// anything is written.
enum class TOperacao { Importacao, Exportacao, PreviaImportacao, PreviaParaImportar, PreviaRestauracao, Restauracao };

// How an operation ended.
struct TFimOperacao {
    TOperacao Operacao = TOperacao::Importacao;
    std::string Caminho;  // the file the operation worked on
    bool Falhou = false;
    bool Cancelada = false;
    std::string Mensagem;  // the failure's own message
    TResultadoPrevia Previa;
    TResultadoImportacao Resultado;
    TResultadoExportacao Exportacao;
};

// The overlay's part: what it shows while an operation runs. Progress comes
// from the worker at any rate; the window shows it at most about ten times a
// second, always the latest.
class TPresenterFormLoading {
public:
    TPresenterFormLoading(IViewFormLoading& view, IPresenterDespacho& despacho);
    ~TPresenterFormLoading();

    IViewFormLoading& View() { return FView; }

    // Before it is shown for an operation that reports its progress: the
    // step and counts panel, and "Cancelar" when `cancelamento` is given.
    void IniciarAcompanhamento(std::shared_ptr<TCancelamento> cancelamento);
    // The picture alone (an export).
    void EncerrarAcompanhamento();
    bool EmAcompanhamento() const { return FAcompanhamento != nullptr; }
    bool OfereceCancelar() const;

    // For the operation's thread: records where it stands; the window shows
    // it through the hand-over, never making the operation wait.
    TAoProgresso AoProgresso();
    // On the window thread: the step's text at once.
    void DefinirPasso(const std::string& passo);
    // The work is done (its commit ended): "Cancelar" is no longer offered.
    void Concluido();

    // A notice that stays in the overlay until the operation ends (the
    // overlay goes with it), instead of a box that would outlive it.
    void Avisar(const std::string& aviso);

    // "Cancelar" (button or Esc): asks the operation to stop; says so, or
    // says that the writing has begun and can no longer be stopped.
    void btnCancelarClick();

    static constexpr int IntervaloMs = 100;

private:
    struct TAcompanhamento;
    void ExibirProgresso(const std::shared_ptr<TAcompanhamento>& estado);

    IViewFormLoading& FView;
    IPresenterDespacho& FDespacho;
    std::shared_ptr<TAcompanhamento> FAcompanhamento;
    // Read on the window thread only: false once this presenter is gone.
    std::shared_ptr<bool> FVivo = std::make_shared<bool>(true);
};

}  // namespace varelo
