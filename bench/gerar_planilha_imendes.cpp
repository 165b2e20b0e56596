// gerar_planilha_imendes ARQUIVO [LINHAS]: writes an IMendes sheet for the benchmarks.
#include "GeradorPlanilhaIMendes.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    // Exits with 2 on wrong usage, with 1 when generation throws, and with 0 on success.
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s ARQUIVO.xlsx [LINHAS]\n", argv[0]);
        return 2;
    }
    // Defaults to 100000 rows, as in the benchmark; non-numeric text gives 0 rows, which means a
    // header only.
    const long long linhas = argc > 2 ? std::atoll(argv[2]) : 100000;
    try {
        varelo::bench::GerarPlanilhaIMendes(argv[1], linhas);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
