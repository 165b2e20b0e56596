#pragma once
// The database choice window: borderless, 373 x 370, the databases of the
// ERP's kelmo.ini in a list; "Entrar" (or Enter) hands the chosen one on.
// The process's main window: closing it ends the program.
#include "view/win32/View.Janela.h"

#include <functional>
#include <string>
#include <vector>

namespace varelo::win32 {

class TViewFormApontamento : public TJanela {
public:
    TViewFormApontamento();

    void Mostrar();
    void Esconder();

    // Called with the chosen database's name and pointer line.
    std::function<void(const std::string& nome, const std::string& valor)> AoEscolher;

protected:
    void Dispor() override;
    LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l) override;
    void Comando(int id, int codigo, HWND controle) override;

private:
    void FormCreate();
    void FormShow();
    void btn_entrarClick();

    std::vector<std::string> FArrValorApontamentos;
    HWND pnlGeral = nullptr, pnlMostBottom = nullptr, pnl_entrar = nullptr;
    HWND lblLoginTitulo = nullptr, lblLoginSubtitulo = nullptr, lbApontamentos = nullptr, Image1 = nullptr;
    HWND btn_entrar = nullptr, lblVersao = nullptr;
};

}  // namespace varelo::win32
