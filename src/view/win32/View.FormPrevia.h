#pragma once
// The preview dialog of an import: the counts, where the preview's file
// went, and a list view of every changed value that sorts by a click on a
// column's header and filters by fiscal column. Modal to the main window
// without a loop of its own: the main window is disabled while it shows.
// "Fechar" (the default button, Enter and Esc) closes it; "Importar" hands
// the sheet back to the main window, which imports it.
#include "presenter/Presenter.FormPrevia.h"
#include "view/win32/View.Janela.h"

#include <functional>
#include <memory>

namespace varelo::win32 {

class TViewFormPrevia : public TJanela {
public:
    // `aoImportar` gets the sheet's path; the dialog is then closed. `aoFechar`
    // runs once the dialog is gone, whichever way it closed.
    TViewFormPrevia(HWND dono, std::shared_ptr<TPresenterFormPrevia> previa,
                    std::function<void(const std::string&)> aoImportar, std::function<void()> aoFechar);
    ~TViewFormPrevia() override;

    TPresenterFormPrevia& Presenter() { return *FPrevia; }
    void Fechar();

protected:
    void Dispor() override;
    LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l) override;
    void Comando(int id, int codigo, HWND controle) override;

private:
    void AtualizarTabela();

    TDonoModal FDono;
    std::shared_ptr<TPresenterFormPrevia> FPrevia;
    std::function<void(const std::string&)> FAoImportar;
    HWND lblTitulo = nullptr, lblPlanilha = nullptr, lblResumo = nullptr, lblArquivoPrevia = nullptr,
         lblColuna = nullptr, cbxColuna = nullptr, tblAlteracoes = nullptr, btnImportar = nullptr, btnFechar = nullptr;
    // The texts a list view row asks for stay alive until the next request.
    std::wstring FCelula;
};

}  // namespace varelo::win32
