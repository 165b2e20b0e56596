#pragma once
#include "platform/xlsx/XlsxLinha.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelo {

// --- Log ("logvarelo.txt" in the Varelo folder of the ERP folder) ---
// One log per installation, wherever the program was started from (a
// console opened elsewhere, a scheduled task started in System32).
inline constexpr const char* NomeArquivoLog = "logvarelo.txt";
// <ERP folder>/Varelo, or the folder a test set.
std::filesystem::path PastaLog();
// Tests keep their log in a folder of their own; nullopt gives the default back.
void DefinirPastaLog(const std::optional<std::filesystem::path>& pasta);
std::filesystem::path CaminhoArquivoLog();
// Counts the entry and, when `gravar` is true, writes it (from any thread).
// Never fails: a log that cannot be written is told once per process to the
// warning below, and the caller carries on.
void GravarLog(const std::string& texto, bool gravar = true);
// A text for one line of the log: its line breaks become "; ", so that a
// server's message of several lines stays one event.
std::string EmUmaLinha(const std::string& texto);
// Who hears of the first log line that could not be written (standard error
// when nobody was set). Called on the thread that logged, at most once.
using TAvisoFalhaLog = std::function<void(const std::string&)>;
void DefinirAvisoFalhaLog(TAvisoFalhaLog aviso);
// Appends one line to CaminhoArquivoLog(), rotating the full file first.
// Raises Exception.
void GravarArquivoLog(const std::string& linha);
bool LogDentroDoLimite(const std::filesystem::path& arquivo);
int64_t TamanhoArquivo(const std::filesystem::path& arquivo);
// The process's entry counter (tests start runs afresh with it, and with
// the warning of a failed log not yet given).
int64_t ContadorLog();
void ReiniciarContadorLog();

// --- Text utilities ---
std::string SomenteNumeros(std::string_view texto);
std::string ExtrairEntre(std::string_view texto, std::string_view inicio, std::string_view fim);
std::string VersaoExecutavel();

// --- Settings files "confvarelo.ini" ---
// Several operator accounts may share a workstation. The installation's
// section [Instalacao] lies in the file beside the executable, per machine,
// and the program never writes it. Each account keeps its remembered login in
// a file of its own: under $XDG_CONFIG_HOME/varelo/ (~/.config/varelo/),
// readable and writable by that account only; on Windows under the account's
// application data (%APPDATA%\Varelo\), each value sealed with the account's
// own protection (DPAPI), a value that cannot be unsealed read as missing.
// On Windows a remembered login that an earlier version left in the shared
// file is read until the account's first write, which moves it over and
// removes it from the shared file.
inline constexpr const char* NomeArquivoConfiguracao = "confvarelo.ini";
inline constexpr const char* NomePastaConfiguracaoUsuario = "varelo";
// The installation's file, beside the executable: never created nor written.
std::string CaminhoConfiguracaoInstalacao();
// The operator's own settings file; created empty, for its owner only, when
// missing (with its folder). Raises EInOutError with the path
// when it cannot be created.
std::string CaminhoConfiguracao();
// Section "Instalacao" comes from the installation's file, every other
// section from the operator's own file.
std::string LerConfiguracao(const std::string& secao, const std::string& chave, const std::string& padrao);
// Raises Exception for section "Instalacao", which belongs to the administrator.
void GravarConfiguracao(const std::string& secao, const std::string& chave, const std::string& valor);

// --- Workbook ---
// The first worksheet's used range as rows of texts, every row as wide as the
// range. Implemented with the workbook reader of the platform.
using TTabelaTexto = std::vector<std::vector<std::string>>;
TTabelaTexto LerPlanilhaExcel(const std::string& caminho);
// The same range with each row in one piece (xlsx::TLinhaTextos): the same
// texts, in a fraction of the memory; a row may stop at its last written cell.
std::vector<xlsx::TLinhaTextos> LerPlanilhaExcelEmLinhas(const std::string& caminho);

}  // namespace varelo
