/*
 * Holds one ERP store's code, names, CNPJ and CRT as plain fields with no checks. The text setters
 * copy their argument, and a new record starts with code and CRT at zero and the texts empty.
 */
#pragma once
// One store of the ERP, as the operator's store list carries it.
#include <cstdint>
#include <string>

namespace varelo {

class TModelOrbelLoja {
public:
    TModelOrbelLoja() = default;
    virtual ~TModelOrbelLoja() = default;

    int32_t Codigo() const { return FCodigo; }
    const std::string& Nome() const { return FNome; }
    const std::string& Fantasia() const { return FFantasia; }
    const std::string& Apelido() const { return FApelido; }
    const std::string& CNPJ() const { return FCNPJ; }
    int32_t CRT() const { return FCRT; }

    void SetCodigo(int32_t Value) { FCodigo = Value; }
    void SetNome(const std::string& Value) { FNome = Value; }
    void SetFantasia(const std::string& Value) { FFantasia = Value; }
    void SetApelido(const std::string& Value) { FApelido = Value; }
    void SetCNPJ(const std::string& Value) { FCNPJ = Value; }
    void SetCRT(int32_t Value) { FCRT = Value; }

private:
    // Stays zero until SetCodigo; the record applies no rule to which codes are valid.
    int32_t FCodigo = 0;
    std::string FNome;
    std::string FFantasia;
    std::string FCNPJ;
    int32_t FCRT = 0;
    std::string FApelido;
};

}  // namespace varelo
