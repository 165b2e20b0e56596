/*
 * Reads the first worksheet one row at a time through TConversorEmSequencia, a receiver that
 * checks the header, skips status "P" lines, fills one reused IMendes record per line and converts
 * it by the tax rules into a packed update row. Failures are stored rather than raised, so reading
 * goes on, and they surface only in Resultado, mapping before conversion. When a TPartesLidas is
 * given, the converter publishes its growing row list to it under the shared mutex. Another thread
 * then takes whole parts through Proxima, and each restart of the reading bumps a generation so
 * that thread drops what it took.
 */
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
// The progress callback runs only when lines read is a multiple of this, at 1000, 2000 and so on.
constexpr size_t kLinhasPorAviso = 1000;
}  // namespace

TPartesLidas::TParte TPartesLidas::Proxima(size_t inicio, uint64_t& geracao, std::chrono::milliseconds espera) {
    TParte r;
    std::unique_lock trava(FTrava);
    // Wakes on a restart, when the reader lets go of its rows, or once the part starting at
    // `inicio` is whole: with parts of 500 and inicio 1000, once 1500 rows exist.
    auto pronta = [&] { return FGeracao != geracao || !FLinhas || FLinhas->Tamanho() >= inicio + FLinhasPorParte; };
    FMudou.wait_for(trava, espera, pronta);
    // The generation is checked before the size, so no rows of a voided reading are ever handed
    // out.
    if (FGeracao != geracao) {
        geracao = FGeracao;
        r.Recomecou = true;
        return r;
    }
    if (!FLinhas || FLinhas->Tamanho() < inicio + FLinhasPorParte) return r;
    r.Inicio = inicio;
    r.Linhas = FLinhas->Parte(inicio, inicio + FLinhasPorParte);
    return r;
}

class TConversorEmSequencia : public xlsx::TReceptorLinhas {
public:
    TConversorEmSequencia(const TAoLerLinhas& aoLer, TPartesLidas* partes, const std::function<void()>& aoCabecalho)
        : FAoLer(aoLer), FAoCabecalho(aoCabecalho), FPartes(partes) {
        // Recomecar builds the empty result with the update's columns; its list is published to
        // the taker only after that.
        Recomecar();
        if (FPartes) {
            std::lock_guard trava(FPartes->FTrava);
            FPartes->FLinhas = &FResultado.Linhas;
        }
    }
    ~TConversorEmSequencia() override { Soltar(); }
    TConversorEmSequencia(const TConversorEmSequencia&) = delete;
    TConversorEmSequencia& operator=(const TConversorEmSequencia&) = delete;

    // The rows are no longer handed over (they are about to move away).
    void Soltar() {
        if (!FPartes) return;
        std::lock_guard trava(FPartes->FTrava);
        FPartes->FLinhas = nullptr;
        FPartes->FMudou.notify_all();
    }

