#pragma once
// What every window of a skin does for its presenter: the controls that carry
// behaviour, named by an enumeration of each window, and the boxes that the
// window owns. The presenter says what to show; the skin only draws it.
#include "presenter/Presenter.Mensagens.h"

#include <string>

namespace varelo {

// The controls of one window, named by `TControle`. A skin need only act on
// the controls that the window's enumeration lists.
template <class TControle>
class IViewControles {
public:
    virtual ~IViewControles() = default;
    // The control's text: a label's or a button's caption, an edit's content.
    virtual void DefinirTexto(TControle controle, const std::string& texto) = 0;
    virtual std::string Texto(TControle controle) const = 0;
    virtual void DefinirVisivel(TControle controle, bool visivel) = 0;
    virtual void DefinirHabilitado(TControle controle, bool habilitado) = 0;
    // Moves the keyboard focus to the control.
    virtual void Focar(TControle controle) = 0;
};

class IViewJanela {
public:
    virtual ~IViewJanela() = default;
    // Shows the window, not modal (its show handler then reaches the presenter).
    virtual void Mostrar() = 0;
    virtual void Esconder() = 0;
    virtual bool Visivel() const = 0;
    // The window's caption (names its taskbar button even when not drawn).
    virtual void DefinirLegenda(const std::string& legenda) = 0;
    // The wait cursor over the whole program, on or off.
    virtual void DefinirEspera(bool espera) = 0;

    // Boxes owned by this window, modal; each returns when the operator
    // closes it. Each CR, or CR LF, of a text is a line break.
    // A plain message box: the module's title as caption, one OK button.
    virtual void MostrarMensagem(const std::string& texto) = 0;
    // The completion dialog of an operation: caption, title line, text, one
    // Close button.
    virtual void MostrarConclusao(const TConclusao& conclusao) = 0;
    // A question: true when the operator confirmed.
    virtual bool Confirmar(const TPergunta& pergunta) = 0;
};

}  // namespace varelo
