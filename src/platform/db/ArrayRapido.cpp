#include "db/ArrayRapido.h"

#include <algorithm>
#include <numeric>

#include "db/ArrayRapidoInterno.h"

namespace varelo::db {

bool ErroDeLinha(const std::exception& e) {
    // A lost or refused connection says nothing about the row that was running.
    if (const auto* m = dynamic_cast<const EMySQLNativeException*>(&e)) {
        const unsigned c = m->Codigo();
        return !(c >= 2000 && c < 3000);  // the client library's own errors (CR_...)
    }
    if (const auto* f = dynamic_cast<const EIBNativeException*>(&e)) {
        switch (f->Codigo()) {
            case 335544721:  // isc_network_error
            case 335544726:  // isc_net_read_err
            case 335544727:  // isc_net_write_err
            case 335544741:  // isc_lost_db_connection
            case 335544856:  // isc_att_shutdown
                return false;
            default:
                return true;
        }
    }
    return false;
}

std::vector<size_t> OrdemDeExecucao(const TArrayParametros& linhas, const std::string& chave) {
    std::vector<size_t> ordem(linhas.Tamanho());
    std::iota(ordem.begin(), ordem.end(), size_t{0});
    if (chave.empty() || ordem.size() < 2) return ordem;
    const size_t k = linhas.IndiceDe(chave);
    // Only whole-number keys are sorted: rows with different keys touch
    // different table rows, and the stable sort keeps equal keys in order.
    for (size_t l = 0; l < linhas.Tamanho(); ++l)
        if (!linhas.Valor(l, k).EhInteiro()) return ordem;
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        return linhas.Valor(a, k).AsLargeInt() < linhas.Valor(b, k).AsLargeInt();
    });
    return ordem;
}

void ExecutarPorLinha(TComando& comando, const TArrayParametros& linhas, const std::vector<size_t>& ordem,
                      size_t inicio, size_t fim, std::optional<size_t>& linhaComFalha) {
    const auto& nomes = linhas.Nomes();
    for (size_t p = inicio; p < fim; ++p) {
        const size_t l = ordem[p];
        TParametros parametros;
        for (size_t k = 0; k < nomes.size(); ++k) parametros.Definir(nomes[k], linhas.Valor(l, k));
        try {
            comando.Executar(parametros);
        } catch (const std::exception& e) {
            if (ErroDeLinha(e)) linhaComFalha = l;
            throw;
        }
    }
}

void ExecutarArrayRapido(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                         const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha) {
    linhaComFalha.reset();
    if (linhas.Tamanho() == 0) return;
    if (!opcoes.UmaExecucaoPorLinha) {
        if (conexao.Driver() == TDriver::MySQL && ExecutarArrayMariaDB(conexao, sql, linhas, opcoes, linhaComFalha))
            return;
        if (conexao.Driver() == TDriver::Firebird &&
            ExecutarArrayFirebird(conexao, sql, linhas, opcoes, linhaComFalha))
            return;
    }
    auto comando = conexao.Preparar(sql);
    std::vector<size_t> ordem(linhas.Tamanho());
    std::iota(ordem.begin(), ordem.end(), size_t{0});
    ExecutarPorLinha(*comando, linhas, ordem, 0, ordem.size(), linhaComFalha);
}

}  // namespace varelo::db
