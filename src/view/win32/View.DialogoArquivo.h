#pragma once
// The system's open-file dialog (IFileOpenDialog): one filter, a starting
// folder, existing files only. It reports the file confirmed and the file
// last highlighted, which the main window takes even when the dialog is
// cancelled.
#include "view/win32/View.Win32.h"

#include <string>

namespace varelo::win32 {

struct TEscolhaArquivo {
    bool Confirmado = false;
    std::string Arquivo;    // the confirmed file, UTF-8; empty when cancelled
    std::string Destacado;  // the last file highlighted in the dialog (folders are not files)
};

struct TPedidoArquivo {
    std::string Titulo;        // the dialog's caption; empty for the system's own
    std::string NomeFiltro;    // "Planilha IMendes (*.xlsx)"
    std::string PadraoFiltro;  // "*.xlsx"
    std::string Pasta;         // where it starts
    // The files in details (names and dates whole), the newest first.
    bool MaisNovosPrimeiro = false;
};

// Modal to `dono`. Needs COM on the calling thread (the window thread
// initialises it at start).
TEscolhaArquivo EscolherArquivo(HWND dono, const TPedidoArquivo& pedido);

}  // namespace varelo::win32
