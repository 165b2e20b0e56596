// Firebird through the client library's object interface. The connection
// speaks WIN1252, the ERP's own character set: texts are converted at this
// edge, in both directions.
#include "platform/AnsiText.h"
#include "platform/Text.h"
#include "platform/db/Drivers.h"
#include "platform/db/PosseFirebird.h"

#include <firebird/Interface.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace varelo::db {

namespace {

using namespace Firebird;

constexpr unsigned CharSetWin1252 = 53;

// The client's failures of the network itself, as opposed to the server's answers.
bool ErroDeRede(long codigo) {
    switch (codigo) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_net_connect_err:
        case isc_connect_reject:
        case isc_lost_db_connection: return true;
        default: return false;
    }
}

// An operating system's error text: put in words by the client, in this
// process's locale (under the shops' pt_BR.UTF-8, UTF-8), or by the server, in
// the server machine's (UTF-8 on Linux, the ANSI code page on Windows). A
// text with accents in Windows-1252 is hardly ever valid UTF-8, so a text that
// is valid UTF-8 is taken as it is and any other is read as the ERP's code
// page.
std::string TextoDoSistemaParaUtf8(const std::string& texto) {
    // A byte that is not UTF-8 comes back re-encoded, and the text differs.
    if (CodepointsParaUtf8(Utf8ParaCodepoints(texto)) == texto) return texto;
    return AnsiParaUtf8(texto);
}

// Everything one attachment's objects share; kept alive by every statement
// and cursor that uses it, so that nothing is used after it is gone.
struct TSessao {
    // The master and its utilities are the library's own, never given back.
    IMaster* Master = fb_get_master_interface();
    IUtil* Util = Master->getUtilInterface();
    // Declared before what uses them, so that they are given back after it.
    TReferencia<IStatus, TDescartar> StatusProprio{Master->getStatus()};
    TReferencia<IProvider> Provider{Master->getDispatcher()};
    ThrowStatusWrapper Status{StatusProprio.Get()};
    TReferencia<IAttachment> Att;
    TReferencia<ITransaction> Transacao;  // the explicit transaction, when one is active
    // Every transaction's parameters: snapshot, read-write, and waiting for a
    // row lock at most the lock time-out, as MariaDB's InnoDB does.
    std::vector<unsigned char> Tpb;

    TSessao() = default;
    TSessao(const TSessao&) = delete;
    TSessao& operator=(const TSessao&) = delete;

    // The transaction and the attachment end with calls of their own, which
    // need the status vector; the provider and the status follow as members.
    ~TSessao() {
        Transacao.EncerrarEmSilencio([&](ITransaction* t) { t->rollback(&Status); });
        Att.EncerrarEmSilencio([&](IAttachment* a) { a->detach(&Status); });
    }

    [[noreturn]] void Falhar(const FbException& e) const {
        throw EIBNativeException(TextoDoStatus(e.getStatus()), PrimeiroCodigo(e.getStatus()));
    }

    // The status as text, in UTF-8. Each part is decoded as what it is: the
    // server's messages and their arguments come in the connection's
    // character set, while an operating system's error (an I/O error's
    // cause) is put in words here, by the client, in the locale's encoding,
    // and a database file's name comes as the file system spells it.
    std::string TextoDoStatus(IStatus* status) const {
        const intptr_t* v = status->getErrors();
        bool temSistema = false;
        for (const intptr_t* p = v; p && *p != isc_arg_end; p += (*p == isc_arg_cstring ? 3 : 2))
            temSistema = temSistema || EhDoSistema(*p) || NomeiaArquivo(p);
        if (!temSistema) return AnsiParaUtf8(Formatar(status));
        // Part by part, joined as the client joins them.
        std::string r;
        const TReferencia<IStatus, TDescartar> parte{Master->getStatus()};
        for (const intptr_t* p = v; *p != isc_arg_end;) {
            const intptr_t* inicio = p;
            do {
                p += (*p == isc_arg_cstring ? 3 : 2);
            } while (*p != isc_arg_end && EhArgumento(*p));
            if (*inicio == isc_arg_sql_state) continue;
            std::vector<intptr_t> trecho(inicio, p);
            trecho.push_back(isc_arg_end);
            parte->init();
            parte->setErrors2(static_cast<unsigned>(trecho.size()), trecho.data());
            const std::string texto = Formatar(parte.Get());
            if (texto.empty()) continue;
            if (!r.empty()) r += "\n-";
            r += EhDoSistema(*inicio) || NomeiaArquivo(inicio) ? TextoDoSistemaParaUtf8(texto) : AnsiParaUtf8(texto);
        }
        return r;
    }

