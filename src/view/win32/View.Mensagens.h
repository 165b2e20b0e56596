#pragma once
// The message boxes and dialogs of the Win32 windows: the plain message box,
// the application-wide error box, and the task dialogs of a completion and of
// a question (Common Controls 6). Each is modal to its owner and returns when
// the operator has answered it.
#include "presenter/Presenter.Mensagens.h"
#include "view/win32/View.Win32.h"

#include <string>

namespace varelo::win32 {

// Plain message box with the module's title as caption and one OK button.
void MostrarMensagem(HWND dono, const std::string& texto);
// The error box: error icon, one OK button, centred on the screen, modal to
// the whole program. Each CR of the text is a line break.
void MostrarErro(const std::string& texto);
// A completion: caption, a title line, the text, one Close button.
void MostrarConclusao(HWND dono, const std::string& legenda, const std::string& titulo, const std::string& texto);
// A question: caption, title line, text, the confirming button (with its
// mnemonic) and the cancelling one. Esc cancels; Enter confirms only when
// `confirmarPadrao`. True when confirmed.
bool Confirmar(HWND dono, const std::string& legenda, const std::string& titulo, const std::string& texto,
               const std::string& botaoConfirmar, const std::string& botaoCancelar, bool confirmarPadrao);
// The presenter's question.
bool Confirmar(HWND dono, const TPergunta& pergunta);

}  // namespace varelo::win32
