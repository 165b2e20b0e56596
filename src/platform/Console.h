#pragma once
// Text to a terminal or a Windows console. On Windows a console shows the
// characters meant whatever its code page: the program's UTF-8 text is
// written to it as UTF-16 (WriteConsoleW), which leaves the code page alone.
// Output to a file or a pipe is UTF-8 on every system, byte for byte what the
// program holds.
#include <cstddef>
#include <streambuf>
#include <string>

namespace varelo {

// The columns of the terminal behind standard error; 80 when it cannot be told.
size_t LarguraDoTerminal();

// True when the terminal behind standard error takes virtual-terminal
// sequences ("\x1b[2K"): always on a Linux terminal; on Windows only where
// the console accepts ENABLE_VIRTUAL_TERMINAL_PROCESSING once asked (left on
// until RestaurarConsole).
bool TerminalAceitaSequencias();

#ifdef _WIN32
// A stream buffer for one handle: to a console, UTF-8 in, UTF-16 out through
// WriteConsoleW (a sequence cut between two writes waits for its end); to
// anything else the bytes as they are.
class TSaidaConsole : public std::streambuf {
public:
    explicit TSaidaConsole(void* handle);
    ~TSaidaConsole() override;
    TSaidaConsole(const TSaidaConsole&) = delete;
    TSaidaConsole& operator=(const TSaidaConsole&) = delete;
    bool EhConsole() const { return FConsole; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool Despejar(bool tudo);
    void* FHandle;
    bool FConsole = false;
    std::string FPendente;
};

// std::cout and std::cerr through TSaidaConsole for the rest of the process,
// and the consoles' modes noted, so that RestaurarConsole gives them back.
void PrepararConsole();
void RestaurarConsole();
#endif

}  // namespace varelo
