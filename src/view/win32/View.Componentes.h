#pragma once
// The building blocks of the Win32 windows: the layouts' colours, fonts by
// pixel size scaled to the monitor's DPI, panels painted in a colour, labels
// painted by us (colour, font, alignment, wrapping), and owner-drawn flat
// buttons with the hand cursor. Sizes are given in the layouts' pixels (96
// DPI) and scaled where a window is laid out.
#include "view/win32/View.Win32.h"

#include <functional>
#include <string_view>

namespace varelo::win32 {

inline constexpr COLORREF CorBranca = RGB(255, 255, 255);
inline constexpr COLORREF CorNavy = RGB(0, 0, 128);
inline constexpr COLORREF CorCinzaEscuro = RGB(56, 56, 56);
inline constexpr COLORREF CorCinzaClaro = RGB(240, 240, 240);
inline constexpr COLORREF CorSilver = RGB(192, 192, 192);
inline constexpr COLORREF CorCinza = RGB(128, 128, 128);
inline constexpr COLORREF CorAzulEscuro = RGB(9, 21, 113);
inline constexpr COLORREF CorQuaseBranca = RGB(251, 251, 251);
inline constexpr COLORREF CorPainel = RGB(79, 94, 107);
inline constexpr COLORREF CorBotaoVerde = RGB(56, 176, 0);
inline constexpr COLORREF CorBotaoAzul = RGB(0, 102, 255);
inline constexpr COLORREF CorBotaoPrevia = RGB(0, 110, 120);
inline constexpr COLORREF CorCaminho = RGB(123, 252, 101);
inline constexpr COLORREF CorBotaoCancelar = RGB(180, 40, 40);
inline constexpr COLORREF CorAviso = RGB(255, 214, 102);
// The colour made transparent in the loading overlay.
inline constexpr COLORREF CorFuchsia = RGB(255, 0, 255);
// The system's button-shadow colour.
COLORREF CorSombraBotao();

// A font by family, pixel height of its characters at 96 DPI, and weight.
struct TFonte {
    const wchar_t* Familia = L"Segoe UI";
    int Pixels = 12;
    int Peso = FW_NORMAL;
};
inline TFonte Segoe(int px, int peso = FW_NORMAL) { return {L"Segoe UI", px, peso}; }
inline TFonte Roboto(int px, int peso = FW_NORMAL) { return {L"Roboto", px, peso}; }

// The font at that DPI; made once and kept for the process's life.
HFONT ObterFonte(const TFonte& fonte, UINT dpi);
// The DPI of the monitor the window is on (96 before Windows 10's per-window value).
UINT DpiDe(HWND janela);
inline int Escalar(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// The window classes of the blocks below; once per process, before any window.
void RegistrarClasses();

// The background colour a container paints (panels and the windows record theirs).
void DefinirFundo(HWND janela, COLORREF cor);
COLORREF FundoDe(HWND janela);

// A child window painted in one colour, optionally with a one-pixel frame.
// It passes its children's commands and notifications up to its parent, so
// that the window handles every control's events in one place.
HWND NovoPainel(HWND pai, int id, COLORREF cor, COLORREF moldura = CLR_NONE);

// A label painted by us: its text (the window text), colour, font and a
// DrawText format (DT_LEFT, DT_CENTER, DT_RIGHT, DT_WORDBREAK, DT_VCENTER...).
HWND NovoRotulo(HWND pai, int id, std::string_view texto, COLORREF cor, const TFonte& fonte,
                UINT formato = DT_LEFT | DT_WORDBREAK);
// The height the label's text needs at its width.
int AlturaDoTexto(HWND rotulo, int largura);
// Whether a painted label's or a flat button's text is drawn whole in the
// control as it is now sized: no line cut at the bottom, no ellipsis, no
// word past the edge. Other controls: true.
bool TextoCabe(HWND controle);

// A picture drawn by `desenhar` in the control's rectangle, on its parent's
// colour; it takes no input.
using TDesenhoFigura = std::function<void(HDC, const RECT&, UINT dpi)>;
HWND NovaFigura(HWND pai, int id, TDesenhoFigura desenhar);

// An owner-drawn flat button: filled with `fundo`, its text centred in
// `texto`'s colour and the font, the hand cursor, a frame of `foco`'s colour
// when it has the keyboard's focus. `figura`, when given, draws a picture
// above the text in the rectangle it gets (of LadoFigura pixels), or fills
// the whole button when LadoFigura is 0.
struct TEstiloBotao {
    COLORREF Fundo = CorNavy;
    COLORREF Texto = CorBranca;
    COLORREF TextoDesabilitado = RGB(130, 130, 190);
    COLORREF Foco = CorBranca;
    TFonte Fonte = Segoe(15, FW_BOLD);
    std::function<void(HDC, const RECT&, UINT dpi)> Figura;
    int LadoFigura = 0;
};
HWND NovoBotaoPlano(HWND pai, int id, std::string_view texto, TEstiloBotao estilo, bool paradaTab = true);

// A system control (edit, list box, combo box, check box) with its font and
// colours; the font follows the DPI with AtualizarFontes.
HWND NovoControle(HWND pai, int id, const wchar_t* classe, DWORD estilo, std::string_view texto, const TFonte& fonte,
                  COLORREF corTexto = CorCinzaEscuro, COLORREF fundo = CorBranca);
// Gives every system control under `raiz` its font at the current DPI.
void AtualizarFontes(HWND raiz);

// What a window procedure hands to the blocks: owner drawing and the colours
// of the system controls. True when the message was taken, with its result.
bool TratarMensagemDeControles(HWND janela, UINT mensagem, WPARAM w, LPARAM l, LRESULT& resultado);

// Position and size in the layout's pixels, scaled to the window's DPI.
void Posicionar(HWND controle, int x, int y, int largura, int altura, UINT dpi);

// The wait cursor over every window of the program, on or off (the
// windows' own and the buttons' cursors give way to it).
void DefinirEspera(bool espera);
bool EmEspera();

// The hand cursor over a control.
void CursorDeMao(HWND controle);

}  // namespace varelo::win32
