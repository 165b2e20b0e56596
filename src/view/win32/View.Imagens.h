#pragma once
// Pictures through GDI+ (the flat API that Windows ships): the store logos
// (JPEG) and the loading animation (an animated GIF, frame by frame).
#include "view/win32/View.Win32.h"

#include <filesystem>
#include <vector>

namespace varelo::win32 {

// GDI+ for the life of the program's windows.
class TGdiPlus {
public:
    TGdiPlus();
    ~TGdiPlus();
    TGdiPlus(const TGdiPlus&) = delete;
    TGdiPlus& operator=(const TGdiPlus&) = delete;
    bool Pronto() const { return FToken != 0; }

private:
    ULONG_PTR FToken = 0;
};

class TImagem {
public:
    TImagem() = default;
    ~TImagem();
    TImagem(const TImagem&) = delete;
    TImagem& operator=(const TImagem&) = delete;

    // False when the file is missing or is no picture; the image is then empty.
    bool Carregar(const std::filesystem::path& arquivo);
    void Liberar();
    bool Vazia() const { return FImagem == nullptr; }

    // The frames of an animation (1 for a still picture) and how long each
    // shows, in milliseconds.
    unsigned Quadros() const { return static_cast<unsigned>(FAtrasos.size()); }
    unsigned AtrasoMs(unsigned quadro) const;
    void SelecionarQuadro(unsigned quadro);

    // Draws the current frame stretched to `destino`.
    void Desenhar(HDC dc, const RECT& destino) const;

private:
    void* FImagem = nullptr;  // GpImage
    std::vector<unsigned> FAtrasos;
};

}  // namespace varelo::win32

namespace varelo::win32 {

// Smooth line drawing (GDI+, anti-aliased) for the windows' small pictures,
// in the layout's pixels from the top-left of `area`, scaled by `escala`.
class TPincelSuave {
public:
    TPincelSuave(HDC dc, const RECT& area, double escala);
    ~TPincelSuave();
    TPincelSuave(const TPincelSuave&) = delete;
    TPincelSuave& operator=(const TPincelSuave&) = delete;

    void DefinirCaneta(COLORREF cor, double largura);
    void Linha(double x1, double y1, double x2, double y2);
    void Elipse(double x, double y, double largura, double altura);
    // An arc of the ellipse in the rectangle, from `inicio` degrees (0 at
    // three o'clock, clockwise) through `varredura` degrees.
    void Arco(double x, double y, double largura, double altura, double inicio, double varredura);
    void Bezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
    void Retangulo(double x, double y, double largura, double altura);

private:
    float X(double x) const;
    float Y(double y) const;
    float L(double v) const;

    void* FGraficos = nullptr;  // GpGraphics
    void* FCaneta = nullptr;    // GpPen
    RECT FArea;
    double FEscala;
};

}  // namespace varelo::win32
