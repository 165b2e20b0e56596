/*
 * Declares the main Win32 window, which implements IViewFormTelaInicial on top of TJanelaDe. It
 * owns its presenter, the loading overlay and the preview dialog, and keeps the handles of the
 * panels and menus it lays out. The presenter drives the window through the overridden interface
 * methods, and Mensagem and Comando carry user input back to it.
 */
#pragma once
// The main window: the store and the operator in the header, the menu
// Integrações > IMendes, the export, import and progress panels side by
// side, the overlay while an operation runs and the preview dialog.
#include "presenter/Presenter.FormTelaInicial.h"
#include "view/win32/View.FormLoading.h"
#include "view/win32/View.FormPrevia.h"
#include "view/win32/View.Imagens.h"
#include "view/win32/View.Janela.h"

#include <memory>

namespace varelo::win32 {

class TViewFormTelaInicial : public TJanelaDe<IViewFormTelaInicial, TControleTelaInicial,
                                              static_cast<size_t>(TControleTelaInicial::RestaurarBackup)> {
public:
    explicit TViewFormTelaInicial(TPresenterAplicacao& aplicacao);
    ~TViewFormTelaInicial() override;

    TPresenterFormTelaInicial& Presenter() { return *FPresenter; }
    TViewFormLoading* Loading() const { return FLoading.get(); }
    TViewFormPrevia* Previa() const { return FPrevia.get(); }

    void Mostrar() override;
    void DefinirHabilitado(TControleTelaInicial controle, bool habilitado) override;
    bool CarregarLogo(const std::filesystem::path& arquivo) override;
    std::string EscolherPlanilha(const std::filesystem::path& pasta) override;
    std::string EscolherBackup(const std::filesystem::path& pasta) override;
    void AbrirPrevia(std::shared_ptr<TPresenterFormPrevia> previa) override;
    TPresenterFormLoading& Sobreposicao() override;

protected:
    void Dispor() override;
    LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l) override;
    void Comando(int id, int codigo, HWND controle) override;

private:
    // Held by reference, so the application presenter must outlive this window.
    TPresenterAplicacao& FAplicacao;
    // Presenter() dereferences this without a check, so it must be called only while the presenter
    // exists.
    std::unique_ptr<TPresenterFormTelaInicial> FPresenter;
    // Sobreposicao() hands out the overlay's presenter; Loading() gives the raw view, and that is
    // null whenever this pointer is empty.
    std::unique_ptr<TViewFormLoading> FLoading;
    // Previa() returns null while no preview dialog is held here.
    std::unique_ptr<TViewFormPrevia> FPrevia;
    // Filled by CarregarLogo; TImagem cannot be copied, so the window owns the only handle to the
    // picture.
    TImagem FLogo;
    // Both menus stay null until they are built.
    HMENU FMenu = nullptr, FMenuIMendes = nullptr;
    HWND pnlTop = nullptr, pnlClientLeft3 = nullptr;
    HWND lblTituloExportacao = nullptr, lblSubtituloExportacao = nullptr, pnlBtnIniciarExportacao = nullptr;
    HWND lblEscolhaArquivo = nullptr, lblSubtituloImportacao = nullptr, pnlBtnSelecionar = nullptr,
         pnlBtnPrevisualizar = nullptr, pnlBtnImportarPlanilha = nullptr;
};

}  // namespace varelo::win32
