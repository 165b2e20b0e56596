#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/XlsxLinha.h"

namespace varelo {

// --- Log ("logvarelo.txt" in the current working folder) ---
inline constexpr const char* NomeArquivoLog = "logvarelo.txt";
// Counts the entry and, when `gravar` is true, writes it. Never fails.
void GravarLog(const std::string& texto, bool gravar = true);
// Appends one line, rotating the full file first. Raises Exception.
void GravarArquivoLog(const std::string& linha);
bool LogDentroDoLimite(const std::string& arquivo);
int64_t TamanhoArquivo(const std::string& arquivo);
// The process's entry counter (tests start runs afresh with it).
int64_t ContadorLog();
void ReiniciarContadorLog();

// --- Text utilities ---
std::string SomenteNumeros(std::string_view texto);
std::string ExtrairEntre(std::string_view texto, std::string_view inicio, std::string_view fim);
std::string VersaoExecutavel();

// --- Settings file "confvarelo.ini" beside the executable ---
inline constexpr const char* NomeArquivoConfiguracao = "confvarelo.ini";
std::string CaminhoConfiguracao();
std::string LerConfiguracao(const std::string& secao, const std::string& chave, const std::string& padrao);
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
