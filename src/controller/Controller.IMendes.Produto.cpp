/*
 * Turns rows of an IMendes spreadsheet into TModelIMendesProduto records, using one fixed layout
 * of 42 columns; each column has an expected header title and a filler that sets one field from
 * the cell's trimmed text. Two paths use the same layout. FromExcel takes a whole list of rows: it
 * checks the header, drops it, then fills one record per row whose status is not "P". The
 * row-by-row path has three steps the caller runs in turn: ValidarCabecalhoLinha on the header,
 * LinhaIgnorada to skip a row, and PreencherDaLinha on the rest. Only PreencherDaLinha says which
 * cell a conversion error came from.
 */
#include "controller/Controller.IMendes.Produto.h"

#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"
#include "platform/Text.h"
#include "platform/xlsx/XlsxTexto.h"

#include <array>
#include <exception>
#include <string>
#include <string_view>

namespace varelo {

namespace {

// The cell's trimmed text, seen in its row (no copy until a field takes it).
using TPreencher = void (*)(TModelIMendesProduto&, std::string_view);

// One entry of the layout; its place in kLayout is the sheet column it reads.
struct TColunaIMendes {
    const char* Titulo;
    TPreencher Preencher;
};

// Numbers and dates come back with the same regional settings with which the
// sheet reader wrote them as text, so every numeric or date cell converts.
#define VARELO_TEXTO(campo) [](TModelIMendesProduto& p, std::string_view v) { p.Set##campo(std::string(v)); }
#define VARELO_NUMERO(campo) \
    [](TModelIMendesProduto& p, std::string_view v) { p.Set##campo(StrToFloat(std::string(v), FormatSettings())); }
#define VARELO_DATA(campo)                                                   \
    [](TModelIMendesProduto& p, std::string_view v) {                        \
        p.Set##campo(xlsx::TextoParaData(std::string(v), FormatSettings())); \
    }

// The spreadsheet layout: column A to AP, in order.
const std::array<TColunaIMendes, 42> kLayout = {{
    {"ID", VARELO_TEXTO(ID)},
    {"EAN", VARELO_TEXTO(EAN)},
    {"Código Interno", VARELO_TEXTO(CodigoInterno)},
    {"Código IMendes", VARELO_TEXTO(CodigoIMendes)},
    {"Status", VARELO_TEXTO(Status)},
    {"Descrição", VARELO_TEXTO(Descricao)},
    {"NCM", VARELO_TEXTO(NCM)},
    {"CEST", VARELO_TEXTO(CEST)},
    {"% IPI", VARELO_NUMERO(PercentualIPI)},
    {"CST IPI", VARELO_TEXTO(CSTIPI)},
    {"CST Pis/Cofins Ent.", VARELO_TEXTO(CSTPisCofinsEnt)},
    {"CST Pis/Cofins Sai.", VARELO_TEXTO(CSTPisCofinsSai)},
    {"Nat. Rec. Isenta Pis/Cofins", VARELO_TEXTO(NatRecIsentaPisCofins)},
    {"Lista", VARELO_TEXTO(Lista)},
    {"Tipo", VARELO_TEXTO(Tipo)},
    {"% PIS", VARELO_NUMERO(PercentualPIS)},
    {"% COFINS", VARELO_NUMERO(PercentualCOFINS)},
    {"CFOP Compra", VARELO_TEXTO(CFOPCompra)},
    {"CFOP Venda", VARELO_TEXTO(CFOPVenda)},
    {"CST", VARELO_TEXTO(CST)},
    {"CSOSN", VARELO_TEXTO(CSOSN)},
    {"Mod. BC.", VARELO_TEXTO(ModBC)},
    {"% ICMS", VARELO_NUMERO(PercentualICMS)},
    {"% ICMS PDV", VARELO_NUMERO(PercentualICMSPDV)},
    {"Simb. PDV", VARELO_TEXTO(SimbPDV)},
    {"% Red. BC ICMS", VARELO_NUMERO(PercentualRedBCICMS)},
    {"% Red. BC ICMS ST", VARELO_NUMERO(PercentualRedBCICMSST)},
    {"Mod. BC ST", VARELO_TEXTO(ModBCST)},
    {"% ICMS ST", VARELO_NUMERO(PercentualICMSST)},
    {"IVA", VARELO_NUMERO(IVA)},
    {"Pauta ST", VARELO_NUMERO(PautaST)},
    {"% FCP", VARELO_NUMERO(PercentualFCP)},
    {"Antecipado", VARELO_TEXTO(Antecipado)},
    {"% Desoneração", VARELO_NUMERO(PercentualDesoneracao)},
    {"% Diferimento", VARELO_NUMERO(PercentualDiferimento)},
    {"% de Isenção", VARELO_NUMERO(PercentualdeIsencao)},
    {"Cód. ANP", VARELO_TEXTO(CodANP)},
    {"Cód.Benefício", VARELO_TEXTO(CodBeneficio)},
    {"Data Alteração", VARELO_DATA(DataAlteracao)},
    {"Data Revisão", VARELO_DATA(DataRevisao)},
    {"Data Último Consumo", VARELO_DATA(DataultimoConsumo)},
    {"Valor Venda", VARELO_TEXTO(ValorVenda)},
}};

#undef VARELO_TEXTO
#undef VARELO_NUMERO
#undef VARELO_DATA

// Must match the index of "Status" in kLayout.
constexpr int kColunaStatus = 4;  // E

}  // namespace

// Made shared because FromExcel and ToOrbel return shared_from_this().
std::shared_ptr<IControllerIMendesProduto> TControllerIMendesProduto::New() {
    return std::make_shared<TControllerIMendesProduto>();
}

// Built on the first call and kept. It holds the 42 titles in column order, so callers can write
// or match a header without reading kLayout.
const std::vector<std::string>& TControllerIMendesProduto::TitulosCabecalho() {
    static const std::vector<std::string> titulos = [] {
        std::vector<std::string> t;
        for (const auto& c : kLayout) t.emplace_back(c.Titulo);
        return t;
    }();
    return titulos;
}

// Compares the first row's cells as the row returns them, with no trimming here, to each title. An
// empty list raises before any comparison. On success it erases the header from the caller's list,
// so the rows that remain are products only.
TListaLinhas& TControllerIMendesProduto::ValidarCabecalho(TListaLinhas& APlanilha) {
    for (size_t k = 0; k < kLayout.size(); ++k) {
        if (APlanilha.empty()) throw EArgumentOutOfRangeException("Argument out of range");
        const std::string texto = APlanilha.front()->Coluna(static_cast<int>(k));
        if (texto != kLayout[k].Titulo) throw Exception("Coluna " + texto + " não esperada");
    }
    APlanilha.erase(APlanilha.begin());
    return APlanilha;
}

namespace {
// The cell as a row record reads it: without the characters of code 32 or
// lower at either end.
std::string_view Aparada(const xlsx::TLinhaTextos& linha, size_t k) {
    std::string_view texto = linha.Celula(k);
    while (!texto.empty() && EhBrancoOuControle(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && EhBrancoOuControle(texto.back())) texto.remove_suffix(1);
    return texto;
}
}  // namespace

// Column letters with no zero digit, as spreadsheets number them. For 41: n=42 gives 'P' and then
// n=1, which gives 'A', so the result is "AP". An index of 26 gives "AA".
std::string TControllerIMendesProduto::LetraColuna(size_t AColuna) {
    std::string letras;
    for (size_t n = AColuna + 1; n > 0; n = (n - 1) / 26)
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letras;
}

// Stops at the first column whose trimmed text differs from its title. An extra column after AP is
// not checked.
void TControllerIMendesProduto::ValidarCabecalhoLinha(const xlsx::TLinhaTextos& ALinha) {
    for (size_t k = 0; k < kLayout.size(); ++k) {
        const std::string_view texto = Aparada(ALinha, k);
        // The operator fixes the sheet by the place and the title it lacks.
        if (texto != kLayout[k].Titulo) {
            throw Exception("Coluna " + std::string(texto) + " não esperada na coluna " + LetraColuna(k) +
                            " do cabeçalho (linha 1); o título esperado ali é \"" + kLayout[k].Titulo + "\"");
        }
    }
}

// Only a status of exactly "P", after trimming, skips the row; "p" or "PP" do not.
bool TControllerIMendesProduto::LinhaIgnorada(const xlsx::TLinhaTextos& ALinha) {
    return Aparada(ALinha, kColunaStatus) == "P";
}

// ALinhaPlanilha is used only in the error text. If a filler throws, M keeps the fields of the
// columns before it.
void TControllerIMendesProduto::PreencherDaLinha(const xlsx::TLinhaTextos& ALinha, TModelIMendesProduto& M,
                                                 size_t ALinhaPlanilha) {
    // Declared outside the try so the catch knows which column failed.
    size_t k = 0;
    try {
        for (; k < kLayout.size(); ++k) kLayout[k].Preencher(M, Aparada(ALinha, k));
    } catch (const std::exception& e) {
        // The run-time's own text, then where the cell is.
        throw Exception(MensagemDe(e) + "\r\n" + LugarNaPlanilha(ALinhaPlanilha, k));
    }
}

// at() raises for a column past the layout rather than reading outside it.
std::string TControllerIMendesProduto::LugarNaPlanilha(size_t ALinhaPlanilha, size_t AColuna) {
    return "Na linha " + std::to_string(ALinhaPlanilha) + " da planilha, coluna " + LetraColuna(AColuna) + " (\"" +
           kLayout.at(AColuna).Titulo + "\").";
}

// Adds to any records already held; reserve counts the header too, because it runs after
// ValidarCabecalho has removed it. If a row fails, the records of the rows before it stay in
// FProdutos.
std::shared_ptr<IControllerIMendesProduto> TControllerIMendesProduto::FromExcel(TListaLinhas& APlanilha) {
    ValidarCabecalho(APlanilha);
    FProdutos.reserve(FProdutos.size() + APlanilha.size());
    for (const auto& linha : APlanilha) {
        if (linha->ColunaAparada(kColunaStatus) == "P") continue;
        auto produto = std::make_unique<TModelIMendesProduto>();
        try {
            for (size_t k = 0; k < kLayout.size(); ++k) {
                kLayout[k].Preencher(*produto, linha->ColunaAparada(static_cast<int>(k)));
            }
        } catch (const std::exception& e) {
            // The message survives, the kind does not; the record is freed here.
            throw Exception(MensagemDe(e));
        }
        // Reached only when every column of the row converted.
        FProdutos.push_back(std::move(produto));
    }
    return shared_from_this();
}

}  // namespace varelo
