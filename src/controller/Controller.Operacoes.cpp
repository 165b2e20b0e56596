#include "controller/Controller.Operacoes.h"

#include "controller/Controller.Orbel.Produto.h"

#include <fmt/format.h>

#include <cmath>
#include <future>

namespace varelo {

EImportacaoAposBackup::EImportacaoAposBackup(const std::exception& causa, std::string arquivoBackup)
    : Exception(MensagemDe(causa) + "\r\n" + TextoBackupGravado + arquivoBackup),
      FKindName(KindNameOf(causa)),
      FArquivoBackup(std::move(arquivoBackup)) {}

TResultadoImportacao ExecutarImportacao(const std::string& ACaminhoArquivo, const TAoPasso& aoPasso) {
    TResultadoImportacao r;
    if (aoPasso) aoPasso(TextoPassoBackup);
    // The sheet is read while the backup is written: reading touches no
    // database, and nothing is written before the backup is whole. A failed
    // backup is reported before anything the sheet may have.
    auto leitura = std::async(std::launch::async, [&ACaminhoArquivo] {
        auto importacao = TControllerImportacao::New(ACaminhoArquivo);
        importacao->Ler();
        return importacao;
    });
    try {
        r.ArquivoBackup = TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo();
    } catch (...) {
        leitura.wait();
        throw;
    }
    try {
        if (aoPasso) aoPasso(TextoPassoImportacao);
        const auto importacao = leitura.get();
        importacao->Gravar();
        r.Resumo = importacao->Resumo();
    } catch (const std::exception& e) {
        if (leitura.valid()) leitura.wait();
        throw EImportacaoAposBackup(e, r.ArquivoBackup);
    }
    return r;
}

std::string ExecutarExportacao(const TAoPasso& aoPasso) {
    if (aoPasso) aoPasso(TextoPassoExportacao);
    return TControllerOrbelProduto::New()->ExportarProdutos("", false)->UltimoArquivo();
}

std::string TempoDecorrido(TDateTime inicio, TDateTime fim, const TFormatSettings& fs) {
    auto ms = static_cast<int64_t>(std::llround((fim - inicio) * 86400000.0));
    if (ms < 0) ms = 0;
    const std::string& s = fs.TimeSeparator;
    // Hours wrap at a day, as a time of day does.
    return fmt::format("{:02d}{}{:02d}{}{:02d}{}{:03d}", ms / 3600000 % 24, s, ms / 60000 % 60, s, ms / 1000 % 60, s,
                       ms % 1000);
}

}  // namespace varelo
