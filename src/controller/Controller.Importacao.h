#pragma once
// The import of one spreadsheet: checks the chosen path, accepts only .xlsx,
// then reads the sheet, maps its rows to IMendes records, converts them and
// writes every product in one update.
#include "model/Model.Arquivo.h"

#include <cstddef>
#include <memory>
#include <string>

namespace varelo {

class IControllerIMendesProduto;

// What an import did, for the command line's report.
struct TResumoImportacao {
    size_t LinhasLidas = 0;       // product lines of the sheet, header excluded
    size_t LinhasIgnoradas = 0;   // lines not imported (status "P")
    size_t ProdutosGravados = 0;  // products handed to the update
};

class IControllerImportacao {
public:
    virtual ~IControllerImportacao() = default;
    // Ler then Gravar.
    virtual void Importar() = 0;
    // Reads the sheet and maps its lines; touches no database, so it may run
    // beside the backup.
    virtual void Ler() = 0;
    // Converts what Ler mapped and writes it in one update.
    virtual void Gravar() = 0;
    virtual const TResumoImportacao& Resumo() const = 0;
    // What Ler mapped, until Gravar; none before.
    virtual const IControllerIMendesProduto* Mapeado() const = 0;
};

class TControllerImportacao : public IControllerImportacao {
public:
    // Checks the path (raising its reason); no controller is made when it fails.
    explicit TControllerImportacao(const std::string& ACaminhoArquivo);
    static std::shared_ptr<IControllerImportacao> New(const std::string& ACaminhoArquivo);

    void Importar() override;
    void Ler() override;
    void Gravar() override;
    const TResumoImportacao& Resumo() const override { return FResumo; }
    const IControllerIMendesProduto* Mapeado() const override { return FIMendes.get(); }
    const TArquivo& Arquivo() const { return *FArquivo; }

private:
    std::unique_ptr<TArquivo> FArquivo;
    TResumoImportacao FResumo;
    std::shared_ptr<IControllerIMendesProduto> FIMendes;
};

}  // namespace varelo
