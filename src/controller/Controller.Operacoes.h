#pragma once
// The two operations of the main window, without the window: the import (a
// backup first, then the import) and the export for GT++. The window runs
// them on a worker and shows each step; the command line prints them.
#include "controller/Controller.Importacao.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <functional>
#include <string>

namespace varelo {

inline constexpr const char* TextoPassoBackup = "Executando o backup das informações fiscais dos produtos...";
inline constexpr const char* TextoPassoImportacao = "Importando dados...";
inline constexpr const char* TextoPassoExportacao = "Exportando produtos...";
inline constexpr const char* TextoImportacaoConcluida = "Importação realizada com sucesso";
inline constexpr const char* TextoExportacaoConcluida = "Registros exportados com sucesso";
inline constexpr const char* TextoTempoExecucao = "Tempo de execução: ";

// Called with each step's text before the step runs.
using TAoPasso = std::function<void(const std::string&)>;

struct TResultadoImportacao {
    std::string ArquivoBackup;
    TResumoImportacao Resumo;
};

inline constexpr const char* TextoBackupGravado = "Backup gravado em ";

// A failure of an import after its backup was written: the cause's own kind
// and message, then where the backup went, so that the operator knows that it
// exists and where to find it.
class EImportacaoAposBackup : public Exception {
public:
    EImportacaoAposBackup(const std::exception& causa, std::string arquivoBackup);
    std::string KindName() const override { return FKindName; }
    const std::string& ArquivoBackup() const { return FArquivoBackup; }

private:
    std::string FKindName;
    std::string FArquivoBackup;
};

// The backup of every product's fiscal fields, then the import of the sheet.
// A failure ends the work at once; a backup already written stays, and a
// failure after it is raised as EImportacaoAposBackup.
TResultadoImportacao ExecutarImportacao(const std::string& ACaminhoArquivo, const TAoPasso& aoPasso);

// The product file for GT++ in the default folder; returns its name.
std::string ExecutarExportacao(const TAoPasso& aoPasso);

// FFim - FInicio as hh:mm:ss:zzz, each ":" the regional time separator.
std::string TempoDecorrido(TDateTime inicio, TDateTime fim, const TFormatSettings& fs = FormatSettings());

}  // namespace varelo
