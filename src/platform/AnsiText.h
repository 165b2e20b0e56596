#pragma once
// Text files in the ANSI code page: Windows-1252 (on Windows the machine's ANSI
// code page, which is Windows-1252 on the shops' machines), lines ended
// by CR LF, no byte-order mark. A character that the code page lacks is written
// as "?".
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varelo {

std::string Utf8ParaAnsi(std::string_view utf8);
std::string AnsiParaUtf8(std::string_view ansi);
// Whether the ANSI code page has the character.
bool RepresentavelEmAnsi(char32_t codepoint);

// Whole file as UTF-8 text. Raises EInOutError (with the path) when the file
// cannot be read.
std::string LerArquivoAnsi(const std::filesystem::path& caminho);

// Lines of a file (CR LF, LF or CR), as UTF-8, without their line ends.
std::vector<std::string> LerLinhasAnsi(const std::filesystem::path& caminho);

// Writes lines of UTF-8 text to an ANSI file, each followed by CR LF. Buffered;
// `Fechar` flushes and reports a failed write. Raises EInOutError with the path
// when the file cannot be created, written or closed.
class TArquivoTextoAnsi {
public:
    enum class Modo { Criar, Acrescentar };
    TArquivoTextoAnsi(const std::filesystem::path& caminho, Modo modo);
    ~TArquivoTextoAnsi();
    TArquivoTextoAnsi(const TArquivoTextoAnsi&) = delete;
    TArquivoTextoAnsi& operator=(const TArquivoTextoAnsi&) = delete;

    void EscreverLinha(std::string_view utf8);
    void Fechar();

private:
    void Falhar(const char* acao);
    std::filesystem::path FCaminho;
    std::FILE* FArquivo = nullptr;
    std::string FBuffer;
};

}  // namespace varelo