    std::string Formatar(IStatus* status) const {
        char buf[2048];
        Util->formatStatus(buf, sizeof buf, status);
        return buf;
    }
    static bool EhArgumento(intptr_t tipo) {
        return tipo == isc_arg_string || tipo == isc_arg_cstring || tipo == isc_arg_number;
    }
    static bool EhDoSistema(intptr_t tipo) {
        // An interpreted part is an operating system's error that the server
        // put in words already.
        return tipo == isc_arg_unix || tipo == isc_arg_win32 || tipo == isc_arg_dos || tipo == isc_arg_interpreted;
    }

    // The errors whose argument is a database file's name, which the engine
    // keeps as the file system spells it (UTF-8 on Linux), whatever the
    // connection's character set.
    static bool NomeiaArquivo(const intptr_t* parte) {
        return parte[0] == isc_arg_gds && (parte[1] == isc_io_error || parte[1] == isc_bad_db_format);
    }

    static long PrimeiroCodigo(IStatus* status) {
        const intptr_t* erros = status->getErrors();
        return (erros && erros[0] == isc_arg_gds) ? static_cast<long>(erros[1]) : 0;
    }

    void DefinirTempoLimiteBloqueio(int segundos) {
        const TReferencia<IXpbBuilder, TDescartar> tpb{Util->getXpbBuilder(&Status, IXpbBuilder::TPB, nullptr, 0)};
        tpb->insertTag(&Status, isc_tpb_write);
        tpb->insertTag(&Status, isc_tpb_concurrency);
        tpb->insertTag(&Status, isc_tpb_wait);
        tpb->insertInt(&Status, isc_tpb_lock_timeout, segundos);
        const unsigned char* b = tpb->getBuffer(&Status);
        Tpb.assign(b, b + tpb->getBufferLength(&Status));
    }

    TReferencia<ITransaction> Iniciar() {
        return TReferencia<ITransaction>{Att->startTransaction(&Status, static_cast<unsigned>(Tpb.size()), Tpb.data())};
    }
};

// Runs a call of the client library and turns its failure into ours.
template <typename F>
auto Chamar(TSessao& s, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const FbException& e) {
        s.Falhar(e);
    }
}

// A statement's own transaction when no explicit one is active: it commits
// when the work is done and rolls back when it is abandoned.
class TTransacaoLocal {
public:
    explicit TTransacaoLocal(TSessao& s) : FSessao(s), FExplicita(s.Transacao.Get()) {
        if (!FExplicita) FPropria = s.Iniciar();
    }
    ~TTransacaoLocal() {
        FPropria.EncerrarEmSilencio([&](ITransaction* t) { t->rollback(&FSessao.Status); });
    }
    ITransaction* Get() const { return FExplicita ? FExplicita : FPropria.Get(); }
    // Commits a transaction of its own; after a failed commit it is still
    // there, and the destructor rolls it back.
    void Concluir() {
        if (FPropria) FPropria.Concluir([&](ITransaction* t) { t->commit(&FSessao.Status); });
    }
    TTransacaoLocal(const TTransacaoLocal&) = delete;
    TTransacaoLocal& operator=(const TTransacaoLocal&) = delete;

private:
    TSessao& FSessao;
    ITransaction* FExplicita = nullptr;  // the connection's, which it ends itself
    TReferencia<ITransaction> FPropria;
};

std::string LerBlob(TSessao& s, ITransaction* tra, ISC_QUAD id) {
    TReferencia<IBlob> blob{s.Att->openBlob(&s.Status, tra, &id, 0, nullptr)};
    std::string r;
    char buf[16384];
    for (;;) {
        unsigned lidos = 0;
        int rc = blob->getSegment(&s.Status, sizeof buf, buf, &lidos);
        if (rc == IStatus::RESULT_NO_DATA) break;
        r.append(buf, lidos);
    }
    blob.Encerrar([&](IBlob* b) { b->close(&s.Status); });
    return r;
}

