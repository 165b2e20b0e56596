/*
 * Routes the program's std::cout and std::cerr text to the terminal. On Windows, PrepararConsole
 * notes each standard handle's console mode through Notar, then swaps both streams' buffers for
 * TSaidaConsole objects. These collect bytes in FPendente and pass them to Despejar from 4096
 * bytes on, at sync, or at destruction: to a console as UTF-16 through WriteConsoleW, to anything
 * else as raw bytes through WriteFile. RestaurarConsole is meant to follow PrepararConsole: it
 * flushes, puts the old buffers back, destroys the TSaidaConsole objects and sets the noted modes
 * back. On both systems, LarguraDoTerminal measures the window behind standard error.
 */
#include "platform/Console.h"

#include <algorithm>
#include <iostream>
#include <memory>
#ifdef _WIN32
#include "platform/Windows.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace varelo {

#ifdef _WIN32

namespace {
// The length of the UTF-8 text that ends with whole sequences: a lead byte
// whose sequence is not complete yet waits for the next write.
size_t FimDeSequenciasInteiras(const std::string& t) {
    // Look at most three bytes back for a lead byte.
    for (size_t k = 1; k <= 3 && k <= t.size(); ++k) {
        // For text ending in E2 82 (two bytes of a three-byte sequence), k=1 sees 0x82, a
        // continuation byte, and k=2 sees 0xE2, which needs 3 > 2. The result is size-2, and those
        // two bytes stay pending.
        const auto c = static_cast<unsigned char>(t[t.size() - k]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const size_t precisa = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A complete sequence, or an ASCII or stray byte (which needs 1), lets the whole text go.
        return precisa > k ? t.size() - k : t.size();
    }
    // Three continuation bytes with no lead byte before them: everything goes, and the conversion
    // marks what is invalid.
    return t.size();
}

// A standard handle and the console mode it had when it was first noted, so that RestaurarConsole
// can set it back.
struct TConsoleNotado {
    HANDLE Handle;
    DWORD Modo;
};
std::unique_ptr<TSaidaConsole> SaidaPadrao, SaidaErro;
std::streambuf* BufferCout = nullptr;
std::streambuf* BufferCerr = nullptr;
// At most two entries, for standard output and standard error; a handle that both share is noted
// once.
TConsoleNotado Notados[2] = {};
size_t QuantosNotados = 0;

void Notar(HANDLE h) {
    DWORD modo = 0;
    // Only console handles are noted. The first mode seen for a handle is kept, so the later call
    // in TerminalAceitaSequencias cannot replace the mode with one it changed itself.
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &modo)) return;
    for (size_t i = 0; i < QuantosNotados; ++i)
        if (Notados[i].Handle == h) return;
    if (QuantosNotados < 2) Notados[QuantosNotados++] = {h, modo};
}
}  // namespace

TSaidaConsole::TSaidaConsole(void* handle) : FHandle(handle) {
    DWORD modo = 0;
    // A null, invalid or non-console handle (a file or a pipe) makes Despejar write the raw bytes.
    FConsole = handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &modo);
}

TSaidaConsole::~TSaidaConsole() { Despejar(true); }

TSaidaConsole::int_type TSaidaConsole::overflow(int_type c) {
    // eof is not a character: success is reported without buffering anything.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    FPendente += traits_type::to_char_type(c);
    // Above 4096 bytes the buffer is written out, except for an unfinished UTF-8 tail; a failed
    // write turns into eof, which the stream takes as a failure.
    if (FPendente.size() >= 4096 && !Despejar(false)) return traits_type::eof();
    return c;
}

std::streamsize TSaidaConsole::xsputn(const char* s, std::streamsize n) {
    FPendente.append(s, static_cast<size_t>(n));
    // A failed write is reported as zero characters written.
    if (FPendente.size() >= 4096 && !Despejar(false)) return 0;
    return n;
}

// sync (from flush or std::endl) keeps an unfinished sequence pending; only the destructor passes
// tudo=true.
int TSaidaConsole::sync() { return Despejar(false) ? 0 : -1; }

