// varelo.com: the console program of the pair on Windows. It runs the
// subcommands, so that a console or a script waits for them and gets their
// exit code (cmd looks for varelo.com before varelo.exe). Without a
// subcommand it starts the windows, varelo.exe beside it, and returns at once.
#include "cli/Cli.h"
#include "controller/Controller.Aplicacao.h"
#include "platform/Console.h"
#include "platform/Windows.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// The path of this program with the extension .exe in place of .com.
std::wstring ProgramaDasJanelas() {
    std::wstring caminho(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    caminho.resize(n);
    const size_t ponto = caminho.find_last_of(L'.');
    const size_t barra = caminho.find_last_of(L"\\/");
    if (ponto != std::wstring::npos && (barra == std::wstring::npos || ponto > barra)) caminho.resize(ponto);
    return caminho + L".exe";
}

int AbrirJanelas() {
    const std::wstring programa = ProgramaDasJanelas();
    std::wstring linha = L"\"" + programa + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION processo{};
    if (!CreateProcessW(programa.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio,
                        &processo)) {
        const std::string erro = varelo::windows::MensagemDoSistema(GetLastError());
        std::cerr << "Não foi possível abrir as janelas do Varelo (" << varelo::windows::Utf16ParaUtf8(programa)
                  << "): " << erro << std::endl;
        return 1;
    }
    CloseHandle(processo.hThread);
    CloseHandle(processo.hProcess);
    return 0;
}

}  // namespace

// wmain: the arguments as the system holds them (UTF-16), made UTF-8 like
// every text of the program; the ANSI argv would lose what its code page lacks.
int wmain(int argc, wchar_t** argv) {
    using namespace varelo;
    // Text reaches a console as UTF-16, whatever its code page (which stays
    // as it was); a file or a pipe gets UTF-8. The consoles' modes come back
    // as they were at the end.
    PrepararConsole();
    struct TRestaurar {
        ~TRestaurar() { RestaurarConsole(); }
    } restaurar;
    std::vector<std::string> argumentos;
    for (int i = 0; i < argc; ++i) argumentos.push_back(windows::Utf16ParaUtf8(argv[i]));
    std::vector<char*> ponteiros;
    for (auto& a : argumentos) ponteiros.push_back(a.data());
    ponteiros.push_back(nullptr);

    if (!cli::EhLinhaDeComando(argc, ponteiros.data())) return AbrirJanelas();
    PrepararProcesso();
    return cli::Executar(argc, ponteiros.data());
}
