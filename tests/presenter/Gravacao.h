#pragma once
// What a presenter test drives instead of a toolkit: views that record what
// the presenter sets (texts, visibility, enabled state, focus, boxes) and a
// hand-over to the test's own thread, whose queue the test runs.
#include "presenter/Presenter.Aplicacao.h"
#include "presenter/Presenter.Despacho.h"
#include "presenter/Presenter.FormLogin.h"
#include "presenter/Presenter.Janela.h"
#include "presenter/Presenter.Operacao.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varelo::teste {

// The "window thread" is the test's: posted actions wait in a queue until
// Processar runs them; a worker's Executar waits until they have run.
class TDespachoTeste : public IPresenterDespacho {
public:
    void Postar(std::function<void()> acao) override;
    void Executar(const std::function<void()>& acao) override;
    void PostarApos(int milissegundos, std::function<void()> acao) override;
    // Runs what is queued (and due); false when nothing was.
    bool Processar();
    // Runs the queue until `pronto` holds; false after a generous limit.
    bool EsperarAte(const std::function<bool()>& pronto);

private:
    struct TItem {
        std::chrono::steady_clock::time_point Quando;
        std::function<void()> Acao;
    };
    std::mutex FTrava;
    std::condition_variable FSinal;
    std::deque<TItem> FFila;
    std::thread::id FDono = std::this_thread::get_id();
};

struct TBoxGravada {
    std::string Tipo;  // "Mensagem", "Conclusao", "Pergunta", "Erro"
    std::string Texto;
    TConclusao Conclusao;
    TPergunta Pergunta;
};

class TViewAplicacaoTeste : public IViewAplicacao {
public:
    void MostrarErro(const std::string& texto) override { Erros.push_back(texto); }
    void Encerrar() override { ++Encerramentos; }
    std::vector<std::string> Erros;
    int Encerramentos = 0;
};

// A window and its controls, recorded. `TView` is the window's view
// interface, which has IViewJanela and IViewControles<TControle> as bases.
template <class TView, class TControle>
class TJanelaGravada : public TView {
public:
    void Mostrar() override { FVisivel = true; }
    void Esconder() override { FVisivel = false; }
    bool Visivel() const override { return FVisivel; }
    void DefinirLegenda(const std::string& legenda) override { Legenda = legenda; }
    void DefinirEspera(bool espera) override { Espera = espera; }
    void MostrarMensagem(const std::string& texto) override { Boxes.push_back({"Mensagem", texto, {}, {}}); }
    void MostrarConclusao(const TConclusao& c) override { Boxes.push_back({"Conclusao", c.Texto, c, {}}); }
    bool Confirmar(const TPergunta& p) override {
        Boxes.push_back({"Pergunta", p.Texto, {}, p});
        return AoPerguntar ? AoPerguntar(p) : false;
    }

    void DefinirTexto(TControle c, const std::string& texto) override { Textos[c] = texto; }
    std::string Texto(TControle c) const override {
        auto i = Textos.find(c);
        return i == Textos.end() ? std::string() : i->second;
    }
    void DefinirVisivel(TControle c, bool visivel) override { Visiveis[c] = visivel; }
    void DefinirHabilitado(TControle c, bool habilitado) override { Habilitados[c] = habilitado; }
    void Focar(TControle c) override { Foco = c; }

    bool EstaVisivel(TControle c) const {
        auto i = Visiveis.find(c);
        return i != Visiveis.end() && i->second;
    }
    bool EstaHabilitado(TControle c) const {
        auto i = Habilitados.find(c);
        return i == Habilitados.end() || i->second;
    }

    std::string Legenda;
    bool Espera = false;
    std::vector<TBoxGravada> Boxes;
    std::function<bool(const TPergunta&)> AoPerguntar;
    std::map<TControle, std::string> Textos;
    std::map<TControle, bool> Visiveis;
    std::map<TControle, bool> Habilitados;
    TControle Foco{};

private:
    bool FVisivel = false;
};

class TViewLoginTeste : public TJanelaGravada<IViewFormLogin, TControleLogin> {
public:
    bool Lembrarme() const override { return Marcado; }
    void DefinirLembrarme(bool marcado) override { Marcado = marcado; }
    void DefinirLojas(const std::vector<std::string>& lojas) override {
        Lojas = lojas;
        Selecionada = lojas.empty() ? -1 : 0;
    }
    int LojaSelecionada() const override { return Selecionada; }
    void SelecionarTexto(TControleLogin c) override { Selecionado = c; }

    bool Marcado = false;
    TControleLogin Selecionado = TControleLogin::Nenhum;
    std::vector<std::string> Lojas;
    int Selecionada = -1;
};

class TViewLoadingTeste : public IViewFormLoading {
public:
    void DefinirTexto(TControleLoading c, const std::string& t) override { Textos[c] = t; }
    std::string Texto(TControleLoading c) const override {
        auto i = Textos.find(c);
        return i == Textos.end() ? std::string() : i->second;
    }
    void DefinirVisivel(TControleLoading c, bool v) override { Visiveis[c] = v; }
    void DefinirHabilitado(TControleLoading c, bool h) override { Habilitados[c] = h; }
    void Focar(TControleLoading) override {}
    void Mostrar(bool ativar) override {
        Mostrada = true;
        Ativada = ativar;
    }
    void Esconder() override { Mostrada = false; }
    bool Visivel() const override { return Mostrada; }
    void Ajustar() override {}

    bool EstaVisivel(TControleLoading c) const {
        auto i = Visiveis.find(c);
        return i != Visiveis.end() && i->second;
    }
    std::map<TControleLoading, std::string> Textos;
    std::map<TControleLoading, bool> Visiveis;
    std::map<TControleLoading, bool> Habilitados;
    bool Mostrada = false;
    bool Ativada = false;
};

}  // namespace varelo::teste
