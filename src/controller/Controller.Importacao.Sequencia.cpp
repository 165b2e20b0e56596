#include "controller/Controller.Importacao.Sequencia.h"

#include "controller/Controller.IMendes.Conversao.h"
#include "controller/Controller.IMendes.Produto.h"
#include "dao/DAO.Orbel.Produto.h"
#include "model/Model.Arquivo.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"
#include "platform/xlsx/XlsxLeitor.h"

#include <exception>

namespace varelo {

namespace {

constexpr size_t kLinhasPorAviso = 1000;

class TConversorEmSequencia : public xlsx::TReceptorLinhas {
public:
    explicit TConversorEmSequencia(const TAoLerLinhas& aoLer) : FAoLer(aoLer) { Recomecar(); }

    void Linha(size_t indice, const xlsx::TLinhaTextos& celulas) override {
        if (indice == 0) {
            try {
                TControllerIMendesProduto::ValidarCabecalhoLinha(celulas);
            } catch (...) {
                FFalhaMapeamento = std::current_exception();
            }
            return;
        }
        ++FResultado.Resumo.LinhasLidas;
        if (FAoLer && FResultado.Resumo.LinhasLidas % kLinhasPorAviso == 0) {
            try {
                FAoLer(FResultado.Resumo.LinhasLidas);
            } catch (...) {
                FParou = std::current_exception();
                throw;
            }
        }
        // After a wrong header or cell nothing more is mapped; after a wrong
        // code the lines are still mapped, since a wrong cell further on
        // would have been reported first.
        if (FFalhaMapeamento) return;
        if (TControllerIMendesProduto::LinhaIgnorada(celulas)) {
            ++FResultado.Resumo.LinhasIgnoradas;
            return;
        }
        try {
            TControllerIMendesProduto::PreencherDaLinha(celulas, FIMendes);
        } catch (...) {
            FFalhaMapeamento = std::current_exception();
            return;
        }
        if (FFalhaConversao) return;
        try {
            TModelOrbelProduto produto;
            AplicarRegrasFiscais(FIMendes, produto);
            TDAOOrbelProduto::AcrescentarAtualizacao(FResultado.Linhas, produto);
            FResultado.Origem.push_back(indice + 1);
        } catch (...) {
            FFalhaConversao = std::current_exception();
        }
    }

    void Recomecar() override {
        FResultado = TPlanilhaConvertida{db::TLinhasCompactas(TDAOOrbelProduto::NomesAtualizacao()), {}, {}};
        FFalhaMapeamento = FFalhaConversao = nullptr;
    }

    // What the receiver's caller raised to stop the reading, if it did.
    std::exception_ptr Parou() const { return FParou; }

    TPlanilhaConvertida Resultado(size_t totalLinhas) {
        // An empty sheet is refused by the reader; a sheet of its header only has no lines.
        if (totalLinhas == 0) throw EArgumentOutOfRangeException("Argument out of range");
        if (FFalhaMapeamento) std::rethrow_exception(FFalhaMapeamento);
        if (FFalhaConversao) std::rethrow_exception(FFalhaConversao);
        return std::move(FResultado);
    }

private:
    const TAoLerLinhas& FAoLer;
    TPlanilhaConvertida FResultado{db::TLinhasCompactas({}), {}, {}};
    TModelIMendesProduto FIMendes;  // every field is set again for each line
    std::exception_ptr FFalhaMapeamento, FFalhaConversao, FParou;
};

}  // namespace

TPlanilhaConvertida LerEConverterPlanilha(const std::string& ACaminhoArquivo, const TAoLerLinhas& aoLer) {
    const auto arquivo = TArquivo::New();
    arquivo->SetCaminho(ACaminhoArquivo);
    if (arquivo->Tipo() != TFileType::ftXLSX) throw Exception("Tipo de arquivo não suportado");
    TConversorEmSequencia conversor(aoLer);
    xlsx::TFormaPlanilha forma;
    try {
        forma = xlsx::LerPrimeiraPlanilhaEmSequencia(ACaminhoArquivo, FormatSettings(), conversor);
    } catch (const std::exception& e) {
        // A stop asked while reading (a cancel) passes as it is.
        if (conversor.Parou()) throw;
        throw Exception(std::string("Ocorreu um erro ao tentar importar planilha: ") + MensagemDe(e));
    }
    return conversor.Resultado(forma.TotalLinhas);
}

}  // namespace varelo
