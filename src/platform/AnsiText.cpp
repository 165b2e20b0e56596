/*
 * Converts text between UTF-8 and the ANSI code page, and reads and writes whole ANSI text files
 * with that conversion. On Windows the conversion goes through UTF-16 and the system's code page
 * functions. Elsewhere a fixed table maps bytes 0x80 to 0x9F, and every other byte maps to the
 * code point of the same value. Readers load the whole file and convert it in one pass. The writer
 * converts each line, buffers it and writes in 64 KiB blocks, so Fechar must run to write the tail
 * and report a failed write.
 */
#include "platform/AnsiText.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include "platform/Windows.h"
#endif

namespace varelo {

#ifdef _WIN32
// On Windows the files are in the machine's ANSI code page, as the ERP's own
// are: Windows-1252 on the shops' Brazilian machines, whatever else another
// machine is set to. No "best fit" replacement: a character the code page
// lacks becomes "?", as on other systems.
namespace {
// With a UTF-8 ANSI code page every converter passes text through unchanged and every character
// counts as representable.
bool CodePageUtf8() { return GetACP() == CP_UTF8; }

std::string Utf16ParaAnsi(std::wstring_view texto) {
    if (texto.empty()) return {};
    // Two passes: the first, with no buffer, measures the output; the second fills r of exactly
    // that size.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, texto.data(), static_cast<int>(texto.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string r(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, texto.data(), static_cast<int>(texto.size()), r.data(), n,
                        nullptr, nullptr);
    return r;
}
}  // namespace

bool RepresentavelEmAnsi(char32_t codepoint) {
    if (codepoint == U'?' || CodePageUtf8()) return true;
    std::string utf8;
    AcrescentarUtf8(utf8, codepoint);
    const std::wstring texto = windows::Utf8ParaUtf16(utf8);
    // Only the flag matters here: the system sets it when any character needed the default
    // replacement. No output is kept.
    BOOL substituido = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr,
                        &substituido);
    return !substituido;
}

std::string Utf8ParaAnsi(std::string_view utf8) {
    bool soAscii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            soAscii = false;
            break;
        }
    }
    // Input with no byte at 0x80 or above is returned as it is, without the trip through UTF-16.
    if (soAscii || CodePageUtf8()) return std::string(utf8);
    // Built by code point: a character beyond the 16-bit plane (two UTF-16
    // units) is one "?", not two.
    std::wstring texto;
    texto.reserve(utf8.size());
    for (char32_t cp : Utf8ParaCodepoints(utf8)) texto.push_back(cp > 0xFFFF ? L'?' : static_cast<wchar_t>(cp));
    return Utf16ParaAnsi(texto);
}

std::string AnsiParaUtf8(std::string_view ansi) {
    if (ansi.empty() || CodePageUtf8()) return std::string(ansi);
    // Same two passes as Utf16ParaAnsi: measure, then fill a buffer of that size.
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring texto(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), texto.data(), n);
    return windows::Utf16ParaUtf8(texto);
}
#else
namespace {

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined
// map to the C1 control of the same code, as Windows itself does.
constexpr char16_t kAlto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ParaAnsi(char32_t cp) {
    // ASCII and 0xA0 to 0xFF have the same value in Windows-1252 as in Unicode; only 0x80 to 0x9F
    // need the table.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i) {
        // Linear search of the 32 entries; index i stands for byte 0x80 + i.
        if (kAlto[i] == cp) return static_cast<char>(0x80 + i);
    }
    // Any code point found in neither direct range nor the table becomes '?'.
    return '?';
}

}  // namespace

// '?' is accepted first because ParaAnsi returns '?' both for '?' itself and for a character it
// lacks.
bool RepresentavelEmAnsi(char32_t codepoint) { return codepoint == U'?' || ParaAnsi(codepoint) != '?'; }

std::string Utf8ParaAnsi(std::string_view utf8) {
    std::string r;
    // One output byte per code point never exceeds the UTF-8 input length, so this reserve is
    // enough.
    r.reserve(utf8.size());
    bool soAscii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            soAscii = false;
            break;
        }
    }
    if (soAscii) return std::string(utf8);
    for (char32_t cp : Utf8ParaCodepoints(utf8)) {
        r.push_back(ParaAnsi(cp));
    }
    return r;
}

