/*
 * Reads the pointer file line by line, converts each line from the ANSI code page, and puts it in
 * the names list when it starts with "[", otherwise in the values list.
 */
#include "util/Util.Apontamentos.h"

#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <fstream>

namespace varelo {

std::filesystem::path CaminhoApontamentos() { return PastaErp() / NomeArquivoApontamentos; }

std::string NomeDoCabecalho(const std::string& linha) {
    // Drops the first character unconditionally, so callers pass only lines that start with "[";
    // "[Loja]" gives "Loja".
    std::string nome = linha.substr(1);
    const size_t fecha = nome.find(']');
    if (fecha != std::string::npos) nome.erase(fecha, 1);
    return nome;
}

void CarregarApontamentos(const std::filesystem::path& arquivo, std::vector<std::string>& nomes,
                          std::vector<std::string>& valores) {
    std::error_code erro;
    // The error_code form reports a missing path as a status instead of throwing, so the checks
    // below choose the message.
    const auto estado = std::filesystem::status(arquivo, erro);
    if (std::filesystem::is_directory(estado))
        throw Exception("O arquivo de apontamento " + arquivo.string() + " é uma pasta, não um arquivo");
    if (std::filesystem::exists(estado) && !std::filesystem::is_regular_file(estado))
        throw Exception("O arquivo de apontamento " + arquivo.string() + " não é um arquivo comum");
    if (!std::filesystem::is_regular_file(estado)) throw Exception("Arquivo de apontamento não encontrado");
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) throw Exception("Erro na abertura do arquivo");
    std::string linha;
    while (std::getline(entrada, linha)) {
        // Binary mode keeps the CR of CRLF lines, so it is removed here before the line is
        // converted and tested.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        std::string texto = AnsiParaUtf8(linha);
        if (!texto.empty() && texto[0] == '[') {
            nomes.push_back(NomeDoCabecalho(texto));
        } else {
            valores.push_back(std::move(texto));
        }
    }
    // Reaching the end sets only failbit and eofbit; badbit means the read itself failed.
    if (entrada.bad()) throw EInOutError("Erro de leitura do arquivo " + arquivo.string());
}

}  // namespace varelo