ISC_QUAD CriarBlob(TSessao& s, ITransaction* tra, const std::string& dados) {
    ISC_QUAD id{};
    TReferencia<IBlob> blob{s.Att->createBlob(&s.Status, tra, &id, 0, nullptr)};
    for (size_t i = 0; i < dados.size(); i += 32768) {
        size_t n = std::min<size_t>(32768, dados.size() - i);
        blob->putSegment(&s.Status, static_cast<unsigned>(n), dados.data() + i);
    }
    blob.Encerrar([&](IBlob* b) { b->close(&s.Status); });
    return id;
}

struct TEstado {
    std::shared_ptr<TSessao> Sessao;
    TReferencia<IStatement> Stmt;
    TReferencia<IMessageMetadata> Entrada;  // as the server described the parameters
    // Freeing the statement needs the session's status vector, which the
    // member Sessao keeps alive until the end of this body.
    ~TEstado() {
        Entrada.Reset();
        Stmt.EncerrarEmSilencio([&](IStatement* st) { st->free(&Sessao->Status); });
    }
};

// The input message of one parameter row, typed after the values it carries.
struct TMensagem {
    TReferencia<IMessageMetadata> Meta;
    std::vector<unsigned char> Buffer;
};

void MontarEntrada(TSessao& s, IMessageMetadata* original, ITransaction* tra, const std::vector<const TValor*>& valores,
                   TMensagem& m) {
    ThrowStatusWrapper* st = &s.Status;
    const unsigned n = original->getCount(st);
    if (n != valores.size()) throw EFDException("Número de parâmetros diferente do comando");
    std::vector<std::string> textos(n);
    {
        const TReferencia<IMetadataBuilder> b{original->getBuilder(st)};
        for (unsigned i = 0; i < n; ++i) {
            const TValor& v = *valores[i];
            const unsigned tipoOriginal = original->getType(st, i);
            if (v.EhNulo()) continue;
            if (tipoOriginal == SQL_BLOB) {
                textos[i] = Utf8ParaAnsi(v.AsString());
                continue;
            }
            if (v.EhInteiro()) {
                b->setType(st, i, SQL_INT64);
                b->setLength(st, i, sizeof(ISC_INT64));
                b->setScale(st, i, 0);
            } else if (v.EhDecimal()) {
                b->setType(st, i, SQL_INT64);
                b->setLength(st, i, sizeof(ISC_INT64));
                b->setScale(st, i, -std::get<TDecimal>(v.Bruto()).Escala);
            } else if (v.EhFlutuante()) {
                b->setType(st, i, SQL_DOUBLE);
                b->setLength(st, i, sizeof(double));
                b->setScale(st, i, 0);
            } else {
                textos[i] = Utf8ParaAnsi(v.AsString());
                b->setType(st, i, SQL_VARYING);
                b->setSubType(st, i, 0);
                b->setScale(st, i, 0);
                b->setCharSet(st, i, CharSetWin1252);
                b->setLength(st, i, static_cast<unsigned>(std::max<size_t>(1, textos[i].size())));
            }
        }
        m.Meta.Reset(b->getMetadata(st));
    }
    m.Buffer.assign(m.Meta->getMessageLength(st), 0);
    unsigned char* buf = m.Buffer.data();
    for (unsigned i = 0; i < n; ++i) {
        const TValor& v = *valores[i];
        auto* nulo = reinterpret_cast<short*>(buf + m.Meta->getNullOffset(st, i));
        unsigned char* dado = buf + m.Meta->getOffset(st, i);
        if (v.EhNulo()) {
            *nulo = -1;
            continue;
        }
        *nulo = 0;
        switch (m.Meta->getType(st, i)) {
            case SQL_BLOB: {
                ISC_QUAD id = CriarBlob(s, tra, textos[i]);
                std::memcpy(dado, &id, sizeof id);
                break;
            }
            case SQL_INT64: {
                ISC_INT64 x = v.EhDecimal() ? std::get<TDecimal>(v.Bruto()).Digitos : v.AsLargeInt();
                std::memcpy(dado, &x, sizeof x);
                break;
            }
            case SQL_DOUBLE: {
                double x = v.AsFloat();
                std::memcpy(dado, &x, sizeof x);
                break;
            }
            default: {
                auto comp = static_cast<uint16_t>(textos[i].size());
                std::memcpy(dado, &comp, sizeof comp);
                std::memcpy(dado + 2, textos[i].data(), textos[i].size());
            }
        }
    }
}

