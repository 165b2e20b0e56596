#pragma once
// The ERP's kelmo.ini as the database choice lists it: every line starting
// with "[" names a database, every other line is a pointer line, and the two
// lists are paired by position only (the file is not read as an INI file).
#include <filesystem>
#include <string>
#include <vector>

namespace varelo {

inline constexpr const char* NomeArquivoApontamentos = "kelmo.ini";

// kelmo.ini in the ERP folder.
std::filesystem::path CaminhoApontamentos();

// Appends the names and the pointer lines of the file to the two lists.
// Raises Exception "Arquivo de apontamento não encontrado" when the file is
// missing, a message that says so when the path is a folder or not a plain
// file, and "Erro na abertura do arquivo" when it cannot be opened; what
// was read before a later failure stays in the lists.
void CarregarApontamentos(const std::filesystem::path& arquivo, std::vector<std::string>& nomes,
                          std::vector<std::string>& valores);

// A header line's name: the first "[" removed, then the first "]" after it.
std::string NomeDoCabecalho(const std::string& linha);

}  // namespace varelo
