// varelo.exe: the program on Windows, where for now it is the command line
// alone (the windows need Qt, not yet built for Windows).
#include "cli/Cli.h"
#include "controller/Controller.Aplicacao.h"
#include "platform/Windows.h"

#include <cstdio>
#include <string>
#include <vector>

// wmain: the arguments as the system holds them (UTF-16), made UTF-8 like
// every text of the program; the ANSI argv would lose what its code page lacks.
int wmain(int argc, wchar_t** argv) {
    using namespace varelo;
    // The texts are UTF-8: the console shows them so.
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> argumentos;
    for (int i = 0; i < argc; ++i) argumentos.push_back(windows::Utf16ParaUtf8(argv[i]));
    std::vector<char*> ponteiros;
    for (auto& a : argumentos) ponteiros.push_back(a.data());
    ponteiros.push_back(nullptr);

    PrepararProcesso();
    if (!cli::EhLinhaDeComando(argc, ponteiros.data())) {
        std::fputs("As janelas do Varelo ainda não existem no Windows: use a linha de comando (varelo --help).\n",
                   stderr);
        return 2;
    }
    return cli::Executar(argc, ponteiros.data());
}
