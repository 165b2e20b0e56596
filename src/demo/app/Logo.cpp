#include "Logo.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>
#include <memory>

namespace varelo::demo {

bool GravarLogo(const std::filesystem::path& arquivo, const std::string& texto) {
    // Drawing text needs the GUI application, which needs no screen offscreen.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char nome[] = "varelo-demo";
        static char* argv[] = {nome, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QImage imagem(240, 240, QImage::Format_RGB32);
    imagem.fill(QColor(0, 102, 255));
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 95), 60, 60);
    p.setBrush(QColor(56, 176, 0));
    p.drawEllipse(QPoint(120, 95), 38, 38);
    p.setPen(QColor(255, 255, 255));
    QFont fonte("Roboto", 20, QFont::Bold);
    p.setFont(fonte);
    p.drawText(QRect(0, 165, 240, 60), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(texto));
    p.end();
    return imagem.save(QString::fromStdString(arquivo.string()), "JPG", 90);
}

}  // namespace varelo::demo
