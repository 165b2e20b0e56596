/*
 * Holds one product's code, description, tax codes and rates as plain fields for the write to the
 * ERP. NCM and CEST are kept as digits, CFOP and entry CFOP as first digit, point and last three,
 * and the tax situation as up to three zero-padded digits. Other code can build the same forms
 * through the static functions without a record. Records are made shared through New, typed as the
 * interface, or owned one by one in TListaProdutosOrbel.
 */
#pragma once
// The tax fields of one ERP product as the module writes them into table
// `produtos`. Five setters bring codes into the ERP's stored form; the others
// store what they are given.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varelo {

// An empty base with a virtual destructor, so a product held through this type is destroyed as a
// TModelOrbelProduto.
class IModelOrbelProduto {
public:
    virtual ~IModelOrbelProduto() = default;
};

class TModelOrbelProduto : public IModelOrbelProduto {
public:
    TModelOrbelProduto() = default;
    // A new product with every number at zero and every text empty, shared and typed as the
    // interface.
    static std::shared_ptr<IModelOrbelProduto> New();

    int32_t Codigo() const { return FCodigo; }
    const std::string& Descricao() const { return FDescricao; }
    // The stored form, never the text as typed: after a set it has one to three characters, all
    // digits.
    const std::string& Situacao_Tributaria() const { return FSituacao_Tributaria; }
    double Reducao_Base() const { return FReducao_Base; }
    double IPI() const { return FIPI; }
    const std::string& CodigoBarra() const { return FCodigoBarra; }
    double ICMSSaida() const { return FICMSSaida; }
    const std::string& CodigoNCM() const { return FCodigoNCM; }
    // The FormaCFOP form, e.g. "5.102", not the digits as typed.
    const std::string& CFOP() const { return FCFOP; }
    const std::string& PIS() const { return FPIS; }
    double PerPIS() const { return FPerPIS; }
    const std::string& COFINS() const { return FCOFINS; }
    double PerCOFINS() const { return FPerCOFINS; }
    double MvaSubstituicao() const { return FMvaSubstituicao; }
    const std::string& Situacao_TributariaIPI() const { return FSituacao_TributariaIPI; }
    // Same form as CFOP, e.g. "1.102".
    const std::string& CFOPEntrada() const { return FCFOPEntrada; }
    double AliquotaDaPauta() const { return FAliquotaDaPauta; }
    const std::string& CSTEntradaPIS() const { return FCSTEntradaPIS; }
    const std::string& CSTEntradaCOFINS() const { return FCSTEntradaCOFINS; }
    double Reducao_BaseST() const { return FReducao_BaseST; }
    // Digits only, as SetCEST leaves them.
    const std::string& CEST() const { return FCEST; }
    const std::string& CBenef() const { return FCBenef; }
    const std::string& CBenefForaEstado() const { return FCBenefForaEstado; }
    double PFundoCombatePobreza() const { return FPFundoCombatePobreza; }
    double PFCPST() const { return FPFCPST; }
    double AliquotaICMDesoneracao() const { return FAliquotaICMDesoneracao; }
    const std::string& MotivoICMDesoneracao() const { return FMotivoICMDesoneracao; }
    double PerDiferimento() const { return FPerDiferimento; }

    void SetCodigo(int32_t v) { FCodigo = v; }
    void SetDescricao(const std::string& v) { FDescricao = v; }
    // "0" + digits, then the last three characters: 60 -> 060, "" -> 0.
    void SetSituacao_Tributaria(const std::string& v);
    void SetReducao_Base(double v) { FReducao_Base = v; }
    void SetIPI(double v) { FIPI = v; }
    void SetCodigoBarra(const std::string& v) { FCodigoBarra = v; }
    void SetICMSSaida(double v) { FICMSSaida = v; }
    // Digits only.
    void SetCodigoNCM(const std::string& v);
    // Digits, then the first, a point and the last three: 5102 -> 5.102.
    void SetCFOP(const std::string& v);
    // Stored as given: no digit filter or padding, unlike the tax situation.
    void SetPIS(const std::string& v) { FPIS = v; }
    void SetPerPIS(double v) { FPerPIS = v; }
    void SetCOFINS(const std::string& v) { FCOFINS = v; }
    void SetPerCOFINS(double v) { FPerCOFINS = v; }
    void SetMvaSubstituicao(double v) { FMvaSubstituicao = v; }
    // Stored exactly as given, unlike Situacao_Tributaria, which is padded and cut to three
    // digits.
    void SetSituacao_TributariaIPI(const std::string& v) { FSituacao_TributariaIPI = v; }
    // Same form as SetCFOP: "1102" -> "1.102".
    void SetCFOPEntrada(const std::string& v);
    void SetAliquotaDaPauta(double v) { FAliquotaDaPauta = v; }
    // Stored as given, like the other PIS and COFINS codes.
    void SetCSTEntradaPIS(const std::string& v) { FCSTEntradaPIS = v; }
    void SetCSTEntradaCOFINS(const std::string& v) { FCSTEntradaCOFINS = v; }
    void SetReducao_BaseST(double v) { FReducao_BaseST = v; }
    // Digits only, like SetCodigoNCM.
    void SetCEST(const std::string& v);
    void SetCBenef(const std::string& v) { FCBenef = v; }
    void SetCBenefForaEstado(const std::string& v) { FCBenefForaEstado = v; }
    void SetPFundoCombatePobreza(double v) { FPFundoCombatePobreza = v; }
    void SetPFCPST(double v) { FPFCPST = v; }
    void SetAliquotaICMDesoneracao(double v) { FAliquotaICMDesoneracao = v; }
    void SetMotivoICMDesoneracao(const std::string& v) { FMotivoICMDesoneracao = v; }
    void SetPerDiferimento(double v) { FPerDiferimento = v; }

    // The stored forms, also for callers that need them without a record.
    static std::string FormaCFOP(const std::string& valor);
    static std::string FormaSituacaoTributaria(const std::string& valor);

private:
    // Zero until SetCodigo; the record does not check it.
    int32_t FCodigo = 0;
    std::string FDescricao;
    // Empty until set; it is written only through SetSituacao_Tributaria, so once set it holds one
    // to three digits.
    std::string FSituacao_Tributaria;
    double FReducao_Base = 0;
    double FIPI = 0;
    std::string FCodigoBarra;
    double FICMSSaida = 0;
    std::string FCodigoNCM;
    // Empty until set; after SetCFOP it always contains exactly one point.
    std::string FCFOP;
    std::string FPIS;
    double FPerPIS = 0;
    std::string FCOFINS;
    double FPerCOFINS = 0;
    double FMvaSubstituicao = 0;
    std::string FSituacao_TributariaIPI;
    std::string FCFOPEntrada;
    double FAliquotaDaPauta = 0;
    std::string FCSTEntradaPIS;
    std::string FCSTEntradaCOFINS;
    double FReducao_BaseST = 0;
    std::string FCEST;
    std::string FCBenef;
    double FAliquotaICMDesoneracao = 0;
    double FPFundoCombatePobreza = 0;
    std::string FCBenefForaEstado;
    double FPerDiferimento = 0;
    std::string FMotivoICMDesoneracao;
    double FPFCPST = 0;
};

// The owning list of products: freeing the list frees every product.
using TListaProdutosOrbel = std::vector<std::unique_ptr<TModelOrbelProduto>>;

}  // namespace varelo
