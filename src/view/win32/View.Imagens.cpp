/*
 * Wraps the flat GDI+ API for the windows' pictures. TGdiPlus starts GDI+ for its lifetime.
 * TImagem loads a file, keeps one delay in milliseconds per frame, and selects and draws the
 * current frame. TPincelSuave draws anti-aliased shapes on a device context, mapping layout units
 * through an offset and a scale. The image, graphics and pen objects are kept as void pointers and
 * cast back through the small helpers here.
 */
#include "view/win32/View.Imagens.h"

// GDI+'s headers need the COM types that WIN32_LEAN_AND_MEAN leaves out,
// and min and max, which NOMINMAX takes away.
#include <algorithm>
#include <objidl.h>
#include <wtypes.h>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus

#include <gdiplus.h>

namespace varelo::win32 {

namespace gp = Gdiplus::DllExports;

namespace {
// Casts the opaque pointer held in TImagem back to its GDI+ type.
Gdiplus::GpImage* Gp(void* p) { return static_cast<Gdiplus::GpImage*>(p); }
// The animation's frames: the time dimension of a GIF.
const GUID kDimensaoTempo = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
constexpr PROPID kAtrasoDosQuadros = 0x5100;  // PropertyTagFrameDelay
}  // namespace

TGdiPlus::TGdiPlus() {
    Gdiplus::GdiplusStartupInput entrada;
    // The token is cleared when startup fails, so Pronto() returns false and the destructor skips
    // the shutdown.
    if (Gdiplus::GdiplusStartup(&FToken, &entrada, nullptr) != Gdiplus::Ok) FToken = 0;
}

TGdiPlus::~TGdiPlus() {
    if (FToken) Gdiplus::GdiplusShutdown(FToken);
}

TImagem::~TImagem() { Liberar(); }

void TImagem::Liberar() {
    // Safe to call again: the pointer is cleared, so a second call disposes of nothing.
    if (FImagem) gp::GdipDisposeImage(Gp(FImagem));
    FImagem = nullptr;
    FAtrasos.clear();
}

bool TImagem::Carregar(const std::filesystem::path& arquivo) {
    // Releasing first means a failed load leaves the image empty, as the header promises.
    Liberar();
    Gdiplus::GpImage* imagem = nullptr;
    if (gp::GdipLoadImageFromFile(arquivo.c_str(), &imagem) != Gdiplus::Ok || !imagem) return false;
    FImagem = imagem;
    UINT quadros = 0;
    // A still picture, or a failed count, is treated as a single frame.
    if (gp::GdipImageGetFrameCount(imagem, &kDimensaoTempo, &quadros) != Gdiplus::Ok || quadros == 0) quadros = 1;
    // Every frame starts at 100 ms and keeps that delay unless the file supplies its own.
    FAtrasos.assign(quadros, 100);
    UINT tamanho = 0;
    // Still pictures skip the delay property altogether. The size check ensures the buffer can
    // hold the PropertyItem header.
    if (quadros > 1 && gp::GdipGetPropertyItemSize(imagem, kAtrasoDosQuadros, &tamanho) == Gdiplus::Ok &&
        tamanho >= sizeof(Gdiplus::PropertyItem)) {
        std::vector<unsigned char> dados(tamanho);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(dados.data());
        if (gp::GdipGetPropertyItem(imagem, kAtrasoDosQuadros, tamanho, item) == Gdiplus::Ok) {
            // Hundredths of a second per frame; browsers draw a 0 as 100 ms, so do we.
            const auto* atrasos = static_cast<const UINT*>(item->value);
            // If the property lists fewer entries than there are frames, the remaining frames keep
            // 100 ms. A stored delay of 7 becomes 70 ms.
            const size_t n = std::min<size_t>(quadros, item->length / sizeof(UINT));
            for (size_t i = 0; i < n; ++i) FAtrasos[i] = atrasos[i] == 0 ? 100 : atrasos[i] * 10;
        }
    }
    return true;
}

// A frame out of range gets the default of 100 ms.
unsigned TImagem::AtrasoMs(unsigned quadro) const { return quadro < FAtrasos.size() ? FAtrasos[quadro] : 100; }

void TImagem::SelecionarQuadro(unsigned quadro) {
    // Frames are only selected for an animation with more than one frame.
    if (FImagem && FAtrasos.size() > 1) gp::GdipImageSelectActiveFrame(Gp(FImagem), &kDimensaoTempo, quadro);
}

// A Graphics object is created on the device context and deleted for each draw; if it cannot be
// created, nothing is drawn.
void TImagem::Desenhar(HDC dc, const RECT& destino) const {
    if (!FImagem) return;
    Gdiplus::GpGraphics* g = nullptr;
    if (gp::GdipCreateFromHDC(dc, &g) != Gdiplus::Ok) return;
    gp::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeHighQualityBicubic);
    gp::GdipDrawImageRectI(g, Gp(FImagem), destino.left, destino.top, destino.right - destino.left,
                           destino.bottom - destino.top);
    gp::GdipDeleteGraphics(g);
}

}  // namespace varelo::win32

