#pragma once
// The texts of the windows and of their boxes, written once for every skin:
// the error box's format, the counts as the overlay and the preview show
// them, the titles of the progress panel, the questions.
#include "controller/Controller.Comparacao.h"
#include "controller/Controller.Operacoes.h"

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace varelo {

// The completion dialog of an operation.
struct TConclusao {
    std::string Legenda;  // window caption ("Importação")
    std::string Titulo;   // the title line
    std::string Texto;    // the lines under it (CR LF between them)
};

// A question with a confirming button and a cancelling one. Esc always cancels;
// Enter confirms only when `ConfirmarPadrao` (the default button is the one
// that writes nothing otherwise).
struct TPergunta {
    std::string Legenda;
    std::string Titulo;
    std::string Texto;
    std::string BotaoConfirmar;  // with its mnemonic ("&Restaurar")
    std::string BotaoCancelar;   // the one that writes nothing ("&Cancelar")
    bool ConfirmarPadrao = false;
};

// "Componente: " + component + CR + "Mensagem:  " + kind name + CR + message.
std::string TextoErroAplicacao(const std::string& componente, const std::string& tipo, const std::string& mensagem);
// The error box's text for a failure raised in a handler of the window
// `componente`; empty for the silent abort, which shows nothing.
std::string TextoErroAplicacao(const std::string& componente, const std::exception& e);

// A count with its thousands grouped as the regional decimal separator asks
// ("." beside ",", "," beside ".").
std::string NumeroAgrupado(size_t n);

// "Linhas lidas: 1.234 de 100.000" and "Produtos gravados: …", as the overlay
// shows them (LF between the lines); empty when nothing was counted yet.
std::string TextoContagem(const TProgresso& p);

// The line that an export's completion adds, in its dialog and on the
// progress panel: how many products the file holds and where it went (the
// file the operator sends to GT++).
std::string LinhaExportacao(const TResultadoExportacao& r);

// The lines of counts that the preview dialog shows, one per line, as the
// operator reads them (codes repeated and not found named, the first few).
std::vector<std::string> LinhasResumoComparacao(const TComparacao& c);

// The warning of a sheet (or a backup) many of whose codes are not in this
// database: the likely sign of a file made for another shop or database.
// Empty when MuitosCodigosNaoEncontrados does not hold. `doArquivo`: "da
// planilha" or "do backup".
std::string AvisoCodigosNaoEncontrados(const TComparacao& c, const std::string& doArquivo);

// When a backup was taken: from its name (Backup_Produtos_ddmmyy_hhmmss),
// else the file's own time, as the regional settings write date and time;
// "desconhecida" when neither is known.
std::string DataDoBackup(const std::string& ACaminhoBackup);

// Texts of the login window.
inline constexpr const char* TextoInformeUsuario = "Informe o usuário";
inline constexpr const char* TextoUsuarioSenhaInvalidos = "Usuário e/ou senha inválido(a)(s)";
inline constexpr const char* TextoSubtituloLogin = "Informe usuário e senha para acessar o sistema";

// Texts of the database choice window.
inline constexpr const char* TextoEscolhaBanco = "Escolha o banco de dados";

// Texts of the main window and of the overlay.
inline constexpr const char* TextoTituloModuloIMendes = "Integrações / IMendes / Exportação e Importação";
inline constexpr const char* TextoAguardeOperacao =
    "Aguarde o término da operação em andamento antes de fechar o programa.";
inline constexpr const char* TextoImportacaoFalhou = "Falha na importação";
inline constexpr const char* TextoExportacaoFalhou = "Falha na exportação";
inline constexpr const char* TextoPreviaFalhou = "Falha na pré-visualização";
inline constexpr const char* TextoRestauracaoFalhou = "Falha na restauração";
inline constexpr const char* TextoRestauracaoNaoRealizada = "Restauração não realizada";
inline constexpr const char* TextoImportacaoNaoRealizada = "Importação não realizada";
inline constexpr const char* TextoCancelada = "Operação cancelada";
inline constexpr const char* TextoCancelamentoPedido = "Cancelando... aguarde.";
inline constexpr const char* TextoCancelamentoRecusado =
    "A gravação dos produtos já começou e não pode mais ser cancelada.";
inline constexpr const char* TextoFalhaDesconhecida = "Falha desconhecida";
inline constexpr const char* TextoCodigoRepetido = "Código repetido na planilha";
// "2, 5 e 9".
std::string ListaDeLinhas(const std::vector<size_t>& linhas);
inline constexpr const char* TextoPreviaSemArquivo = "A prévia não pôde ser gravada em arquivo: ";
inline constexpr const char* TextoPreviaSemAlteracoes =
    "Esta planilha não altera nenhum produto deste banco de dados: não há o que importar.";

}  // namespace varelo
