#pragma once
// The message boxes and dialogs of the windows, in one place so that tests
// can answer them: with a hook installed nothing is shown, the hook receives
// what would have been shown and the call returns at once.
#include "presenter/Presenter.Mensagens.h"

#include <functional>
#include <string>

class QMessageBox;
class QString;
class QWidget;

namespace varelo {

enum class TTipoMensagem {
    Informacao,   // plain message box with one OK button
    Erro,         // the application-wide error box (error icon, OK)
    Conclusao,    // the completion dialog of an import or export (one Close button)
    Confirmacao,  // a question with a confirming and a cancelling button
};

struct TMensagemExibida {
    TTipoMensagem Tipo = TTipoMensagem::Informacao;
    std::string Legenda;  // window caption
    std::string Titulo;   // main line of the completion dialog
    std::string Texto;    // the message as built (CR kept)
};

using TGanchoMensagens = std::function<void(const TMensagemExibida&)>;
// The answer to a question while the hook is installed: true confirms.
using TGanchoResposta = std::function<bool(const TMensagemExibida&)>;

// A message as the boxes show it: each CR, or CR LF, a line break.
QString TextoDaTela(const std::string& texto);

// Installs (or, with an empty function, removes) the hook.
void DefinirGanchoMensagens(TGanchoMensagens gancho);
// Installs the answer to questions; without one, a hooked question is declined.
void DefinirGanchoResposta(TGanchoResposta gancho);

// Plain message box with the module's title as caption and one OK button.
void MostrarMensagem(QWidget* dono, const std::string& texto);
// Modal error box, error icon, one OK button, centred on the screen. Each CR
// of the text shows as a line break.
void MostrarErro(const std::string& texto);
// Completion dialog: caption, a title line, the text and one Close button.
void MostrarConclusao(QWidget* dono, const std::string& legenda, const std::string& titulo, const std::string& texto);

// A question: caption, a title line, the text, a confirming and a cancelling
// button (with their mnemonics). Esc cancels; Enter confirms only when
// `confirmarPadrao`. True when confirmed.
bool Confirmar(QWidget* dono, const std::string& legenda, const std::string& titulo, const std::string& texto,
               const std::string& botaoConfirmar, const std::string& botaoCancelar, bool confirmarPadrao);

// The same for a presenter's completion and question.
void MostrarConclusao(QWidget* dono, const TConclusao& conclusao);
bool Confirmar(QWidget* dono, const TPergunta& pergunta);

// The question itself, not yet shown (the caller owns it); its escape button
// is the cancelling one.
QMessageBox* NovoDialogoConfirmacao(QWidget* dono, const std::string& legenda, const std::string& titulo,
                                    const std::string& texto, const std::string& botaoConfirmar,
                                    const std::string& botaoCancelar, bool confirmarPadrao);

// The completion dialog itself, not yet shown (the caller owns it).
QMessageBox* NovoDialogoConclusao(QWidget* dono, const std::string& legenda, const std::string& titulo,
                                  const std::string& texto);

}  // namespace varelo
