#pragma once
// An operator at the Win32 windows, for the tests: the windows run on a
// thread of their own, with their message loop, as in the program; the test
// finds them by caption and control identifier, presses keys and clicks
// through SendInput, and reads back what they show. Every wait is bounded.
#include "platform/Windows.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace varelo::teste {

using namespace std::chrono_literals;

// Waits, polling, until `condicao` holds or `limite` passes; false then.
bool EsperarAte(const std::function<bool()>& condicao, std::chrono::milliseconds limite = 10s);

// The visible top-level window of this process whose caption is `legenda`
// (a dialog's class is "#32770"), waiting for it up to `limite`.
HWND EsperarJanela(const std::string& legenda, std::chrono::milliseconds limite = 10s);
// Every visible top-level window of this process, with its caption.
std::vector<std::pair<HWND, std::string>> JanelasVisiveis();

// A control anywhere under `janela` by identifier.
HWND ControleDe(HWND janela, int id);
std::string Texto(HWND janela);
// The texts of every visible child control of a dialog (message box or task
// dialog) but its buttons, in window order, joined by line breaks; what the
// operator reads.
std::string TextosDoDialogo(HWND dialogo);
// The button of a dialog whose text (without "&") is `texto`.
HWND BotaoDoDialogo(HWND dialogo, const std::string& texto);

// The window that has the keyboard's focus in the windows' thread.
HWND Foco(HWND qualquerJanelaDaThread);

// Input as the operator gives it.
void Teclar(WORD tecla, bool shift = false, bool alt = false);
void Digitar(const std::string& utf8);
void Clicar(HWND controle);
// Brings the window to the front, as a click on its taskbar button does.
void Ativar(HWND janela);
// Waits until a new window has settled: visible, in front, and no longer
// moved by the window manager (a click aims at where it stays).
bool EsperarAssentar(HWND janela);
// Presses a dialog's button as the system's own keyboard handling does.
void Pressionar(HWND botao);

// What the operator cannot see whole in a top-level window: the window out
// of its monitor's work area, a visible control out of its parent's client
// area, a painted label or flat button whose text is cut. One line each;
// empty when all is seen.
// `controles` false checks the window alone (the system's own dialogs).
std::string ForaDeVista(HWND janela, bool controles = true);
// The colour the screen shows at a point of a control, `x` and `y` in
// hundredths of its width and height from its top-left corner.
COLORREF CorNaTela(HWND controle, int x, int y);
// Whether the window's focused control shows its focus mark (the keyboard
// cues are on).
bool FocoVisivel(HWND controle);
// A picture of the screen for the one who runs the test by hand: when
// VARELO_FOTOS names a (Unix) folder, writes <nome>.pedido there and waits
// for <nome>.feito, written by whoever took the picture; nothing otherwise.
void Fotografar(const std::string& nome);

}  // namespace varelo::teste
