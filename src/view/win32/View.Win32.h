#pragma once
// What every unit of the Win32 windows shares: the system's headers with
// Common Controls 6 and the conversions between the program's UTF-8 texts and
// the UTF-16 of the window functions.
#include "platform/Windows.h"

#include <commctrl.h>
#include <string>
#include <string_view>

namespace varelo::win32 {

inline std::wstring W(std::string_view utf8) { return windows::Utf8ParaUtf16(utf8); }
inline std::string U8(std::wstring_view utf16) { return windows::Utf16ParaUtf8(utf16); }

// A message box's text as the windows show it: the module's messages break
// lines with a CR alone, which an edit or a label would not break on.
std::wstring TextoDaTela(std::string_view utf8);

// The text of a window or control, as UTF-8.
std::string TextoDe(HWND janela);
void DefinirTexto(HWND janela, std::string_view utf8);

// The messages the windows send themselves. A worker's hand-over carries a
// pointer to the work in lParam (see View.Entrega.h).
inline constexpr UINT WM_VARELO_ENTREGA = WM_APP + 1;
// The main window frees the closed preview dialog.
inline constexpr UINT WM_VARELO_FECHAR_PREVIA = WM_APP + 2;
// Posted to the main window activated while an operation's overlay shows:
// the overlay takes the activation, once the activation at hand is done.
inline constexpr UINT WM_VARELO_ATIVAR_SOBREPOSICAO = WM_APP + 3;

}  // namespace varelo::win32