    // `indice` is 0 for the header, so a product line's number in the sheet is indice + 1.
    void Linha(size_t indice, const xlsx::TLinhaTextos& celulas) override {
        if (indice == 0) {
            try {
                TControllerIMendesProduto::ValidarCabecalhoLinha(celulas);
            } catch (...) {
                // Stored, not raised: the reader keeps going, so a workbook fault further on still
                // reports first.
                FFalhaMapeamento = std::current_exception();
                return;
            }
            if (FAoCabecalho) FAoCabecalho();
            return;
        }
        ++FResultado.Resumo.LinhasLidas;
        if (FAoLer && FResultado.Resumo.LinhasLidas % kLinhasPorAviso == 0) {
            try {
                FAoLer(FResultado.Resumo.LinhasLidas);
            } catch (...) {
                FParou = std::current_exception();
                // Kept so that LerEConverterPlanilha can tell a cancel from a workbook fault; the
                // rethrow ends the reading.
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
            TControllerIMendesProduto::PreencherDaLinha(celulas, FIMendes, indice + 1);
        } catch (...) {
            FFalhaMapeamento = std::current_exception();
            return;
        }
        // After a conversion failure, lines are still mapped so a later wrong cell still wins, but
        // no row is added.
        if (FFalhaConversao) return;
        try {
            TModelOrbelProduto produto;
            AplicarRegrasFiscais(FIMendes, produto);
            Acrescentar(produto);
            FResultado.Origem.push_back(indice + 1);
        } catch (const std::exception& e) {
            // The rule's own text, then the line it came from.
            FFalhaConversao = std::make_exception_ptr(
                Exception(MensagemDe(e) + "\r\nNa linha " + std::to_string(indice + 1) + " da planilha."));
        } catch (...) {
            FFalhaConversao = std::current_exception();
        }
    }

    void Recomecar() override {
        std::unique_lock<std::mutex> trava;
        if (FPartes) trava = std::unique_lock(FPartes->FTrava);
        // Replaced under the lock, since a taker may be reading the old list; the generation bump
        // then voids its parts.
        FResultado = TPlanilhaConvertida{db::TLinhasCompactas(TDAOOrbelProduto::NomesAtualizacao()), {}, {}};
        FFalhaMapeamento = FFalhaConversao = nullptr;
        if (FPartes) {
            ++FPartes->FGeracao;
            FPartes->FMudou.notify_all();
        }
    }

    // What the receiver's caller raised to stop the reading, if it did.
    std::exception_ptr Parou() const { return FParou; }

    TPlanilhaConvertida Resultado(size_t totalLinhas) {
        // The taker is cut off before the rows are moved out below.
        Soltar();
        // An empty sheet is refused by the reader; a sheet of its header only has no lines.
        if (totalLinhas == 0) throw EArgumentOutOfRangeException("Argument out of range");
        if (FFalhaMapeamento) std::rethrow_exception(FFalhaMapeamento);
        if (FFalhaConversao) std::rethrow_exception(FFalhaConversao);
        return std::move(FResultado);
    }

private:
    // A row appended while another thread may be taking a part.
    void Acrescentar(const TModelOrbelProduto& produto) {
        // Without a taker no other thread reads the list, so no lock is taken.
        if (!FPartes) return TDAOOrbelProduto::AcrescentarAtualizacao(FResultado.Linhas, produto);
        std::lock_guard trava(FPartes->FTrava);
        TDAOOrbelProduto::AcrescentarAtualizacao(FResultado.Linhas, produto);
        // Takers are woken only when a part has just become whole, for example at 500 and 1000
        // rows with parts of 500.
        if (FResultado.Linhas.Tamanho() % FPartes->FLinhasPorParte == 0) FPartes->FMudou.notify_all();
    }

    const TAoLerLinhas& FAoLer;
    const std::function<void()>& FAoCabecalho;
    TPartesLidas* const FPartes;
    TPlanilhaConvertida FResultado{db::TLinhasCompactas({}), {}, {}};
    TModelIMendesProduto FIMendes;  // every field is set again for each line
    std::exception_ptr FFalhaMapeamento, FFalhaConversao, FParou;
};

TPlanilhaConvertida LerEConverterPlanilha(const std::string& ACaminhoArquivo, const TAoLerLinhas& aoLer,
                                          TPartesLidas* partes, const TOpcoesLeitura& opcoes) {
    const auto arquivo = TArquivo::New();
    arquivo->SetCaminho(ACaminhoArquivo);
    if (arquivo->Tipo() != TFileType::ftXLSX)
        throw Exception(std::string("Tipo de arquivo não suportado\r\n") + TextoDicaSalvarXlsx);
    TConversorEmSequencia conversor(aoLer, partes, opcoes.AoCabecalho);
    xlsx::TFormaPlanilha forma;
    try {
        forma = xlsx::LerPrimeiraPlanilhaEmSequencia(ACaminhoArquivo, FormatSettings(), conversor);
    } catch (const std::exception& e) {
        // A stop asked while reading (a cancel) passes as it is.
        if (conversor.Parou()) throw;
        throw Exception(std::string(opcoes.Previa ? TextoFalhaLeituraPrevia : TextoFalhaLeituraImportacao) +
                        MensagemDe(e) + "\r\n" + TextoDicaSalvarXlsx);
    }
    // A total of zero raises out of range; a stored mapping failure is raised before a conversion
    // failure.
    return conversor.Resultado(forma.TotalLinhas);
}

}  // namespace varelo
