#pragma once
// Initialisation files with the semantics of the Windows profile functions:
// section and key names match without regard to case (ASCII), blanks around
// names and values are ignored when reading, a value is replaced in place, a
// new key goes to the end of its section, a new section to the end of the
// file. Files are Windows-1252 with CR LF.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varelo {

std::string LerValorIni(const std::filesystem::path& arquivo, const std::string& secao, const std::string& chave,
                        const std::string& padrao);

// Rewrites the file through a temporary file and a rename, so a failed write
// never leaves half a file; the file keeps its permissions. Raises EInOutError
// with the path when the file cannot be written.
void GravarValorIni(const std::filesystem::path& arquivo, const std::string& secao, const std::string& chave,
                    const std::string& valor);

// The keys and values of a section in file order; nullopt when the file or
// the section is missing.
std::optional<std::vector<std::pair<std::string, std::string>>> LerSecaoIni(const std::filesystem::path& arquivo,
                                                                            const std::string& secao);

// Removes the section with its keys (every section of that name), rewriting
// the file as GravarValorIni does; nothing happens when it is missing.
void ApagarSecaoIni(const std::filesystem::path& arquivo, const std::string& secao);

}  // namespace varelo