class TCursorFirebird : public TCursor {
public:
    TCursorFirebird(std::shared_ptr<TEstado> estado, std::unique_ptr<TTransacaoLocal> tra, TMensagem&& entrada)
        : FEstado(std::move(estado)), FTra(std::move(tra)) {
        // A constructor that fails runs no destructor of its own: what it
        // holds so far is given back by its members' owners.
        TSessao& s = *FEstado->Sessao;
        Chamar(s, [&] { Abrir(s, entrada); });
    }

    // The result set is closed before its transaction commits; the output
    // metadata and then the transaction go as members.
    ~TCursorFirebird() override {
        TSessao& s = *FEstado->Sessao;
        FResultado.EncerrarEmSilencio([&](IResultSet* r) { r->close(&s.Status); });
        try {
            FTra->Concluir();
        } catch (const FbException&) {
            // Rolled back by the transaction's own destructor.
        }
    }

    bool Proximo() override {
        TSessao& s = *FEstado->Sessao;
        ThrowStatusWrapper* st = &s.Status;
        return Chamar(s, [&] {
            if (!FResultado || FResultado->fetchNext(st, FBuffer.data()) != IStatus::RESULT_OK) {
                FLinha.clear();
                return false;
            }
            FLinha.assign(FCampos.size(), TValor());
            const unsigned char* buf = FBuffer.data();
            for (unsigned i = 0; i < FCampos.size(); ++i) {
                if (*reinterpret_cast<const short*>(buf + FSaida->getNullOffset(st, i))) continue;
                const unsigned char* dado = buf + FSaida->getOffset(st, i);
                switch (FSaida->getType(st, i)) {
                    case SQL_INT64: {
                        ISC_INT64 x;
                        std::memcpy(&x, dado, sizeof x);
                        if (FCampos[i].Tipo == TTipoCampo::Decimal)
                            FLinha[i] = TValor(TDecimal{x, FCampos[i].Escala});
                        else
                            FLinha[i] = TValor(static_cast<int64_t>(x));
                        break;
                    }
                    case SQL_DOUBLE: {
                        double x;
                        std::memcpy(&x, dado, sizeof x);
                        FLinha[i] = TValor(x);
                        break;
                    }
                    case SQL_BLOB: {
                        ISC_QUAD id;
                        std::memcpy(&id, dado, sizeof id);
                        FLinha[i] = TValor(AnsiParaUtf8(LerBlob(s, FTra->Get(), id)));
                        break;
                    }
                    default: {
                        uint16_t comp;
                        std::memcpy(&comp, dado, sizeof comp);
                        FLinha[i] =
                            TValor(AnsiParaUtf8(std::string_view(reinterpret_cast<const char*>(dado + 2), comp)));
                    }
                }
            }
            return true;
        });
    }

private:
    void Abrir(TSessao& s, TMensagem& entrada) {
        ThrowStatusWrapper* st = &s.Status;
        TReferencia<IMessageMetadata> original{FEstado->Stmt->getOutputMetadata(st)};
        const unsigned n = original->getCount(st);
        TReferencia<IMetadataBuilder> b{original->getBuilder(st)};
        for (unsigned i = 0; i < n; ++i) {
            TCampoInfo c;
            c.Nome = AnsiParaUtf8(original->getAlias(st, i));
            const unsigned tipo = original->getType(st, i);
            const int escala = original->getScale(st, i);
            switch (tipo) {
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64:
                    b->setType(st, i, SQL_INT64);
                    b->setLength(st, i, sizeof(ISC_INT64));
                    if (escala < 0) {
                        c.Tipo = TTipoCampo::Decimal;
                        c.Escala = -escala;
                        c.Precisao = tipo == SQL_SHORT ? 4 : tipo == SQL_LONG ? 9 : 18;
                    } else {
                        c.Tipo = TTipoCampo::Inteiro;
                    }
                    break;
                case SQL_FLOAT:
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                    b->setType(st, i, SQL_DOUBLE);
                    b->setLength(st, i, sizeof(double));
                    c.Tipo = TTipoCampo::Flutuante;
                    break;
                case SQL_TEXT:
                case SQL_VARYING:
                    b->setType(st, i, SQL_VARYING);
                    c.Tipo = TTipoCampo::Texto;
                    break;
                case SQL_BLOB: c.Tipo = TTipoCampo::Texto; break;
                default:
                    // Dates, times and booleans arrive as the server's text.
                    b->setType(st, i, SQL_VARYING);
                    b->setCharSet(st, i, CharSetWin1252);
                    b->setLength(st, i, 64);
                    c.Tipo = TTipoCampo::Texto;
            }
            FCampos.push_back(std::move(c));
        }
        FSaida.Reset(b->getMetadata(st));
        FBuffer.assign(FSaida->getMessageLength(st), 0);
        FResultado.Reset(
            FEstado->Stmt->openCursor(st, FTra->Get(), entrada.Meta.Get(), entrada.Buffer.data(), FSaida.Get(), 0));
    }