namespace varelo::win32 {

namespace {
Gdiplus::GpGraphics* G(void* p) { return static_cast<Gdiplus::GpGraphics*>(p); }
Gdiplus::GpPen* P(void* p) { return static_cast<Gdiplus::GpPen*>(p); }
}  // namespace

// If no Graphics can be made, FGraficos stays null and every drawing call does nothing.
TPincelSuave::TPincelSuave(HDC dc, const RECT& area, double escala) : FArea(area), FEscala(escala) {
    Gdiplus::GpGraphics* g = nullptr;
    if (gp::GdipCreateFromHDC(dc, &g) == Gdiplus::Ok) {
        FGraficos = g;
        gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
    }
}

TPincelSuave::~TPincelSuave() {
    if (FCaneta) gp::GdipDeletePen(P(FCaneta));
    if (FGraficos) gp::GdipDeleteGraphics(G(FGraficos));
}

// Maps layout units to device pixels: with area.left at 10 and a scale of 1.5, x = 4 maps to 16.
float TPincelSuave::X(double x) const { return static_cast<float>(FArea.left + x * FEscala); }
float TPincelSuave::Y(double y) const { return static_cast<float>(FArea.top + y * FEscala); }
float TPincelSuave::L(double v) const { return static_cast<float>(v * FEscala); }

// COLORREF stores red in the low byte, while ARGB puts red in bits 16 to 23, so the channels are
// reordered with full alpha. RGB(20, 110, 40) gives 0xFF146E28. The width is scaled like the
// coordinates.
void TPincelSuave::DefinirCaneta(COLORREF cor, double largura) {
    if (FCaneta) gp::GdipDeletePen(P(FCaneta));
    FCaneta = nullptr;
    const Gdiplus::ARGB argb = 0xFF000000u | (static_cast<Gdiplus::ARGB>(GetRValue(cor)) << 16) |
                               (static_cast<Gdiplus::ARGB>(GetGValue(cor)) << 8) | GetBValue(cor);
    Gdiplus::GpPen* caneta = nullptr;
    // If the pen cannot be created, FCaneta stays null and the shapes are skipped until a later
    // call succeeds.
    if (gp::GdipCreatePen1(argb, L(largura), Gdiplus::UnitPixel, &caneta) == Gdiplus::Ok) {
        FCaneta = caneta;
        gp::GdipSetPenStartCap(caneta, Gdiplus::LineCapRound);
        gp::GdipSetPenEndCap(caneta, Gdiplus::LineCapRound);
    }
}

// Nothing is drawn until DefinirCaneta has made a pen.
void TPincelSuave::Linha(double x1, double y1, double x2, double y2) {
    if (FGraficos && FCaneta) gp::GdipDrawLine(G(FGraficos), P(FCaneta), X(x1), Y(y1), X(x2), Y(y2));
}

void TPincelSuave::Elipse(double x, double y, double largura, double altura) {
    if (FGraficos && FCaneta) gp::GdipDrawEllipse(G(FGraficos), P(FCaneta), X(x), Y(y), L(largura), L(altura));
}

void TPincelSuave::Arco(double x, double y, double largura, double altura, double inicio, double varredura) {
    if (FGraficos && FCaneta)
        gp::GdipDrawArc(G(FGraficos), P(FCaneta), X(x), Y(y), L(largura), L(altura), static_cast<float>(inicio),
                        static_cast<float>(varredura));
}

void TPincelSuave::Bezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    if (FGraficos && FCaneta)
        gp::GdipDrawBezier(G(FGraficos), P(FCaneta), X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3), X(x4), Y(y4));
}

void TPincelSuave::Retangulo(double x, double y, double largura, double altura) {
    if (FGraficos && FCaneta) gp::GdipDrawRectangle(G(FGraficos), P(FCaneta), X(x), Y(y), L(largura), L(altura));
}

}  // namespace varelo::win32
