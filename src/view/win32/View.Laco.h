#pragma once
// The window thread's message loop. The windows that register here get the
// dialog keys through IsDialogMessage: Tab and Shift+Tab through the
// controls with WS_TABSTOP, Enter as IDOK and Esc as IDCANCEL to the window,
// and the Alt shortcuts of the texts with "&". A window may also see every
// message before it is dispatched (as the login window does with Tab).
#include "view/win32/View.Win32.h"

#include <functional>

namespace varelo::win32 {

void RegistrarJanelaDeDialogo(HWND janela);
void RemoverJanelaDeDialogo(HWND janela);

// Called for every message taken from the queue, before anything else; true
// marks the message as handled (it is then neither translated nor dispatched).
using TFiltroMensagem = std::function<bool(MSG&)>;
// Returns a number that RemoverFiltro takes.
int AdicionarFiltro(TFiltroMensagem filtro);
void RemoverFiltro(int numero);

// Handles one message as the loop would; false on WM_QUIT.
bool TratarMensagem(MSG& m);
// Until WM_QUIT; returns its code.
int ExecutarLaco();

}  // namespace varelo::win32
