#pragma once
// The control identifiers of the Win32 windows. The tests find the controls
// by them, as an operator finds them by their place.
namespace varelo::win32::ids {

// Database choice window.
inline constexpr int pnlGeral = 100;
inline constexpr int lblLoginTitulo = 101;
inline constexpr int lblLoginSubtitulo = 102;
inline constexpr int lbApontamentos = 103;
inline constexpr int Image1 = 104;
inline constexpr int pnlMostBottom = 105;
inline constexpr int pnl_entrar = 106;
inline constexpr int btn_entrar = 107;
inline constexpr int lblVersao = 108;

}  // namespace varelo::win32::ids
