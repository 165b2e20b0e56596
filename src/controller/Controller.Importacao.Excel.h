#pragma once
// The sheet reader: turns every row of the first worksheet's used range into a
// TLinha, in sheet order, the header row first. Nothing here knows what the
// columns mean.
#include "model/Model.Linha.h"

#include <string>

namespace varelo {

class TControllerImportacaoExcel {
public:
    TControllerImportacaoExcel() = default;
    ~TControllerImportacaoExcel();
    TControllerImportacaoExcel(const TControllerImportacaoExcel&) = delete;
    TControllerImportacaoExcel& operator=(const TControllerImportacaoExcel&) = delete;

    // Appends one row record per row of the sheet. Every failure comes back as
    // Exception "Ocorreu um erro ao tentar importar planilha: " + its message;
    // rows appended before a failure stay in the list.
    void Importar(const std::string& AFileName);

    // The row at Index, from 0; EArgumentOutOfRangeException outside the list.
    TLinha* Linha(int Index) const;

    TListaLinhas& Linhas() { return FLinhas; }
    const TListaLinhas& Linhas() const { return FLinhas; }
    void SetLinhas(TListaLinhas valor) { FLinhas = std::move(valor); }

private:
    TLinha* FLinha = nullptr;  // the row most recently made; not owned
    TListaLinhas FLinhas;
};

}  // namespace varelo
