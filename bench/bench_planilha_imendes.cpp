// Reading an IMendes sheet: the reader's table, its rows in one piece (what
// the import reads), TLinha records and IMendes records, side by side with the
// floor of only inflating the worksheet part and parsing its XML with expat
// (no handling of the cells).
//
//   bench_planilha_imendes [--planilha=ARQ.xlsx] [--linhas=N] [benchmark flags]
//   bench_planilha_imendes --uma-leitura=ARQ.xlsx   (one timed read into IMendes
//                                                   records; for /usr/bin/time -v)
#include "GeradorPlanilhaIMendes.h"
#include "PisoXml.h"
#include "controller/Controller.IMendes.Produto.h"
#include "controller/Controller.Importacao.Excel.h"
#include "platform/RegionalSettings.h"
#include "util/Util.Funcoes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The workbook shared by every benchmark. main sets it before they run, either from --planilha= or
// to a generated temporary file.
std::string gPlanilha;

// The full path from file to IMendes records: the import controller reads the rows, then the
// IMendes controller maps them. Returns the record count; both BM_ProdutosIMendes and
// --uma-leitura use it.
size_t LerIMendes(const std::string& arquivo) {
    varelo::TControllerImportacaoExcel leitor;
    leitor.Importar(arquivo);
    auto controller = varelo::TControllerIMendesProduto::New();
    controller->FromExcel(leitor.Linhas());
    return controller->Produtos().size();
}

void BM_SomenteInflarEParsearXml(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SomenteInflarEParsear(gPlanilha));
}

void BM_LerPlanilhaExcel(benchmark::State& state) {
    size_t celulas = 0;
    for (auto _ : state) {
        const varelo::TTabelaTexto t = varelo::LerPlanilhaExcel(gPlanilha);
        // Counts the width of the first row only, so the figure assumes a rectangular table; an
        // empty table gives 0.
        celulas = t.size() * (t.empty() ? 0 : t[0].size());
        benchmark::DoNotOptimize(celulas);
    }
    // The counter reports the value from the last iteration.
    state.counters["celulas"] = static_cast<double>(celulas);
}

void BM_LinhasInteiras(benchmark::State& state) {
    size_t linhas = 0;
    for (auto _ : state) {
        const std::vector<varelo::xlsx::TLinhaTextos> t = varelo::LerPlanilhaExcelEmLinhas(gPlanilha);
        benchmark::DoNotOptimize(linhas = t.size());
    }
    state.counters["linhas"] = static_cast<double>(linhas);
}

void BM_LinhasTLinha(benchmark::State& state) {
    for (auto _ : state) {
        varelo::TControllerImportacaoExcel leitor;
        leitor.Importar(gPlanilha);
        benchmark::DoNotOptimize(leitor.Linhas().size());
    }
}

void BM_ProdutosIMendes(benchmark::State& state) {
    size_t produtos = 0;
    for (auto _ : state) benchmark::DoNotOptimize(produtos = LerIMendes(gPlanilha));
    state.counters["produtos"] = static_cast<double>(produtos);
}

// Three fixed iterations each, timed by wall clock rather than by the main thread's CPU time.
BENCHMARK(BM_SomenteInflarEParsearXml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LerPlanilhaExcel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LinhasInteiras)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LinhasTLinha)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ProdutosIMendes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The regional set is fixed so that runs compare; the Brazilian one is the
    // set of the sheets' users.
    varelo::DefinirFormatSettings(varelo::TFormatSettings::Brasileiro());
    long long linhas = 100000;
    std::string umaLeitura;
    int restantes = 1;
    for (int i = 1; i < argc; ++i) {
        // The prefix lengths 11, 9 and 14 match "--planilha=", "--linhas=" and "--uma-leitura=",
        // so each value is the text after '='.
        if (std::strncmp(argv[i], "--planilha=", 11) == 0) {
            gPlanilha = argv[i] + 11;
        } else if (std::strncmp(argv[i], "--linhas=", 9) == 0) {
            // atoll returns 0 for non-numeric text, which would give a header-only sheet.
            linhas = std::atoll(argv[i] + 9);
        } else if (std::strncmp(argv[i], "--uma-leitura=", 14) == 0) {
            umaLeitura = argv[i] + 14;
        } else {
            // Unrecognised arguments are packed toward the front, after argv[0], so that
            // benchmark::Initialize sees only its own flags.
            argv[restantes++] = argv[i];
        }
    }
    argc = restantes;
    // Single-read mode skips both sheet generation and the benchmark framework; the file must
    // already exist.
    if (!umaLeitura.empty()) {
        const auto inicio = std::chrono::steady_clock::now();
        const size_t produtos = LerIMendes(umaLeitura);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        std::printf("%zu registros IMendes em %.3f s\n", produtos, s);
        return 0;
    }
    std::filesystem::path temporario;
    if (gPlanilha.empty()) {
        // The row count is part of the file name, so each size is generated once and reused; an
        // existing file is never checked or rewritten.
        temporario = std::filesystem::temp_directory_path() / ("imendes_bench_" + std::to_string(linhas) + ".xlsx");
        if (!std::filesystem::exists(temporario)) varelo::bench::GerarPlanilhaIMendes(temporario.string(), linhas);
        gPlanilha = temporario.string();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