    std::shared_ptr<TEstado> FEstado;
    std::unique_ptr<TTransacaoLocal> FTra;
    TReferencia<IMessageMetadata> FSaida;
    TReferencia<IResultSet> FResultado;
    std::vector<unsigned char> FBuffer;
};

class TComandoFirebird : public TComando {
public:
    TComandoFirebird(std::shared_ptr<TSessao> sessao, TSqlPreparado sql)
        : TComando(std::move(sql)), FEstado(std::make_shared<TEstado>()) {
        FEstado->Sessao = std::move(sessao);
        TSessao& s = *FEstado->Sessao;
        Chamar(s, [&] {
            TTransacaoLocal tra(s);
            std::string texto = Utf8ParaAnsi(FSql.Sql);
            FEstado->Stmt.Reset(s.Att->prepare(&s.Status, tra.Get(), static_cast<unsigned>(texto.size()), texto.c_str(),
                                               SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA));
            FEstado->Entrada.Reset(FEstado->Stmt->getInputMetadata(&s.Status));
            tra.Concluir();
        });
    }

    std::unique_ptr<TCursor> Abrir(const TParametros& parametros) override {
        auto valores = OrdenarParametros(FSql.Parametros, [&](const std::string& n) { return parametros.Procurar(n); });
        TSessao& s = *FEstado->Sessao;
        return Chamar(s, [&]() -> std::unique_ptr<TCursor> {
            auto tra = std::make_unique<TTransacaoLocal>(s);
            TMensagem m;
            MontarEntrada(s, FEstado->Entrada.Get(), tra->Get(), valores, m);
            return std::make_unique<TCursorFirebird>(FEstado, std::move(tra), std::move(m));
        });
    }

    int64_t Executar(const TParametros& parametros) override {
        auto valores = OrdenarParametros(FSql.Parametros, [&](const std::string& n) { return parametros.Procurar(n); });
        TSessao& s = *FEstado->Sessao;
        return Chamar(s, [&] {
            TTransacaoLocal tra(s);
            int64_t n = ExecutarLinha(tra.Get(), valores);
            tra.Concluir();
            return n;
        });
    }

    int64_t ExecutarArray(const TArrayParametros& linhas) override {
        std::vector<size_t> indices;
        for (const auto& n : FSql.Parametros) indices.push_back(linhas.IndiceDe(n));
        TSessao& s = *FEstado->Sessao;
        return Chamar(s, [&] {
            TTransacaoLocal tra(s);
            int64_t total = 0;
            std::vector<const TValor*> valores(indices.size());
            for (size_t l = 0; l < linhas.Tamanho(); ++l) {
                for (size_t k = 0; k < indices.size(); ++k) valores[k] = &linhas.Valor(l, indices[k]);
                total += ExecutarLinha(tra.Get(), valores);
            }
            tra.Concluir();
            return total;
        });
    }

private:
    int64_t ExecutarLinha(ITransaction* tra, const std::vector<const TValor*>& valores) {
        TSessao& s = *FEstado->Sessao;
        TMensagem m;
        MontarEntrada(s, FEstado->Entrada.Get(), tra, valores, m);
        FEstado->Stmt->execute(&s.Status, tra, m.Meta.Get(), m.Buffer.data(), nullptr, nullptr);
        return static_cast<int64_t>(FEstado->Stmt->getAffectedRecords(&s.Status));
    }

