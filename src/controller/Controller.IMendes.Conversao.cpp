#include "controller/Controller.IMendes.Conversao.h"

#include "controller/Controller.Orbel.Produto.h"
#include "platform/RegionalSettings.h"
#include "platform/Text.h"

namespace varelo {

void AplicarRegrasFiscais(const TModelIMendesProduto& M, TModelOrbelProduto& P) {
    P.SetCodigo(StrToInt(M.CodigoInterno()));
    P.SetCodigoNCM(M.NCM());
    P.SetCEST(M.CEST());
    P.SetIPI(M.PercentualIPI());
    P.SetSituacao_TributariaIPI(M.CSTIPI());
    // One PIS/COFINS code for purchases and one for sales fill both taxes.
    P.SetCSTEntradaPIS(M.CSTPisCofinsEnt());
    P.SetCSTEntradaCOFINS(M.CSTPisCofinsEnt());
    P.SetPIS(M.CSTPisCofinsSai());
    P.SetCOFINS(M.CSTPisCofinsSai());
    P.SetPerPIS(M.PercentualPIS());
    P.SetPerCOFINS(M.PercentualCOFINS());
    P.SetCFOPEntrada(M.CFOPCompra());
    P.SetCFOP(M.CFOPVenda());
    P.SetSituacao_Tributaria(!Trim(M.CST()).empty() ? M.CST() : M.CSOSN());
    // The point-of-sale rate, not the general ICMS rate.
    P.SetICMSSaida(M.PercentualICMSPDV());
    // Reductions are stored as they come out: 120 % gives -20.
    if (M.PercentualRedBCICMS() > 0 && P.ICMSSaida() > 0) P.SetReducao_Base(100 - M.PercentualRedBCICMS());
    // Substitution values only when the sheet's own codes (not the stored
    // form: "60" is not "060") say the tax was not already collected.
    if (M.CST() != "060" && M.CSOSN() != "500") {
        P.SetAliquotaDaPauta(M.PercentualICMSST());
        P.SetMvaSubstituicao(M.IVA());
        if (M.PercentualRedBCICMSST() > 0 && P.MvaSubstituicao() > 0)
            P.SetReducao_BaseST(100 - M.PercentualRedBCICMSST());
        P.SetPFCPST(M.PercentualFCP());
    }
    P.SetPFundoCombatePobreza(M.PercentualFCP());
    P.SetAliquotaICMDesoneracao(M.PercentualDesoneracao());
    P.SetPerDiferimento(M.PercentualDiferimento());
    P.SetCBenef(M.CodBeneficio());
}

std::shared_ptr<IControllerIMendesProduto> TControllerIMendesProduto::ToOrbel() {
    FProdutosGravados = ConverterEGravarProdutos(FProdutos);
    return shared_from_this();
}

std::shared_ptr<IControllerOrbelProduto> ConverterProdutos(const TListaIMendesProdutos& produtos) {
    auto lista = TControllerOrbelProduto::New();
    lista->Produtos().reserve(produtos.size());
    for (const auto& M : produtos) {
        lista->NovoProduto();
        AplicarRegrasFiscais(*M, *lista->Produto());
        lista->AdicionarProduto();
    }
    return lista;
}

size_t ConverterEGravarProdutos(const TListaIMendesProdutos& produtos) {
    const auto lista = ConverterProdutos(produtos);
    // Nothing is written before every record converted.
    lista->AtualizarProdutos();
    return lista->Produtos().size();
}

}  // namespace varelo
