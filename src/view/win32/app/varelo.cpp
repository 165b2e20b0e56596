// varelo.exe: the windows on Windows, a program of the windows subsystem, so
// that no console flashes when the ERP's menu starts it. Given a subcommand
// it runs it as the command line does, on the console of whoever started it
// (a console does not wait for this program: varelo.com beside it is the one
// that scripts and the console run).
#include "cli/Cli.h"
#include "controller/Controller.Aplicacao.h"
#include "platform/Console.h"
#include "view/win32/View.Programa.h"
#include "view/win32/View.Win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool Valido(HANDLE h) { return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN; }

// A standard stream without a handle (none was inherited) goes to the console.
void LigarFluxo(DWORD qual, const wchar_t* dispositivo, FILE* fluxo, const wchar_t* modo, DWORD acesso) {
    if (Valido(GetStdHandle(qual))) return;
    const HANDLE h =
        CreateFileW(dispositivo, acesso, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    SetStdHandle(qual, h);
    _wfreopen(dispositivo, modo, fluxo);
}

// The console of the process that started this one, when there is one; the
// output that a script redirected stays where it goes.
void LigarAoConsoleDoPai() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    LigarFluxo(STD_OUTPUT_HANDLE, L"CONOUT$", stdout, L"w", GENERIC_READ | GENERIC_WRITE);
    LigarFluxo(STD_ERROR_HANDLE, L"CONOUT$", stderr, L"w", GENERIC_READ | GENERIC_WRITE);
    LigarFluxo(STD_INPUT_HANDLE, L"CONIN$", stdin, L"r", GENERIC_READ | GENERIC_WRITE);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace varelo;
    // The arguments as the system holds them (UTF-16), made UTF-8.
    std::vector<std::string> argumentos;
    for (int i = 0; i < __argc; ++i) argumentos.push_back(windows::Utf16ParaUtf8(__wargv[i]));
    std::vector<char*> ponteiros;
    for (auto& a : argumentos) ponteiros.push_back(a.data());
    ponteiros.push_back(nullptr);
    const int argc = static_cast<int>(argumentos.size());

    PrepararProcesso();
    if (cli::EhLinhaDeComando(argc, ponteiros.data())) {
        LigarAoConsoleDoPai();
        // A console gets UTF-16 whatever its code page; a file or a pipe UTF-8.
        PrepararConsole();
        const int codigo = cli::Executar(argc, ponteiros.data());
        RestaurarConsole();
        std::fflush(stdout);
        std::fflush(stderr);
        return codigo;
    }
    return win32::ExecutarJanelas();
}
