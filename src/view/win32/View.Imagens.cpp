#include "view/win32/View.Imagens.h"

// GDI+'s headers expect min and max, which platform/Windows.h leaves out,
// and the COM types (PROPID, IStream) of objidl.h, which WIN32_LEAN_AND_MEAN
// keeps out of windows.h.
#include <algorithm>
#include <objidl.h>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace varelo::win32 {

namespace gp = Gdiplus::DllExports;

namespace {
Gdiplus::GpImage* Gp(void* p) { return static_cast<Gdiplus::GpImage*>(p); }
// The animation's frames: the time dimension of a GIF.
const GUID kDimensaoTempo = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
constexpr PROPID kAtrasoDosQuadros = 0x5100;  // PropertyTagFrameDelay
}  // namespace

TGdiPlus::TGdiPlus() {
    Gdiplus::GdiplusStartupInput entrada;
    if (Gdiplus::GdiplusStartup(&FToken, &entrada, nullptr) != Gdiplus::Ok) FToken = 0;
}

TGdiPlus::~TGdiPlus() {
    if (FToken) Gdiplus::GdiplusShutdown(FToken);
}

TImagem::~TImagem() { Liberar(); }

void TImagem::Liberar() {
    if (FImagem) gp::GdipDisposeImage(Gp(FImagem));
    FImagem = nullptr;
    FAtrasos.clear();
}

bool TImagem::Carregar(const std::filesystem::path& arquivo) {
    Liberar();
    Gdiplus::GpImage* imagem = nullptr;
    if (gp::GdipLoadImageFromFile(arquivo.c_str(), &imagem) != Gdiplus::Ok || !imagem) return false;
    FImagem = imagem;
    UINT quadros = 0;
    if (gp::GdipImageGetFrameCount(imagem, &kDimensaoTempo, &quadros) != Gdiplus::Ok || quadros == 0) quadros = 1;
    FAtrasos.assign(quadros, 100);
    UINT tamanho = 0;
    if (quadros > 1 && gp::GdipGetPropertyItemSize(imagem, kAtrasoDosQuadros, &tamanho) == Gdiplus::Ok &&
        tamanho >= sizeof(Gdiplus::PropertyItem)) {
        std::vector<unsigned char> dados(tamanho);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(dados.data());
        if (gp::GdipGetPropertyItem(imagem, kAtrasoDosQuadros, tamanho, item) == Gdiplus::Ok) {
            // Hundredths of a second per frame; browsers draw a 0 as 100 ms, so do we.
            const auto* atrasos = static_cast<const UINT*>(item->value);
            const size_t n = std::min<size_t>(quadros, item->length / sizeof(UINT));
            for (size_t i = 0; i < n; ++i) FAtrasos[i] = atrasos[i] == 0 ? 100 : atrasos[i] * 10;
        }
    }
    return true;
}

unsigned TImagem::AtrasoMs(unsigned quadro) const { return quadro < FAtrasos.size() ? FAtrasos[quadro] : 100; }

void TImagem::SelecionarQuadro(unsigned quadro) {
    if (FImagem && FAtrasos.size() > 1) gp::GdipImageSelectActiveFrame(Gp(FImagem), &kDimensaoTempo, quadro);
}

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
