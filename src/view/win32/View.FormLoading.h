#pragma once
// The loading overlay: a borderless window over the main window with the
// installation's animated picture and, while an import, a preview or a
// restore runs, its step, its counts and "Cancelar". The animation runs only
// while it shows.
#include "presenter/Presenter.Operacao.h"
#include "view/win32/View.Imagens.h"
#include "view/win32/View.Janela.h"

#include <filesystem>
#include <memory>

namespace varelo::win32 {

// Varelo/assets/loading.gif in the ERP folder.
std::filesystem::path CaminhoAnimacaoLoading();

class TViewFormLoading : public TJanela, public IViewFormLoading {
public:
    // Over `dono`; its presenter hands progress over through `despacho`.
    TViewFormLoading(HWND dono, IPresenterDespacho& despacho);
    ~TViewFormLoading() override;

    TPresenterFormLoading& Presenter() { return *FPresenter; }

    bool AnimacaoCarregada() const { return !FAnimacao.Vazia(); }
    bool AnimacaoRodando() const { return FRodando; }

    void DefinirTexto(TControleLoading controle, const std::string& texto) override;
    std::string Texto(TControleLoading controle) const override;
    void DefinirVisivel(TControleLoading controle, bool visivel) override;
    void DefinirHabilitado(TControleLoading controle, bool habilitado) override;
    void Focar(TControleLoading controle) override;
    void Mostrar(bool ativar) override;
    void Esconder() override;
    // Takes the activation, the focus on "Cancelar".
    void Ativar();
    bool Visivel() const override { return TJanela::Visivel(); }
    void Ajustar() override;

protected:
    void Dispor() override;
    LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l) override;
    void Comando(int id, int codigo, HWND controle) override;

private:
    HWND De(TControleLoading c) const;
    void Animar(bool rodar);
    // The panel's height for its texts at the overlay's width.
    int AlturaAcompanhamento() const;

    std::unique_ptr<TPresenterFormLoading> FPresenter;
    TImagem FAnimacao;
    unsigned FQuadro = 0;
    bool FRodando = false;
    HWND FDono = nullptr;
    HWND imgGIFLoading = nullptr, pnlAcompanhamento = nullptr, lblPasso = nullptr, lblContagem = nullptr,
         lblCancelamento = nullptr, pnlCancelar = nullptr, btnCancelar = nullptr;
};

}  // namespace varelo::win32
