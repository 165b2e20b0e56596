/*
 * Gives each window its own block of a hundred numbers: 100s for the database choice, 200s for
 * login, 300s for the main window, 400s for the overlay and 500s for the preview. A new control
 * takes the next free number in its window's block. As constexpr values they can be used as case
 * labels, as the Comando handlers do. Every value is at least 100, so none of them collides with
 * IDOK or IDCANCEL, which Comando also switches on.
 */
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
// The check started from here reports in the window that uses 110 to 114.
inline constexpr int btn_verificar = 109;
// The report of its check.
inline constexpr int lblTituloVerificacao = 110;
inline constexpr int lblOrientacaoVerificacao = 111;
inline constexpr int memRelatorioVerificacao = 112;
inline constexpr int btnCopiarVerificacao = 113;
// TViewFormVerificacao::Comando matches 113 and 114 only when BN_CLICKED is the notification code.
inline constexpr int btnFecharVerificacao = 114;

}  // namespace varelo::win32::ids

namespace varelo::win32::ids {

// Login window.
inline constexpr int pnl_central = 200;
inline constexpr int pnl_principal = 201;
inline constexpr int btn_servidor = 202;
inline constexpr int pnl_usuario = 203;
inline constexpr int lbl_nome_usuario = 204;
inline constexpr int edt_nome_usuario = 205;
inline constexpr int pnl_barra_nome = 206;
inline constexpr int pnl_senha = 207;
inline constexpr int lbl_senha = 208;
inline constexpr int edt_senha = 209;
inline constexpr int pnl_barra_senha = 210;
inline constexpr int pnlLembrarme = 211;
inline constexpr int ChkLembrarme = 212;
inline constexpr int pnl_loja = 213;
inline constexpr int lbl_loja = 214;
inline constexpr int cbx_lojas = 215;
inline constexpr int pnl_barra_loja = 216;
inline constexpr int pnl_entrar_login = 217;
inline constexpr int btn_entrar_login = 218;
inline constexpr int pnl_cancelar = 219;
inline constexpr int btn_cancelar = 220;
inline constexpr int pnl_suspenso = 221;
inline constexpr int lblLoginTituloLogin = 222;
inline constexpr int lblLoginSubtituloLogin = 223;
inline constexpr int img_logo_empresa = 224;
// The login block ends at 225, which leaves 226 to 299 free.
inline constexpr int lbl_banco_login = 225;

}  // namespace varelo::win32::ids

namespace varelo::win32::ids {

// Main window.
inline constexpr int pnlTop = 300;
inline constexpr int pnlTituloLogo = 301;
inline constexpr int lblTituloLoja = 302;
inline constexpr int lblTituloCNPJ = 303;
inline constexpr int lblTituloUsuario = 304;
inline constexpr int lblTituloModulo = 305;
inline constexpr int pnlClientLeft = 306;
inline constexpr int pnlClientLeft2 = 307;
inline constexpr int pnlClientLeft3 = 308;
inline constexpr int pnlExportacao = 309;
inline constexpr int pnlImportar = 310;
inline constexpr int pnlProgresso = 311;
inline constexpr int lblTituloExportacao = 312;
inline constexpr int lblSubtituloExportacao = 313;
inline constexpr int pnlBtnIniciarExportacao = 314;
inline constexpr int spdBtnIniciarExportacao = 315;
inline constexpr int lblEscolhaArquivo = 316;
inline constexpr int lblSubtituloImportacao = 317;
inline constexpr int lblAtencao = 318;
inline constexpr int lblNomeArquivo = 319;
inline constexpr int pnlBtnSelecionar = 320;
inline constexpr int spdBtnSelecionar = 321;
inline constexpr int pnlBtnImportar = 322;
inline constexpr int pnlBtnPrevisualizar = 323;
inline constexpr int spdBtnPrevisualizar = 324;
inline constexpr int pnlBtnImportarPlanilha = 325;
inline constexpr int spdBtnImportar = 326;
inline constexpr int lblProgressoTitulo = 327;
// The main window's controls end at 328, and the menu items start at 340 after a gap.
inline constexpr int lblProgressoSubtitulo = 328;
// Menu items.
inline constexpr int SMIMendesExportacaoImportacao = 340;
// The two menu items share the main window's block with its controls, so new controls must skip
// 340 and 341.
inline constexpr int SMRestaurarBackup = 341;

// Loading overlay.
inline constexpr int imgGIFLoading = 400;
inline constexpr int pnlAcompanhamento = 401;
inline constexpr int lblPasso = 402;
inline constexpr int lblContagem = 403;
inline constexpr int lblCancelamento = 404;
// Distinct from btn_cancelar (220) of the login window, despite the similar name.
inline constexpr int btnCancelar = 405;

// Preview dialog.
inline constexpr int lblTituloPrevia = 500;
inline constexpr int lblPlanilha = 501;
inline constexpr int lblResumo = 502;
inline constexpr int lblArquivoPrevia = 503;
inline constexpr int lblColuna = 504;
inline constexpr int cbxColuna = 505;
inline constexpr int tblAlteracoes = 506;
inline constexpr int btnImportarPrevia = 507;
// The preview block ends here, at 508.
inline constexpr int btnFecharPrevia = 508;

}  // namespace varelo::win32::ids