std::string AnsiParaUtf8(std::string_view ansi) {
    std::string r;
    // Bytes 0x80 and up grow to two or three UTF-8 bytes; the extra eighth is room for that
    // growth.
    r.reserve(ansi.size() + ansi.size() / 8);
    for (char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            r.push_back(c);
        } else if (b < 0xA0) {
            // Bytes 0x80 to 0x9F are looked up in the table: byte 0x85 reads kAlto[5].
            AcrescentarUtf8(r, kAlto[b - 0x80]);
        } else {
            // 0xA0 to 0xFF become the code point of the same value.
            AcrescentarUtf8(r, b);
        }
    }
    return r;
}
#endif

std::string LerArquivoAnsi(const std::filesystem::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) {
        throw ErroDeArquivo("abrir", caminho, errno);
    }
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    // Only bad() counts as a read failure; reaching end of file does not.
    if (in.bad()) {
        throw EInOutError(fmt::format("Não foi possível ler o arquivo \"{}\"", caminho.string()));
    }
    // The whole file is converted once, so the lines that LerLinhasAnsi splits are already UTF-8.
    return AnsiParaUtf8(conteudo.str());
}

std::vector<std::string> LerLinhasAnsi(const std::filesystem::path& caminho) {
    const std::string texto = LerArquivoAnsi(caminho);
    std::vector<std::string> linhas;
    size_t ini = 0;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            // Each CR, LF or CR LF ends a line; two ends in a row give an empty line.
            linhas.emplace_back(texto, ini, i - ini);
            // CR LF is a single line end: the LF is skipped so that it does not end a second,
            // empty line.
            if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            ini = i + 1;
        }
    }
    // Text after the last line end is one more line, and a final line end adds no empty line.
    // Example: "a\r\nb" gives "a" and "b"; "a\n" gives only "a".
    if (ini < texto.size()) linhas.emplace_back(texto, ini, std::string::npos);
    return linhas;
}

TArquivoTextoAnsi::TArquivoTextoAnsi(const std::filesystem::path& caminho, Modo modo) : FCaminho(caminho) {
#ifdef _WIN32
    // Criar empties an existing file and Acrescentar appends to it; binary mode writes CR LF
    // exactly as given.
    FArquivo = _wfopen(caminho.c_str(), modo == Modo::Criar ? L"wb" : L"ab");
#else
    FArquivo = std::fopen(caminho.c_str(), modo == Modo::Criar ? "wb" : "ab");
#endif
    if (!FArquivo) Falhar("criar");
}

TArquivoTextoAnsi::~TArquivoTextoAnsi() {
    // Closes without writing FBuffer, so buffered lines reach the file only through Fechar or a 64
    // KiB flush.
    if (FArquivo) std::fclose(FArquivo);
}

void TArquivoTextoAnsi::EscreverLinha(std::string_view utf8) {
    FBuffer += Utf8ParaAnsi(utf8);
    FBuffer += "\r\n";
    // Writes once the buffer reaches 65536 bytes, so small lines do not cost one write each.
    if (FBuffer.size() >= (1u << 16)) {
        if (std::fwrite(FBuffer.data(), 1, FBuffer.size(), FArquivo) != FBuffer.size()) Falhar("gravar");
        FBuffer.clear();
    }
}

void TArquivoTextoAnsi::Fechar() {
    if (!FArquivo) return;
    // An empty buffer counts as written, with no write call.
    const bool gravou = FBuffer.empty() || std::fwrite(FBuffer.data(), 1, FBuffer.size(), FArquivo) == FBuffer.size();
    FBuffer.clear();
    // errno is saved before fclose, which may change it, so that a failed write reports its own
    // cause.
    const int erroGravacao = errno;
    const bool fechou = std::fclose(FArquivo) == 0;
    FArquivo = nullptr;
    // The file is closed and FArquivo cleared before raising, so it is released even when the
    // write failed. A write error wins over a close error.
    if (!gravou) {
        errno = erroGravacao;
        Falhar("gravar");
    }
    if (!fechou) Falhar("fechar");
}

// Every failure raises ErroDeArquivo with the action, the path and the current errno.
void TArquivoTextoAnsi::Falhar(const char* acao) { throw ErroDeArquivo(acao, FCaminho, errno); }

}  // namespace varelo