bool TSaidaConsole::Despejar(bool tudo) {
    if (FPendente.empty()) return true;
    const HANDLE h = static_cast<HANDLE>(FHandle);
    // Not a console: all the bytes go in one WriteFile call, and the buffer is cleared whether the
    // call succeeded or not.
    if (!FConsole) {
        DWORD escritos = 0;
        const bool ok = WriteFile(h, FPendente.data(), static_cast<DWORD>(FPendente.size()), &escritos, nullptr);
        FPendente.clear();
        return ok;
    }
    const size_t fim = tudo ? FPendente.size() : FimDeSequenciasInteiras(FPendente);
    // A byte that is no UTF-8 becomes U+FFFD in the conversion: the console
    // shows a mark, never a wrong letter, and nothing fails.
    const std::wstring largo = windows::Utf8ParaUtf16(std::string_view(FPendente).substr(0, fim));
    // The converted bytes leave the buffer before they are written, so a failure below drops them
    // rather than writing them twice.
    FPendente.erase(0, fim);
    size_t feito = 0;
    while (feito < largo.size()) {
        DWORD escritos = 0;
        // WriteConsoleW gets at most 8192 UTF-16 units per call. A call that writes zero units
        // ends the loop with failure instead of repeating it.
        const DWORD parte = static_cast<DWORD>(std::min<size_t>(largo.size() - feito, 8192));
        if (!WriteConsoleW(h, largo.data() + feito, parte, &escritos, nullptr) || escritos == 0) return false;
        feito += escritos;
    }
    return true;
}

void PrepararConsole() {
    const HANDLE saida = GetStdHandle(STD_OUTPUT_HANDLE), erro = GetStdHandle(STD_ERROR_HANDLE);
    Notar(saida);
    Notar(erro);
    // Flushing first sends whatever the old buffers hold before the streams are switched.
    std::cout.flush();
    std::cerr.flush();
    SaidaPadrao = std::make_unique<TSaidaConsole>(saida);
    SaidaErro = std::make_unique<TSaidaConsole>(erro);
    // rdbuf returns the previous buffer, which is kept for RestaurarConsole.
    BufferCout = std::cout.rdbuf(SaidaPadrao.get());
    BufferCerr = std::cerr.rdbuf(SaidaErro.get());
}

void RestaurarConsole() {
    // The streams are flushed through TSaidaConsole while they still point at it; the
    // TSaidaConsole objects are reset only after the streams stop using them.
    std::cout.flush();
    std::cerr.flush();
    if (BufferCout) std::cout.rdbuf(BufferCout);
    if (BufferCerr) std::cerr.rdbuf(BufferCerr);
    BufferCout = BufferCerr = nullptr;
    // Destroying each TSaidaConsole runs Despejar(true), which also writes an incomplete tail.
    SaidaPadrao.reset();
    SaidaErro.reset();
    for (size_t i = 0; i < QuantosNotados; ++i) SetConsoleMode(Notados[i].Handle, Notados[i].Modo);
    QuantosNotados = 0;
}

size_t LarguraDoTerminal() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        // srWindow is inclusive at both ends: Left 0 and Right 119 give 120 columns.
        const int largura = info.srWindow.Right - info.srWindow.Left + 1;
        if (largura > 0) return static_cast<size_t>(largura);
    }
    return 80;
}

bool TerminalAceitaSequencias() {
    const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD modo = 0;
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &modo)) return false;
    Notar(h);
    if (modo & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    // ENABLE_PROCESSED_OUTPUT is added as well, on top of the current mode.
    if (!SetConsoleMode(h, modo | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    // Asked and taken: some consoles take the flag yet drop it; read it back.
    DWORD agora = 0;
    return GetConsoleMode(h, &agora) && (agora & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

#else

size_t LarguraDoTerminal() {
    winsize w{};
    // A width of zero falls back to 80, as a failed ioctl does.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
    return 80;
}

// No check is made: standard error is taken to accept the sequences even when it is a file.
bool TerminalAceitaSequencias() { return true; }

#endif

}  // namespace varelo
