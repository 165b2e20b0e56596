#pragma once
// Files that two runs must never share. Two imports started in the same
// second (two scheduled runs on two databases, say) would otherwise write the
// same temporary file and rename it over each other's backup.
#include <filesystem>
#include <string>

namespace varelo {

// Read and write for the owner, read for the group: backups and exports lie
// in a folder that the operators' group shares.
inline constexpr unsigned ModoArquivoCompartilhado = 0640;

// Creates an empty file of its own, named `prefixo` + "." + a part unique to
// this process and call + `sufixo`, exclusively (never opening a file that
// exists), with ModoArquivoCompartilhado, and returns its name. Raises
// EInOutError when the folder cannot take it.
std::filesystem::path CriarArquivoExclusivo(const std::string& prefixo, const std::string& sufixo);

// Gives `de` the name `para` unless `para` exists: true when renamed, false
// when the name is taken (and `de` stays as it was). Never replaces a file.
// Raises EInOutError for any other failure.
bool RenomearSemSubstituir(const std::filesystem::path& de, const std::filesystem::path& para);

// A write beyond the process's file-size limit must fail with an error the
// program reports ("File too large"), not end the process by its signal
// before the temporary file is removed. Called once at start-up.
void IgnorarSinalDeTamanhoDeArquivo();

}  // namespace varelo