    std::shared_ptr<TEstado> FEstado;
};

class TConexaoFirebird : public TConexao {
public:
    explicit TConexaoFirebird(const TParametrosConexao& p) : FSessao(std::make_shared<TSessao>()) {
        TSessao& s = *FSessao;
        // "host/port:path" over TCP; the bare path opens the file directly.
        std::string alvo;
        if (p.Server.empty()) {
            alvo = p.Database;
        } else {
            alvo = p.Server;
            if (p.Server.find('/') == std::string::npos && !p.Port.empty()) alvo += "/" + p.Port;
            alvo += ":" + p.Database;
        }
        const auto inicio = std::chrono::steady_clock::now();
        try {
            s.DefinirTempoLimiteBloqueio(p.TempoLimiteBloqueio);
            const TReferencia<IXpbBuilder, TDescartar> dpb{
                s.Util->getXpbBuilder(&s.Status, IXpbBuilder::DPB, nullptr, 0)};
            // The file name and the parameters' texts go as they are, in
            // UTF-8, and this tag says so. Without it the client reads them
            // in the system's encoding (the locale's, UTF-8 under the
            // shops' pt_BR.UTF-8; the ANSI code page on Windows), never in
            // the connection's character set: a folder such as "Março" sent
            // in WIN1252 cannot be read back and the attach fails.
            dpb->insertTag(&s.Status, isc_dpb_utf8_filename);
            dpb->insertString(&s.Status, isc_dpb_user_name, p.UserName.c_str());
            dpb->insertString(&s.Status, isc_dpb_password, p.Password.c_str());
            dpb->insertString(&s.Status, isc_dpb_lc_ctype, "WIN1252");
            // Without it the client waits the server's ConnectionTimeout
            // (180 s) for a server that accepts and never answers.
            dpb->insertInt(&s.Status, isc_dpb_connect_timeout, p.TempoLimiteConexao);
            s.Att.Reset(s.Provider->attachDatabase(&s.Status, alvo.c_str(), dpb->getBufferLength(&s.Status),
                                                   dpb->getBuffer(&s.Status)));
        } catch (const FbException& e) {
            // After the time-out the client says only "connection rejected by
            // remote interface", which reads as a refused login.
            const long codigo = TSessao::PrimeiroCodigo(e.getStatus());
            if (!s.Att && ErroDeRede(codigo) && EsgotouTempoLimite(inicio, p.TempoLimiteConexao)) {
                throw EIBNativeException(
                    MensagemSemResposta(p.Server, p.TempoLimiteConexao, s.TextoDoStatus(e.getStatus())), codigo);
            }
            s.Falhar(e);
        }
    }

    TDriver Driver() const override { return TDriver::Firebird; }

    void IniciarTransacao() override {
        if (FSessao->Transacao) throw EFDException("Já existe uma transação ativa");
        Chamar(*FSessao, [&] { FSessao->Transacao = FSessao->Iniciar(); });
    }
    // A failed commit leaves the transaction active, for the caller to roll back.
    void Commit() override {
        if (!FSessao->Transacao) return;
        Chamar(*FSessao, [&] { FSessao->Transacao.Concluir([&](ITransaction* t) { t->commit(&FSessao->Status); }); });
    }
    // Ends the transaction also when the rollback fails (a connection the
    // server shut down): the server undoes it with the attachment.
    void Rollback() override {
        if (!FSessao->Transacao) return;
        Chamar(*FSessao, [&] { FSessao->Transacao.Encerrar([&](ITransaction* t) { t->rollback(&FSessao->Status); }); });
    }
    bool EmTransacao() const override { return static_cast<bool>(FSessao->Transacao); }

    bool Responde() override {
        try {
            FSessao->Att->ping(&FSessao->Status);
            return true;
        } catch (const FbException&) {
            return false;
        }
    }

    std::unique_ptr<TComando> Preparar(std::string_view sql) override {
        return std::make_unique<TComandoFirebird>(FSessao, ConverterParametros(sql));
    }

private:
    std::shared_ptr<TSessao> FSessao;
};

}  // namespace

std::unique_ptr<TConexao> AbrirFirebird(const TParametrosConexao& parametros) {
    return std::make_unique<TConexaoFirebird>(parametros);
}

}  // namespace varelo::db
